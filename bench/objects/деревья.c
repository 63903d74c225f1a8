/* The same work as деревья.код, written as a C programmer would: reference-counted objects,
   an interface as {object, table of functions}, release through the table. */
#include <stdio.h>
#include <stdlib.h>

/* Builds small trees of reference-counted nodes, sums their leaf areas directly and through
   function tables, and prints the total. Every node starts with this header, so the counting
   helpers can treat a pointer to any node as a pointer to its counts. A parent owns one reference
   to each child, and dropping the last reference to a root frees the nodes that nothing else
   holds. */
typedef struct { long strong, weak; } Header;

typedef struct FiguraVT {
    long (*area)(void *);
    void (*finish)(void *);
} FiguraVT;

/* Copying this pair leaves the count alone, so each copy that will be released needs its own
   retain. */
typedef struct { void *obj; const FiguraVT *vt; } Figura;

typedef struct { Header h; long x, y; } Point;
typedef struct { Header h; Point *p; } Leaf;
typedef struct { Header h; Leaf *l, *r; } Branch;
typedef struct { Header h; Branch *l, *r; } Trunk;
typedef struct { Header h; Trunk *l, *r; } Crown;

/* The caller owns the single starting reference and must fill the fields after the header, which
   are left uninitialised. */
static void *alloc(size_t size) {
    Header *h = malloc(size);
    if (!h) abort();
    h->strong = 1;
    h->weak = 0;
    return h;
}

static void retain(void *o) { ((Header *)o)->strong++; }
/* Nonzero means the last reference is gone and the caller must run the matching finish function. */
static int drop(void *o) { return --((Header *)o)->strong == 0; }

static void finish_point(Point *p) { free(p); }
static void finish_leaf(Leaf *l) { if (drop(l->p)) finish_point(l->p); free(l); }
/* Expects its own count to be zero already; children go first because their pointers are read from
   b. */
static void finish_branch(Branch *b) {
    if (drop(b->l)) finish_leaf(b->l);
    if (drop(b->r)) finish_leaf(b->r);
    free(b);
}
static void finish_trunk(Trunk *t) {
    if (drop(t->l)) finish_branch(t->l);
    if (drop(t->r)) finish_branch(t->r);
    free(t);
}
static void finish_crown(Crown *c) {
    if (drop(c->l)) finish_trunk(c->l);
    if (drop(c->r)) finish_trunk(c->r);
    free(c);
}

static long area_leaf(Leaf *l) { return l->p->x * l->p->y; }
static long area_branch(Branch *b) { return area_leaf(b->l) + area_leaf(b->r); }
static long area_trunk(Trunk *t) { return area_branch(t->l) + area_branch(t->r); }
static long area_crown(Crown *c) { return area_trunk(c->l) + area_trunk(c->r); }

static const FiguraVT leaf_vt = {(long (*)(void *))area_leaf, (void (*)(void *))finish_leaf};
static const FiguraVT branch_vt = {(long (*)(void *))area_branch, (void (*)(void *))finish_branch};
static const FiguraVT trunk_vt = {(long (*)(void *))area_trunk, (void (*)(void *))finish_trunk};
static const FiguraVT crown_vt = {(long (*)(void *))area_crown, (void (*)(void *))finish_crown};

static void release_figura(Figura f) { if (drop(f.obj)) f.vt->finish(f.obj); }

static Leaf *leaf(long i) {
    Point *p = alloc(sizeof(Point));
    p->x = i % 7;
    p->y = i % 5;
    Leaf *l = alloc(sizeof(Leaf));
    l->p = p;
    return l;
}
static Branch *branch(long i) {
    Branch *b = alloc(sizeof(Branch));
    b->l = leaf(i);
    b->r = leaf(i + 1);
    return b;
}
static Trunk *trunk(long i) {
    Trunk *t = alloc(sizeof(Trunk));
    t->l = branch(i);
    t->r = branch(i + 2);
    return t;
}
/* Covers leaves i to i + 7: crown(4) has areas 16, 0, 6, 0, 3, 8, 0, 4, in total 37. */
static Crown *crown(long i) {
    Crown *c = alloc(sizeof(Crown));
    c->l = trunk(i);
    c->r = trunk(i + 4);
    return c;
}

int main(void) {
    Figura figures[4] = {{leaf(1), &leaf_vt}, {branch(2), &branch_vt}, {trunk(3), &trunk_vt}, {crown(4), &crown_vt}};
    long sum = 0;
    for (long i = 0; i < 1500000; i++) {
        Crown *k = crown(i);
        sum += area_crown(k);
        Figura f = {k, &crown_vt};
        retain(k);
        sum += f.vt->area(f.obj);
        /* The count is now 3: one each for k, f and the array slot. */
        retain(f.obj);
        /* The slot's old figure must go before the overwrite loses its pointer. */
        release_figura(figures[i % 4]);
        figures[i % 4] = f;
        for (int j = 0; j < 4; j++) sum += figures[j].vt->area(figures[j].obj);
        release_figura(f);
        /* Leaves only the slot's reference, so the crown lives until its slot is reused four
           passes later. */
        if (drop(k)) finish_crown(k);
    }
    printf("%ld\n", sum);
    for (int j = 0; j < 4; j++) release_figura(figures[j]);
    return 0;
}
