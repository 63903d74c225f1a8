#!/usr/bin/env python3
"""Random valid Плома programs with an equivalent C program beside each, for differential testing.

For a seed, `generate(seed)` builds a program of several functions, generic functions and a
`главная` that work on integers of every width, floating numbers, truth values, texts (with
concatenation, interpolation and the text built-ins), structures, lists, fixed arrays (also of
arrays and of texts) and optionals, with branches, bounded loops, for-each loops,
`прервать`/`продолжить`/`вернуть`, recursion and calls, and that prints the values of its variables
and a running checksum; its exit code is what `главная` returns. Every expression is built as a
pair: its Плома text and its C text, so the two programs compute the same values step by step.
Calls of functions that print may stand inside expressions; there the C twin fixes the order of
evaluation that Плома has, left to right, with temporaries.

The C twin keeps clear of undefined behaviour where Плома defines the result: integer arithmetic
goes through unsigned 64-bit helpers and wraps, the smallest integer divided by −1 wraps, shift
counts are masked to the width, and floating values reach integers only through range guards.
Divisors are made non-zero and indices kept in range by construction, so neither program traps.
Floating values are printed through a helper that prints "nan" for every NaN, since the sign of a
NaN depends on whether a compiler folded it.

Structures are shared objects, so the C twin holds pointers; list reads go through a generated
guard function, so no index is out of range. Every loop ends by construction: while loops count a
counter no statement assigns, for-each loops walk fixed arrays or lists no longer than LIST_WALK,
recursion goes down a depth parameter. Texts built by concatenation, interpolation and case
changes are bounded in length where they are stored (see kept()), so no loop can double one
without end.

Usage: generate.py SEED [FOLDER] [--features a,b] [--without a,b]
       writes FOLDER/программа.код and FOLDER/программа.c (FOLDER defaults to .)
"""
import argparse
import os
import random

# Feature flags. On by default: what code generation supports today. Off: not built yet, or open
# bugs whose minimised cases stand in tests/golden/differential/ (switch on once they pass).
FEATURES = {
    "arrays": True,        # fixed arrays, arrays of arrays, for-each over them
    "optionals": True,     # T? locals, .есть / .значение, неуказано
    "texts": True,         # text literals, variables, parameters, == and !=
    "word_blocks": True,   # blocks closed by «конец» beside brace blocks
    "recursion": True,     # self-recursive functions with a depth parameter
    "bool_order": True,    # <, >, <=, >= between truth values
    "float_to_unsigned_args": True,  # floating arguments for беззнак parameters and fields
    "effects": True,       # calls of printing functions inside expressions (order of evaluation)
    "generics": True,      # generic functions over numbers, instantiated for several types
    "text_ops": True,      # concatenation, interpolation, text built-ins
    "structures": True,    # structures: construction, fields, shared objects
    "lists": True,         # Список: добавить, получить, размер, удалить, for-each
    "text_arrays": True,   # arrays of texts given variables and fresh texts; text-array fields
}


# ---------------------------------------------------------------------------------------------
# Types

class Ty:
    """A type of the generated program: its Плома annotation, its C type and a C name suffix."""

    def __init__(self, kind, p, c, suf, bits=0, signed=False, elem=None, n=0, inner=None):
        self.kind, self.p, self.c, self.suf = kind, p, c, suf
        self.bits, self.signed, self.elem, self.n, self.inner = bits, signed, elem, n, inner

    def __eq__(self, other):
        return isinstance(other, Ty) and self.p == other.p

    def __hash__(self):
        return hash(self.p)

    def __repr__(self):
        return self.p


INTS = [Ty("int", p, c, s, b, sg) for p, c, s, b, sg in [
    ("целое", "int64_t", "i64", 64, True), ("целое8", "int8_t", "i8", 8, True),
    ("целое16", "int16_t", "i16", 16, True), ("целое32", "int32_t", "i32", 32, True),
    ("целое64", "int64_t", "i64", 64, True), ("беззнак8", "uint8_t", "u8", 8, False),
    ("беззнак16", "uint16_t", "u16", 16, False), ("беззнак32", "uint32_t", "u32", 32, False),
    ("беззнак64", "uint64_t", "u64", 64, False)]]
FLOATS = [Ty("float", "дробное", "double", "f64", 64), Ty("float", "дробное32", "float", "f32", 32),
          Ty("float", "дробное64", "double", "f64", 64)]
BOOL = Ty("bool", "верно", "bool", "b")
TEXT = Ty("text", "текст", "const char*", "s")
I64 = INTS[0]
U64 = INTS[8]
F64 = FLOATS[0]


def array_of(elem, n):
    dims, base = [n], elem
    while base.kind == "array":
        dims.append(base.n)
        base = base.elem
    p = base.p + "".join("[%d]" % d for d in dims)
    c = "A_%s_%d" % (elem.suf, n)
    return Ty("array", p, c, c, elem=elem, n=n)


def optional_of(inner):
    c = "O_" + inner.suf
    return Ty("opt", inner.p + "?", c, c, inner=inner)


def int_range(t):
    if t.signed:
        return -(1 << (t.bits - 1)), (1 << (t.bits - 1)) - 1
    return 0, (1 << t.bits) - 1


def wrap(v, t):
    v &= (1 << t.bits) - 1
    if t.signed and v >= 1 << (t.bits - 1):
        v -= 1 << t.bits
    return v


# ---------------------------------------------------------------------------------------------
# Expressions: a Плома text, a C text, the type and the Плома precedence of the outermost operator

OR, AND, BOR, BXOR, BAND, EQ, CMP, SHIFT, ADD, MUL, UNARY, PRIM = range(1, 13)


class Ex:
    """An expression in both languages. An impure one calls a function that prints."""
    __slots__ = ("p", "c", "t", "prec", "pure", "built")

    def __init__(self, p, c, t, prec=PRIM, pure=True):
        self.p, self.c, self.t, self.prec, self.pure = p, c, t, prec, pure
        self.built = False    # a text built here whose length may grow with its parts (see kept())


def par(e, prec):
    return e.p if e.prec >= prec else "(" + e.p + ")"


def p_i64(v):
    """Плома text of a 64-bit signed value written with целое literals, and its precedence."""
    if v == -(1 << 63):
        return "(-9223372036854775807 - 1)", PRIM
    if v < 0:
        return "-%d" % -v, UNARY
    return "%d" % v, PRIM


def c_i64(v):
    if v == -(1 << 63):
        return "(-9223372036854775807LL - 1)"
    return "(%dLL)" % v if v < 0 else "%dLL" % v


class Var:
    def __init__(self, p, c, t, frozen=False):
        self.p, self.c, self.t = p, c, t
        self.frozen = frozen      # never assigned by generated statements (loop counters, guarded optionals)
        self.present = False      # an optional known to hold a value here


class Func:
    def __init__(self, p, c, params, ret, pure):
        self.p, self.c, self.params, self.ret, self.pure = p, c, params, ret, pure
        self.cost = 1
        self.recursive = False
        self.main = False


class Generic:
    """A generic function over one numeric type parameter Т. Its body is kept as a small tree, so
    that the C twin can have one function per instance, each with the instance type's operators."""

    def __init__(self, index, r):
        self.p, self.c = "г%d" % index, "g%d" % index
        self.r = r
        self.nparams = r.randint(1, 3)
        self.locals = 0
        self.body = self.block(2, [("а%d" % i, "a%d" % i) for i in range(self.nparams)]) + [("ret", self.expr(3, self.names))]
        self.instances = []     # the types it is called with, in order of first use

    def expr(self, depth, names):
        k = self.r.random()
        if depth <= 0 or k < 0.25:
            return ("var", self.r.choice(names))
        if k < 0.85:
            return ("bin", self.r.choice("+-*"), self.expr(depth - 1, names), self.expr(depth - 1, names))
        return ("neg", self.expr(depth - 1, names))

    def cond(self, depth, names):
        k = self.r.random()
        if depth <= 0 or k < 0.6:
            return ("cmp", self.r.choice(["==", "!=", "<", ">", "<=", ">="]),
                    self.expr(1, names), self.expr(1, names))
        if k < 0.85:
            return (self.r.choice(["и", "или"]), self.cond(depth - 1, names), self.cond(depth - 1, names))
        return ("не", self.cond(depth - 1, names))

    def block(self, depth, names):
        self.names = names
        out = []
        for _ in range(self.r.randint(1, 4)):
            k = self.r.random()
            if k < 0.3:
                self.locals += 1
                name = ("л%d" % self.locals, "l%d" % self.locals)
                out.append(("decl", name, self.expr(2, names)))
                names = names + [name]
                self.names = names
            elif k < 0.6 or depth <= 0:
                out.append(("set", self.r.choice(names), self.expr(2, names)))
            elif k < 0.8:
                out.append(("if", self.cond(1, names), self.block(depth - 1, names),
                            self.block(depth - 1, names) if self.r.random() < 0.5 else None))
                self.names = names
            elif k < 0.9:
                self.locals += 1
                out.append(("while", ("с%d" % self.locals, "k%d" % self.locals), self.r.randint(0, 4),
                            self.block(depth - 1, names)))
                self.names = names
            else:
                out.append(("if", self.cond(1, names), [("ret", self.expr(2, names))], None))
        return out

    # Плома text

    def p_expr(self, e):
        if e[0] == "var":
            return Ex(e[1][0], None, None)
        if e[0] == "neg":
            a = self.p_expr(e[1])
            return Ex("-" + (" " if par(a, UNARY).startswith("-") else "") + par(a, UNARY), None, None, UNARY)
        a, b = self.p_expr(e[2]), self.p_expr(e[3])
        prec = MUL if e[1] == "*" else ADD
        return Ex("%s %s %s" % (par(a, prec), e[1], par(b, prec + 1)), None, None, prec)

    def p_cond(self, c):
        if c[0] == "cmp":
            a, b = self.p_expr(c[2]), self.p_expr(c[3])
            prec = EQ if c[1] in ("==", "!=") else CMP
            left = par(a, prec + 1)
            if c[1] == "<" and (left[-1].isalnum() or left[-1] == "_"):
                left = "(" + left + ")"
            return Ex("%s %s %s" % (left, c[1], par(b, prec + 1)), None, None, prec)
        if c[0] == "не":
            return Ex("не " + par(self.p_cond(c[1]), UNARY), None, None, UNARY)
        prec = AND if c[0] == "и" else OR
        return Ex("%s %s %s" % (par(self.p_cond(c[1]), prec), c[0], par(self.p_cond(c[2]), prec + 1)), None, None, prec)

    def p_block(self, stmts, ind):
        pad = "    " * ind
        out = []
        for st in stmts:
            if st[0] == "decl":
                out.append("%sТ %s = %s;" % (pad, st[1][0], self.p_expr(st[2]).p))
            elif st[0] == "set":
                out.append("%s%s = %s;" % (pad, st[1][0], self.p_expr(st[2]).p))
            elif st[0] == "ret":
                out.append("%sвернуть %s;" % (pad, self.p_expr(st[1]).p))
            elif st[0] == "if":
                out.append("%sесли (%s) {" % (pad, self.p_cond(st[1]).p))
                out += self.p_block(st[2], ind + 1)
                if st[3] is not None:
                    out.append("%s} иначе {" % pad)
                    out += self.p_block(st[3], ind + 1)
                out.append("%s}" % pad)
            else:
                counter, n, body = st[1][0], st[2], st[3]
                out += ["%s%s = 0;" % (pad, counter), "%sпока (%s < %d) {" % (pad, counter, n),
                        "%s    %s = %s + 1;" % (pad, counter, counter)]
                out += self.p_block(body, ind + 1)
                out.append("%s}" % pad)
        return out

    def plome(self):
        head = ("функция %s<Т>(%s): Т {" if self.r.random() < 0.6 else "функция %s из Т (%s): Т {") % (
            self.p, ", ".join("Т а%d" % i for i in range(self.nparams)))
        return [head] + self.p_block(self.body, 1) + ["}", ""]

    # C text of one instance

    def c_expr(self, e, t):
        if e[0] == "var":
            return e[1][1]
        if e[0] == "neg":
            a = self.c_expr(e[1], t)
            return "neg_%s(%s)" % (t.suf, a) if t.kind == "int" else "(-(%s))" % a
        a, b = self.c_expr(e[2], t), self.c_expr(e[3], t)
        if t.kind == "int":
            return "%s_%s(%s, %s)" % ({"+": "add", "-": "sub", "*": "mul"}[e[1]], t.suf, a, b)
        return "((%s) %s (%s))" % (a, e[1], b)

    def c_cond(self, c, t):
        if c[0] == "cmp":
            a, b = self.c_expr(c[2], t), self.c_expr(c[3], t)
            if t.kind == "float" and c[1] == "!=":
                return "fne_%s(%s, %s)" % (t.suf, a, b)
            return "((%s) %s (%s))" % (a, c[1], b)
        if c[0] == "не":
            return "(!%s)" % self.c_cond(c[1], t)
        return "(%s %s %s)" % (self.c_cond(c[1], t), "&" if c[0] == "и" else "|", self.c_cond(c[2], t))

    def c_block(self, stmts, t, ind):
        pad = "    " * ind
        out = []
        for st in stmts:
            if st[0] == "decl":
                out.append("%s%s %s = %s;" % (pad, t.c, st[1][1], self.c_expr(st[2], t)))
            elif st[0] == "set":
                out.append("%s%s = %s;" % (pad, st[1][1], self.c_expr(st[2], t)))
            elif st[0] == "ret":
                out.append("%sreturn %s;" % (pad, self.c_expr(st[1], t)))
            elif st[0] == "if":
                out.append("%sif (%s) {" % (pad, self.c_cond(st[1], t)))
                out += self.c_block(st[2], t, ind + 1)
                if st[3] is not None:
                    out.append("%s} else {" % pad)
                    out += self.c_block(st[3], t, ind + 1)
                out.append("%s}" % pad)
            else:
                counter, n, body = st[1][1], st[2], st[3]
                out += ["%sint64_t %s = 0;" % (pad, counter), "%swhile (%s < %d) {" % (pad, counter, n),
                        "%s    %s = %s + 1;" % (pad, counter, counter)]
                out += self.c_block(body, t, ind + 1)
                out.append("%s}" % pad)
        return out

    def instance(self, t):
        return "%s_%d" % (self.c, (INTS + FLOATS).index(t))

    def c_signature(self, t):
        return "static %s %s(%s)" % (t.c, self.instance(t), ", ".join("%s a%d" % (t.c, i) for i in range(self.nparams)))

    def c_function(self, t):
        return [self.c_signature(t) + " {"] + self.c_block(self.body, t, 1) + ["}", ""]


# ---------------------------------------------------------------------------------------------
# The generator

ITER_BUDGET = 4000       # most statement executions one call site may cost
LIST_WALK = 16           # longest list a for-each walks
TEXT_LIMIT = 100         # longest text a variable, field, element, argument or result is given
TEXT_PIECES = ["а", "б", "ё", "Ж", "я", "x", "Q", "7", " ", "-", "_", "!", "?", ",", ".", "(", ")",
               "мир", "привет", "код", "{", "}", "[", "]", "#", "@", "+", "="]
ESCAPES = [("\\n", "\\n"), ("\\t", "\\t"), ("\\\\", "\\\\"), ('\\"', '\\"'), ("\\r", "\\r")]


class Gen:
    def __init__(self, seed, features):
        self.r = random.Random(seed)
        self.f = features
        self.counter = 0
        self.typedefs = {}        # C typedefs of arrays and optionals, in order of first use
        self.funcs = []
        self.generics = []
        self.structs = []
        self.lists = {}           # C name → list type, for the helpers of each element type
        self.no_shrink = 0        # inside a for-each over a list: nothing is removed from lists
        self.guards = {}          # target type → (Плома name, C name) of a float→integer guard
        self.lines_p = []
        self.lines_c = []
        self.ind = 0
        self.scopes = []
        self.func = None
        self.index_nesting = 0     # indices being generated inside one another
        self.loop_depth = 0
        self.mult = 1
        self.used_cost = 0
        self.prints = 0
        self.dangling = False     # the last Плома line closed a brace «если» that has no «иначе»

    # -- small helpers

    def chance(self, p):
        return self.r.random() < p

    def pick(self, seq):
        return self.r.choice(seq)

    def fresh(self, pp, cp):
        self.counter += 1
        return "%s%d" % (pp, self.counter), "%s%d" % (cp, self.counter)

    def emit(self, p, c):
        if p is not None:
            self.lines_p.append("    " * self.ind + p)
            self.dangling = False
        if c is not None:
            self.lines_c.append("    " * self.ind + c)

    def need_type(self, t):
        """Registers the C typedef of an array or optional type (inner types first)."""
        if t.kind == "array":
            self.need_type(t.elem)
            if t.c not in self.typedefs:
                self.typedefs[t.c] = "typedef struct { %s e[%d]; } %s;" % (t.elem.c, t.n, t.c)
        elif t.kind == "opt":
            if t.c not in self.typedefs:
                self.typedefs[t.c] = "typedef struct { bool e; %s v; } %s;" % (t.inner.c, t.c)

    def temp(self):
        self.counter += 1
        return "t%d" % self.counter

    def node(self, p, t, prec, cfun, parts, types=None):
        """An operation over parts. Плома evaluates operands left to right and C leaves the order
        open, so when a part calls a function with effects (printing, or changing a shared
        structure or list that another part reads), the C text binds the parts to temporaries in
        order first."""
        if len(parts) < 2 or all(e.pure for e in parts):
            return Ex(p, cfun([e.c for e in parts]), t, prec, all(e.pure for e in parts))
        names, decls = [], []
        for e, ct in zip(parts, types or [e.t.c for e in parts]):
            names.append(self.temp())
            decls.append("%s %s = %s;" % (ct, names[-1], e.c))
        return Ex(p, "({ %s %s; })" % (" ".join(decls), cfun(names)), t, prec, False)

    def bind(self, parts, types):
        """C texts of parts used in one statement, bound to temporaries in order as in node().
        Returns the declarations and the texts."""
        if len(parts) < 2 or all(e.pure for e in parts):
            return "", [e.c for e in parts]
        decls, names = [], []
        for e, ct in zip(parts, types):
            names.append(self.temp())
            decls.append("%s %s = %s; " % (ct, names[-1], e.c))
        return "".join(decls), names

    def unary(self, p, t, prec, cfun, a):
        return Ex(p, cfun(a.c), t, prec, a.pure)

    # -- scopes and variables

    def all_vars(self):
        seen, out = set(), []
        for scope in reversed(self.scopes):
            for v in scope.values():
                if v.p not in seen:
                    seen.add(v.p)
                    out.append(v)
        return out

    def vars_of(self, t, assignable=False):
        return [v for v in self.all_vars() if v.t == t and not (assignable and v.frozen)]

    def declare(self, t, shadow_ok=True):
        """A new variable in the innermost scope; now and then it reuses the name of an outer one."""
        if shadow_ok and len(self.scopes) > 2 and self.chance(0.08):
            outer = [v for s in self.scopes[1:-1] for v in s.values()
                     if v.p not in self.scopes[-1] and not v.frozen]
            if outer:
                _, c = self.fresh("", "v")
                v = Var(self.pick(outer).p, c, t)
                self.scopes[-1][v.p] = v
                return v
        p, c = self.fresh("п", "v")
        v = Var(p, c, t)
        self.scopes[-1][p] = v
        return v

    # -- types

    def scalar_type(self):
        k = self.r.random()
        if k < 0.55:
            return self.pick(INTS)
        if k < 0.75:
            return self.pick(FLOATS)
        if k < 0.9 or not self.f["texts"]:
            return BOOL
        return TEXT

    def value_type(self, arrays=True):
        if self.structs and self.chance(0.12):
            return self.pick(self.structs)
        if self.f["lists"] and self.chance(0.08):
            return self.list_type()
        if arrays and self.f["arrays"] and self.chance(0.2):
            return self.array_type()
        return self.scalar_type()

    def list_type(self):
        elem = self.scalar_type()
        suf = "%d" % (INTS + FLOATS + [BOOL, TEXT]).index(elem)
        t = Ty("list", "Список<%s>" % elem.p, "L%s*" % suf, "L" + suf, elem=elem)
        if t.suf not in self.lists:
            self.lists[t.suf] = t
        return t

    def make_structs(self):
        """Structure types; a field may hold a structure declared before."""
        for i in range(self.r.randint(1, 3)):
            fields = []
            for j in range(self.r.randint(1, 4)):
                ft = self.pick(self.structs) if self.structs and self.chance(0.2) else self.scalar_type()
                if self.f["text_arrays"] and self.f["arrays"] and self.chance(0.2):
                    ft = array_of(TEXT, self.r.randint(1, 4))
                    self.need_type(ft)
                fields.append(("поле%d" % j, "f%d" % j, ft))
            t = Ty("struct", "Стр%d" % (i + 1), "S%d*" % (i + 1), "S%d" % (i + 1))
            t.fields = fields
            self.structs.append(t)

    def array_type(self):
        elem = self.scalar_type()
        if self.chance(0.25):
            elem = array_of(elem, self.r.randint(1, 4))
            if self.chance(0.15):
                elem = array_of(elem, self.r.randint(1, 3))
        t = array_of(elem, self.r.randint(1, 6) if self.chance(0.9) else self.r.randint(7, 12))
        self.need_type(t)
        return t

    # -- literals

    def int_value(self, t):
        lo, hi = int_range(t)
        k = self.r.random()
        if k < 0.25:
            return self.pick([lo, hi, 0, 1, wrap(-1, t), lo + 1, hi - 1, 2, hi // 2])
        if k < 0.6:
            return wrap(self.r.randint(-40, 40), t)
        if k < 0.75:
            return wrap((1 << self.r.randint(0, t.bits - 1)) + self.r.randint(-1, 1), t)
        return self.r.randint(lo, hi)

    def int_lit(self, t, v=None):
        if v is None:
            v = self.int_value(t)
        if t == I64 and self.chance(0.9):
            p, prec = p_i64(v)
            return Ex(p, c_i64(v), t, prec)
        # A narrow literal is a cast of a целое literal; sometimes one out of range that wraps.
        w = v
        if t.bits < 64 and self.chance(0.15):
            w = v + self.r.randint(-3, 3) * (1 << t.bits)
        elif t.bits == 64 and not t.signed and w >= 1 << 63:
            w -= 1 << 64
        p, _ = p_i64(w)
        return Ex("%s(%s)" % (t.p, p), "((%s)%s)" % (t.c, c_i64(w)), t)

    def float_text(self):
        k = self.r.random()
        if k < 0.3:
            return self.pick(["0.0", "1.0", "0.5", "2.0", "0.1", "0.2", "0.3", "3.14159", "1000.0",
                              "123456789.125", "0.000001", "16777217.0", "9007199254740993.0",
                              "100000000000000000000.0", "340282346638528859811704183484516925440.0",
                              "0.333333333333333314829616256247", "1.7976931348623157"])
        if k < 0.7:
            return "%d.%d" % (self.r.randint(0, 100), self.r.randint(0, 99))
        whole = str(self.r.randint(0, 10 ** self.r.randint(0, 20)))
        frac = "".join(self.pick("0123456789") for _ in range(self.r.randint(1, 20)))
        return whole + "." + frac

    def float_lit(self, t):
        s = self.float_text()
        neg = self.chance(0.3)
        p = ("-" if neg else "") + s
        c = ("(-%s)" if neg else "%s") % s
        if t.p == "дробное" and self.chance(0.9):
            return Ex(p, c, t, UNARY if neg else PRIM)
        return Ex("%s(%s)" % (t.p, p), "((%s)%s)" % (t.c, c), t)

    def text_lit(self):
        ps, cs = [], []
        for _ in range(self.r.randint(0, 6)):
            if self.chance(0.12):
                p, c = self.pick(ESCAPES)
            else:
                p = c = self.pick(TEXT_PIECES)
            ps.append(p)
            cs.append(c)
        return Ex('"%s"' % "".join(ps), '"%s"' % "".join(cs), TEXT)

    def literal(self, t):
        if t.kind == "int":
            return self.int_lit(t)
        if t.kind == "float":
            return self.float_lit(t)
        if t.kind == "bool":
            v = self.chance(0.5)
            return Ex("да" if v else "нет", "true" if v else "false", t)
        if t.kind == "text":
            return self.text_lit()
        raise ValueError(t)

    # -- expressions

    def expr(self, t, depth):
        """An expression of type t without side effects (calls only of functions that print nothing)."""
        if t.kind == "array":
            return self.array_expr(t, depth)
        if t.kind in ("struct", "list"):
            return self.object_expr(t, depth)
        if depth <= 0 or self.chance(0.18):
            return self.leaf(t)
        k = self.r.random()
        if t.kind != "text" and not self.func.pure and self.f["effects"] and self.chance(0.05):
            probe = self.order_probe(t, depth)
            if probe:
                return probe
        if self.generics and t.kind in ("int", "float") and self.chance(0.04):
            return self.generic_call(t, depth)
        if k < (0.1 if self.func.pure else 0.16):
            call = self.call_expr(t, depth)
            if call:
                return call
        if self.f["text_ops"] and self.chance(0.12):
            e = self.text_builtin(t, depth)
            if e:
                return e
        if t.kind == "int":
            return self.int_expr(t, depth)
        if t.kind == "float":
            return self.float_expr(t, depth)
        if t.kind == "bool":
            return self.bool_expr(depth)
        if self.f["text_ops"]:
            return self.text_expr(depth)
        return self.leaf(t)

    # -- texts

    def text_expr(self, depth):
        k = self.r.random()
        if k < 0.35:
            a, b = self.expr(TEXT, depth - 1), self.expr(TEXT, depth - 1)
            e = self.binop(a, b, ADD, "+", lambda x: "cat_s(%s, %s)" % (x[0], x[1]), TEXT)
        elif k < 0.75:
            e = self.interpolation(depth)
        elif k < 0.9:
            a = self.expr(TEXT, depth - 1)
            up = self.chance(0.5)
            e = self.unary("%s(%s)" % ("регистр_в_верхний" if up else "регистр_в_нижний", a.p), TEXT, PRIM,
                           lambda c: "%s(%s)" % ("upper_s" if up else "lower_s", c), a)
        else:
            return self.leaf(TEXT)
        e.built = True
        return e

    def kept(self, e):
        """A text about to be stored where the next one may be built from it. In a loop or a
        recursion «х = х + х» would double it without end, so both twins bound what they store:
        a text longer than TEXT_LIMIT is replaced by its length written out. Texts consumed at
        once (printed, compared, measured) stay unbounded; their expressions are finite trees."""
        if e.t != TEXT or not e.built:
            return e
        return self.unary("огр(%s)" % e.p, TEXT, PRIM, lambda c: "lim_s(%s)" % c, e)

    def stored(self, t, depth):
        return self.kept(self.expr(t, depth))

    def element_value(self, t, depth):
        """A value stored into an element of a fixed array."""
        if t == TEXT and not self.f["text_arrays"]:
            return self.text_lit()
        return self.stored(t, depth)

    def interpolation(self, depth):
        """A text literal with values inside: «${выражение}», «%(выражение)%», «$имя» and «%имя%»."""
        ps, pieces = [], []
        for _ in range(self.r.randint(1, 4)):
            if self.chance(0.4):
                lit = self.text_lit()
                ps.append(lit.p[1:-1])
                pieces.append(lit)
                continue
            t = self.pick([self.pick(INTS), BOOL, TEXT, self.pick(FLOATS)])
            names = [v for v in self.all_vars() if v.t == t]
            if names and t.kind != "float" and self.chance(0.3):
                v = self.pick(names)
                if self.chance(0.5):
                    # The name ends at the blank after it.
                    ps.append("$%s " % v.p)
                    pieces += [self.shown(Ex(v.p, v.c, t)), Ex('" "', '" "', TEXT)]
                else:
                    ps.append("%%%s%%" % v.p)
                    pieces.append(self.shown(Ex(v.p, v.c, t)))
                continue
            e = self.expr(t, depth - 1)
            if '"' in e.p:
                # A text literal inside would end the outer one.
                e = self.leaf(t) if t.kind != "text" or not names else Ex(names[0].p, names[0].c, t)
                if '"' in e.p:
                    continue
            if t.kind == "float":
                e = self.unary("конечное(%s)" % e.p, F64, PRIM, lambda c: "finite_f(%s)" % c, e)
            ps.append(self.pick(["${%s}", "%%(%s)%%"]) % e.p)
            pieces.append(self.shown(e))
        c = self.node("", TEXT, PRIM, self.concat, pieces).c if pieces else '""'
        return Ex('"%s"' % "".join(ps), c, TEXT, PRIM, all(x.pure for x in pieces))

    def concat(self, xs):
        out = '""'
        for x in xs:
            out = "cat_s(%s, %s)" % (out, x)
        return out

    def shown(self, e):
        """A value as text, the way interpolation and целое_в_текст show it."""
        t = e.t
        if t.kind == "text":
            return e
        if t.kind == "bool":
            f = lambda c: '((%s) ? "да" : "нет")' % c  # noqa: E731
        elif t.kind == "float":
            f = lambda c: "fmt_f(%s)" % c  # noqa: E731
        elif t.signed:
            f = lambda c: "fmt_i(%s)" % c  # noqa: E731
        else:
            f = lambda c: "fmt_u(%s)" % c  # noqa: E731
        return self.unary(e.p, TEXT, PRIM, f, e)

    def text_builtin(self, t, depth):
        """A built-in that takes or gives a text, where its result type is t; None if none fits."""
        if t == I64:
            a = self.expr(TEXT, depth - 1)
            return self.unary("длина(%s)" % a.p, t, PRIM, lambda c: "((int64_t)strlen(%s))" % c, a)
        if t == INTS[3]:
            # The byte at an index up to the length, the terminating 0 included.
            texts = [v for v in self.all_vars() if v.t == TEXT]
            a = Ex(texts[0].p, texts[0].c, TEXT) if texts else self.text_lit()
            i = self.expr(I64, depth - 1)
            return self.unary("байт_текста(%s, (%s & 63) %% (длина(%s) + 1))" % (a.p, par(i, BAND + 1), a.p), t, PRIM,
                              lambda c: "((int32_t)(unsigned char)(%s)[((%s) & 63) %% ((int64_t)strlen(%s) + 1)])"
                              % (a.c, c, a.c), i)
        if t == BOOL:
            a, b = self.expr(TEXT, depth - 1), self.expr(TEXT, depth - 1)
            return self.node("содержит(%s, %s)" % (a.p, b.p), BOOL, PRIM,
                             lambda x: "(strstr(%s, %s) != 0)" % (x[0], x[1]), [a, b])
        if t == TEXT:
            k = self.r.random()
            if k < 0.5:
                a = self.expr(self.pick(INTS), depth - 1)
                shown = self.shown(a)
                return Ex("целое_в_текст(%s)" % a.p, shown.c, TEXT, PRIM, shown.pure)
            if k < 0.75:
                a = self.expr(BOOL, depth - 1)
                return self.unary("верно_в_текст(%s)" % a.p, TEXT, PRIM, lambda c: '((%s) ? "да" : "нет")' % c, a)
            a = self.expr(self.pick(FLOATS), depth - 1)
            return self.unary("дробное_в_текст(конечное(%s))" % a.p, TEXT, PRIM, lambda c: "fmt_f(finite_f(%s))" % c, a)
        return None

    def order_probe(self, t, depth):
        """Two calls that print, as operands of one operator: their output shows the order."""
        fs = [f for f in self.funcs if not f.pure and f.ret is not None and f.ret.kind == "int"
              and f.cost * self.mult <= ITER_BUDGET]
        if not fs:
            return None
        nt = I64 if t.kind == "bool" else t
        a, b = [self.make_call(self.pick(fs), depth) for _ in range(2)]
        a, b = [self.unary("%s(%s)" % (nt.p, e.p), nt, PRIM, lambda c: "((%s)(%s))" % (nt.c, c), e) for e in (a, b)]
        if t.kind == "bool":
            return self.node("%s == %s" % (a.p, b.p), BOOL, EQ, lambda x: "((%s) == (%s))" % (x[0], x[1]), [a, b])
        if t.kind == "float":
            return self.binop(a, b, ADD, "+", lambda x: "((%s) + (%s))" % (x[0], x[1]), t)
        return self.binop(a, b, ADD, "-", lambda x: "sub_%s(%s, %s)" % (t.suf, x[0], x[1]), t)

    def leaf(self, t):
        cands = [v for v in self.all_vars() if v.t == t]
        opts = [v for v in self.all_vars() if v.t.kind == "opt" and v.present and v.t.inner == t]
        arrs = [v for v in self.all_vars() if v.t.kind == "array" and self.holds(v.t, t)]
        k = self.r.random()
        if (self.structs or self.lists) and self.chance(0.25):
            e = self.object_read(t)
            if e:
                return e
        if cands and k < 0.55:
            v = self.pick(cands)
            return Ex(v.p, v.c, t)
        if arrs and k < 0.72:
            return self.element(self.pick(arrs), t)
        if opts and k < 0.82:
            v = self.pick(opts)
            return Ex(v.p + ".значение", v.c + ".v", t)
        return self.literal(t)

    def object_read(self, t):
        """A field of a structure, a list's size or one of its elements, of type t."""
        fields = self.fields_of(t)
        lists = [v for v in self.all_vars() if v.t.kind == "list" and v.t.elem == t]
        if t == I64 and self.chance(0.3):
            sized = [v for v in self.all_vars() if v.t.kind == "list"]
            if sized:
                v = self.pick(sized)
                return Ex("%s.размер()" % v.p, "%s->n" % v.c, t)
        if lists and (not fields or self.chance(0.5)):
            # A guarded read: получить itself checks nothing.
            v = self.pick(lists)
            i = self.expr(I64, 1)
            d = self.literal(t)
            return self.node("взять_%s(%s, %s, %s)" % (v.t.suf, v.p, i.p, d.p), t, PRIM,
                             lambda xs: "take_%s(%s, %s, %s)" % (v.t.suf, v.c, xs[0], xs[1]), [i, d])
        if fields:
            return self.pick(fields)
        return None

    def holds(self, at, t):
        while at.kind == "array":
            at = at.elem
            if at == t:
                return True
        return False

    def index(self, n):
        """An index into an array of n elements, in range by construction (C type int64_t)."""
        # An index expression may read an element again, whose index may be an expression: past two
        # levels the index is a constant, or the nesting could go on without end.
        if self.chance(0.4) or self.index_nesting >= 2:
            k = self.r.randint(0, n - 1)
            return Ex(str(k), str(k), I64)
        it = self.pick(INTS)
        self.index_nesting += 1
        try:
            e = self.expr(it, 1)
        finally:
            self.index_nesting -= 1
        mask = self.pick([7, 15, 63])
        return self.unary("(%s & %s(%d)) %% %s(%d)" % (par(e, BAND + 1), it.p, mask, it.p, n), I64, PRIM,
                          lambda c: "((int64_t)(((%s) & %d) %% %d))" % (c, mask, n), e)

    def path(self, v, stop):
        """Indices from array variable v down while stop(type) is false: (Плома text, type, indices)."""
        p, at, idx = v.p, v.t, []
        while not stop(at):
            idx.append(self.index(at.n))
            p += "[%s]" % idx[-1].p
            at = at.elem
        return p, at, idx

    def element(self, v, t):
        """Indexing of array variable v down to an element of type t."""
        p, _, idx = self.path(v, lambda at: at == t)
        return self.node(p, t, PRIM, lambda xs: v.c + "".join(".e[%s]" % x for x in xs), idx)

    def array_expr(self, t, depth):
        vs = self.vars_of(t)
        rows = [v for v in self.all_vars() if v.t.kind == "array" and v.t.elem == t]
        k = self.r.random()
        if vs and k < 0.5:
            v = self.pick(vs)
            return Ex(v.p, v.c, t)
        fields = [e for e in self.fields_of(t) if e.p.count(".") == 1]
        if fields and k < 0.55:
            return self.pick(fields)
        if rows and k < 0.6:
            return self.element(self.pick(rows), t)
        if k < 0.7 and depth > 0:
            call = self.call_expr(t, depth)
            if call:
                return call
        return self.array_lit(t, depth)

    def object_expr(self, t, depth):
        """A structure or a list: a variable (the same object), a field, a call or a new one."""
        vs = self.vars_of(t)
        fields = self.fields_of(t)
        k = self.r.random()
        if vs and k < 0.45:
            v = self.pick(vs)
            return Ex(v.p, v.c, t)
        if fields and k < 0.55:
            return self.pick(fields)
        if k < 0.7 and depth > 0:
            call = self.call_expr(t, depth)
            if call:
                return call
        if t.kind == "list":
            form = self.pick(["Список<%s>()", "Список из %s ()"])
            return Ex(form % t.elem.p, "new_%s()" % t.suf, t)
        args = [self.argument(ft, max(0, depth - 1)) for _, _, ft in t.fields]
        return self.node("%s(%s)" % (t.p, ", ".join(a.p for a in args)), t, PRIM,
                         lambda xs: "new_%s(%s)" % (t.suf, ", ".join(xs)), args, [ft.c for _, _, ft in t.fields])

    def fields_of(self, t):
        """Field reads of type t from the structure variables in scope, one level or two deep."""
        out = []
        for v in self.all_vars():
            if v.t.kind != "struct":
                continue
            for fp, fc, ft in v.t.fields:
                if ft == t:
                    out.append(Ex("%s.%s" % (v.p, fp), "%s->%s" % (v.c, fc), t))
                if ft.kind == "array" and ft.elem == t:
                    i = self.r.randint(0, ft.n - 1)
                    out.append(Ex("%s.%s[%d]" % (v.p, fp, i), "%s->%s.e[%d]" % (v.c, fc, i), t))
                if ft.kind == "struct":
                    for gp, gc, gt in ft.fields:
                        if gt == t:
                            out.append(Ex("%s.%s.%s" % (v.p, fp, gp), "%s->%s->%s" % (v.c, fc, gc), t))
        return out

    def array_lit(self, t, depth):
        self.need_type(t)
        els = [self.element_value(t.elem, max(0, depth - 1)) for _ in range(t.n)]
        return self.node("[" + ", ".join(e.p for e in els) + "]", t, PRIM,
                         lambda xs: "((%s){{%s}})" % (t.c, ", ".join(xs)), els)

    def binop(self, l, r, prec, ptoks, cfun, t):
        tok = self.pick(ptoks) if isinstance(ptoks, list) else ptoks
        return self.node("%s %s %s" % (par(l, prec), tok, par(r, prec + 1)), t, prec, cfun, [l, r])

    def int_expr(self, t, depth):
        s = t.suf
        k = self.r.random()
        if k < 0.4:
            op = self.pick(["+", "-", "*", "+", "-", "*", "/", "%"])
            a = self.expr(t, depth - 1)
            if op in "+-*":
                b = self.expr(t, depth - 1)
                name = {"+": "add", "-": "sub", "*": "mul"}[op]
                return self.binop(a, b, ADD if op in "+-" else MUL, op,
                                  lambda x: "%s_%s(%s, %s)" % (name, s, x[0], x[1]), t)
            name = "div" if op == "/" else "rem"
            if self.chance(0.5):
                # A divisor with its lowest bit set is never zero.
                b0 = self.expr(t, depth - 1)
                one = Ex("%s(1)" % t.p if t != I64 else "1", "1", t)
                if t == I64 and self.chance(0.5):
                    one = Ex("целое(1)", "1", t)
                b = self.unary("%s | %s" % (par(b0, BOR), one.p), t, BOR, lambda c: "((%s)((%s) | 1))" % (t.c, c), b0)
            else:
                v = 0
                while v == 0:
                    v = self.int_value(t)
                    if self.chance(0.2):
                        v = wrap(-1, t)
                b = self.int_lit(t, v)
            return self.binop(a, b, MUL, op, lambda x: "%s_%s(%s, %s)" % (name, s, x[0], x[1]), t)
        if k < 0.6:
            op = self.pick(["&", "|", "^", "<<", ">>"])
            a, b = self.expr(t, depth - 1), self.expr(t, depth - 1)
            if op in ("<<", ">>"):
                cfun = lambda x: "%s_%s(%s, %s)" % ("shl" if op == "<<" else "shr", s, x[0], x[1])  # noqa: E731
            else:
                cfun = lambda x: "((%s)((%s) %s (%s)))" % (t.c, x[0], op, x[1])  # noqa: E731
            if self.chance(0.15):
                fname = {"&": "наложить_маску", "|": "включить_биты", "^": "переключить_биты",
                         "<<": "сдвинуть_влево", ">>": "сдвинуть_вправо"}[op]
                return self.node("%s(%s, %s)" % (fname, a.p, b.p), t, PRIM, cfun, [a, b])
            tok = op
            if op == "<<":
                tok = self.pick(["<<", "<<", "< <", "меньше меньше"])
            elif op == ">>":
                tok = self.pick([">>", ">>", "> >", "больше больше"])
            prec = {"&": BAND, "|": BOR, "^": BXOR, "<<": SHIFT, ">>": SHIFT}[op]
            return self.binop(a, b, prec, tok, cfun, t)
        if k < 0.72:
            a = self.expr(t, depth - 1)
            if self.chance(0.5):
                sp = " " if par(a, UNARY).startswith("-") else ""
                return self.unary("-" + sp + par(a, UNARY), t, UNARY, lambda c: "neg_%s(%s)" % (s, c), a)
            bitnot = lambda c: "((%s)~(%s))" % (t.c, c)  # noqa: E731
            if self.chance(0.2):
                return self.unary("инвертировать_биты(%s)" % a.p, t, PRIM, bitnot, a)
            if self.chance(0.1):
                # «не» on an integer is its bitwise complement too.
                return self.unary("не " + par(a, UNARY), t, UNARY, bitnot, a)
            return self.unary("~" + par(a, UNARY), t, UNARY, bitnot, a)
        if k < 0.9:
            return self.cast_to_int(t, depth)
        return self.leaf(t)

    def cast_to_int(self, t, depth):
        k = self.r.random()
        if k < 0.6:
            src = self.pick(INTS)
            a = self.expr(src, depth - 1)
            return self.unary("%s(%s)" % (t.p, a.p), t, PRIM, lambda c: "((%s)(%s))" % (t.c, c), a)
        if k < 0.8:
            # Directly from a floating value that holds an integer of a range the target covers.
            lo, hi = int_range(t)
            ok = [s for s in INTS if int_range(s)[0] >= lo and int_range(s)[1] <= hi and s.bits <= 32]
            if ok:
                src = self.pick(ok)
                ft = self.pick([F64, FLOATS[2]] + ([FLOATS[1]] if src.bits <= 16 else []))
                a = self.expr(src, depth - 1)
                return self.unary("%s(%s(%s))" % (t.p, ft.p, a.p), t, PRIM,
                                  lambda c: "((%s)((%s)(%s)))" % (t.c, ft.c, c), a)
        ft = self.pick(FLOATS)
        a = self.expr(ft, depth - 1)
        gp, gc = self.guard(t)
        return self.unary("%s(%s)" % (gp, a.p), t, PRIM, lambda c: "%s(%s)" % (gc, c), a)

    def guard(self, t):
        """A function that turns a floating value into t when it is in range, and into 0 otherwise."""
        if t not in self.guards:
            self.guards[t] = ("в_%s" % t.p, "to_%s" % t.suf + ("_64" if t.p == "целое64" else ""))
        return self.guards[t]

    def float_expr(self, t, depth):
        k = self.r.random()
        if k < 0.5:
            op = self.pick(["+", "-", "*", "/", "+", "*", "%"])
            a, b = self.expr(t, depth - 1), self.expr(t, depth - 1)
            if op == "%":
                cfun = lambda x: "%s(%s, %s)" % ("fmodf" if t.bits == 32 else "fmod", x[0], x[1])  # noqa: E731
            else:
                cfun = lambda x: "((%s) %s (%s))" % (x[0], op, x[1])  # noqa: E731
            return self.binop(a, b, ADD if op in "+-" else MUL, op, cfun, t)
        if k < 0.6:
            a = self.expr(t, depth - 1)
            sp = " " if par(a, UNARY).startswith("-") else ""
            return self.unary("-" + sp + par(a, UNARY), t, UNARY, lambda c: "(-(%s))" % c, a)
        if k < 0.85:
            src = self.pick(INTS + FLOATS)
            a = self.expr(src, depth - 1)
            return self.unary("%s(%s)" % (t.p, a.p), t, PRIM, lambda c: "((%s)(%s))" % (t.c, c), a)
        return self.leaf(t)

    def comparable_type(self):
        k = self.r.random()
        if k < 0.6:
            return self.pick(INTS)
        if k < 0.85:
            return self.pick(FLOATS)
        if k < 0.95 or not self.f["texts"]:
            return BOOL
        return TEXT

    def bool_expr(self, depth):
        k = self.r.random()
        if k < 0.45:
            ct = self.comparable_type()
            ops = ["==", "!="]
            if ct.kind in ("int", "float") or (ct.kind == "bool" and self.f["bool_order"]):
                ops += ["<", ">", "<=", ">=", "<", ">"]
            op = self.pick(ops)
            a, b = self.expr(ct, depth - 1), self.expr(ct, depth - 1)
            tok = {"<": ["<", "меньше"], ">": [">", "больше"], "<=": ["<=", "не больше"],
                   ">=": [">=", "не меньше"], "==": "==", "!=": "!="}[op]
            if ct.kind == "text":
                cfun = lambda x: "(strcmp(%s, %s) %s 0)" % (x[0], x[1], op)  # noqa: E731
            elif ct.kind == "float" and op == "!=":
                cfun = lambda x: "fne_%s(%s, %s)" % (ct.suf, x[0], x[1])  # noqa: E731
            else:
                cfun = lambda x: "((%s) %s (%s))" % (x[0], op, x[1])  # noqa: E731
            # Comparisons of comparisons are parenthesised on both sides: «а < б > (в)» would read
            # as a generic call.
            prec = EQ if op in ("==", "!=") else CMP
            tok = self.pick(tok) if isinstance(tok, list) else tok
            left = par(a, prec + 1)
            if op == "<" and (left[-1].isalnum() or left[-1] == "_"):
                # A name right before «<» starts a generic call «а < б, в > (г)» when it can.
                left = "(" + left + ")"
            return self.node("%s %s %s" % (left, tok, par(b, prec + 1)), BOOL, prec, cfun, [a, b])
        if k < 0.7:
            op = self.pick(["и", "или"])
            a, b = self.expr(BOOL, depth - 1), self.expr(BOOL, depth - 1)
            tok = self.pick([op, "&&" if op == "и" else "||"])
            cop = "&" if op == "и" else "|"
            return self.binop(a, b, AND if op == "и" else OR, tok,
                              lambda x: "((%s) %s (%s))" % (x[0], cop, x[1]), BOOL)
        if k < 0.8:
            a = self.expr(BOOL, depth - 1)
            if self.chance(0.1):
                # «~» on a truth value is «не» as well.
                return self.unary("~" + par(a, UNARY), BOOL, UNARY, lambda c: "(!(%s))" % c, a)
            tok = self.pick(["не ", "!"])
            return self.unary(tok + par(a, UNARY), BOOL, UNARY, lambda c: "(!(%s))" % c, a)
        if k < 0.9:
            opts = [v for v in self.all_vars() if v.t.kind == "opt"]
            if opts:
                v = self.pick(opts)
                return Ex(v.p + ".есть", v.c + ".e", BOOL)
        return self.leaf(BOOL)

    # -- calls

    def generic_call(self, t, depth):
        g = self.pick(self.generics)
        if t not in g.instances:
            g.instances.append(t)
        args = [self.expr(t, depth - 1) for _ in range(g.nparams)]
        form = "%s<%s>(%s)" if self.chance(0.6) else "%s из %s (%s)"
        return self.node(form % (g.p, t.p, ", ".join(a.p for a in args)), t, PRIM,
                         lambda xs: "%s(%s)" % (g.instance(t), ", ".join(xs)), args)

    def callable(self, ret, pure_only=True):
        out = []
        for f in self.funcs:
            if f.ret != ret or (pure_only and not f.pure):
                continue
            if f.cost * self.mult > ITER_BUDGET:
                continue
            if self.func is not None and f is self.func:
                continue
            out.append(f)
        return out

    def call_expr(self, ret, depth):
        # Calls that print may stand inside expressions only where printing is allowed at all.
        cands = self.callable(ret, pure_only=self.func.pure or not self.f["effects"])
        selfcall = (self.func is not None and self.func.recursive and self.func.ret == ret
                    and self.mult == 1 and self.self_calls < 2)
        if selfcall and (not cands or self.chance(0.5)):
            self.self_calls += 1
            return self.make_call(self.func, depth, recursive=True)
        if not cands:
            return None
        return self.make_call(self.pick(cands), depth)

    def make_call(self, f, depth, recursive=False):
        args = []
        for i, prm in enumerate(f.params):
            if i == 0 and f.recursive:
                if recursive:
                    args.append(Ex("%s - 1" % prm.p, "(%s - 1)" % prm.c, I64, ADD))
                else:
                    k = self.r.randint(0, 4)
                    args.append(Ex(str(k), str(k), I64))
                continue
            args.append(self.argument(prm.t, depth - 1))
        self.used_cost += f.cost * self.mult
        call = self.node("%s(%s)" % (f.p, ", ".join(a.p for a in args)), f.ret, PRIM,
                         lambda xs: "%s(%s)" % (f.c, ", ".join(xs)), args, [prm.t.c for prm in f.params])
        call.pure = call.pure and f.pure
        return call

    def argument(self, t, depth):
        """An argument for a parameter of type t: numbers convert implicitly (never floating to integer)."""
        if t.kind == "int" and self.chance(0.08) and (t.signed or self.f["float_to_unsigned_args"]):
            return self.float_in_range(t)
        if t.kind == "int" and self.chance(0.3):
            if self.chance(0.4):
                v = self.r.randint(-300, 300)
                p, prec = p_i64(v)
                return Ex(p, c_i64(v), I64, prec)
            return self.expr(self.pick(INTS), depth)
        if t.kind == "float" and self.chance(0.3):
            return self.expr(self.pick(INTS + FLOATS), depth)
        return self.stored(t, max(depth, 0))

    def float_in_range(self, t):
        """A floating literal whose integer part t holds, often in the upper half of its range."""
        lo, hi = int_range(t)
        if t.bits == 64:
            hi -= 1 << 12
            lo = -hi if t.signed else 0
        v = self.r.randint(max(lo + 1, hi // 2), hi - 1) if self.chance(0.5) else self.r.randint(lo + 1, hi - 1)
        frac = self.pick(["0", "25", "5", "75", "999"])
        ft = self.pick(FLOATS[:1] + FLOATS[2:]) if t.bits > 16 else self.pick(FLOATS)
        if ft.bits == 32 and t.bits > 16:
            ft = F64
        s = "%d.%s" % (abs(v), frac)
        p = ("-" if v < 0 else "") + s
        c = ("(-%s)" if v < 0 else "%s") % s
        if ft.p == "дробное":
            return Ex(p, c, ft, UNARY if v < 0 else PRIM)
        return Ex("%s(%s)" % (ft.p, p), "((%s)%s)" % (ft.c, c), ft)

    # -- statements

    def block(self, n, cost_out):
        for _ in range(n):
            self.statement(cost_out)

    def open_block(self, head_p, head_c, word):
        """Opens a block in the brace or the word form (close_block needs the same form)."""
        self.emit(head_p + ("" if word else " {"), head_c + " {")
        self.ind += 1
        self.scopes.append({})

    def close_block(self, word):
        self.scopes.pop()
        self.ind -= 1
        self.emit("конец" if word else "}", "}")

    def word(self):
        return self.f["word_blocks"] and self.chance(0.2)

    def statement(self, cost):
        k = self.r.random()
        in_loop = self.loop_depth > 0
        if k < 0.14:
            self.decl_stmt()
        elif k < 0.36:
            self.assign_stmt()
        elif k < 0.44:
            self.hash_stmt()
        elif k < 0.54:
            self.if_stmt(cost)
        elif k < 0.62 and self.loop_depth < 3:
            self.while_stmt(cost)
        elif k < 0.68 and self.loop_depth < 3 and self.f["arrays"]:
            self.foreach_stmt(cost)
        elif k < 0.72 and self.f["optionals"]:
            self.optional_stmt(cost)
        elif k < 0.76 and (self.structs or self.lists) and not self.func.pure:
            self.object_stmt(cost)
        elif k < 0.78 and in_loop:
            self.jump_stmt()
        elif k < 0.81 and (not self.func.main or self.chance(0.3)) and (self.func.ret is not None or self.chance(0.3)):
            self.early_return()
        elif k < 0.88 and not self.func.pure:
            self.print_stmt()
        elif k < 0.93 and not self.func.pure:
            self.call_stmt()
        else:
            self.assign_stmt()
        cost[0] += self.mult

    def depth(self):
        return self.r.randint(1, 4) if self.chance(0.9) else self.r.randint(5, 7)

    def decl_stmt(self):
        t = self.value_type()
        if t.kind == "array" and self.f["optionals"] and self.chance(0.1):
            t = self.scalar_type()
        e = self.stored(t, self.depth())
        # A list must be declared with its type written out; inference cannot name it.
        fresh = self.chance(0.3) and t.kind not in ("array", "list") or (t.kind == "array" and self.chance(0.2))
        v = self.declare(t, shadow_ok=not fresh)
        if fresh and v.p.startswith("п"):
            self.emit("%s = %s;" % (v.p, e.p), "%s %s = %s;" % (t.c, v.c, e.c))
            return
        ann = t.p
        if t.kind == "array" and t.elem.kind != "array" and e.p.startswith("[") and self.chance(0.4):
            ann = t.elem.p + "[]"
        if self.chance(0.08):
            v.frozen = True
            self.emit("неизменно %s %s = %s;" % (ann, v.p, e.p), "%s %s = %s;" % (t.c, v.c, e.c))
            return
        self.emit("%s %s = %s;" % (ann, v.p, e.p), "%s %s = %s;" % (t.c, v.c, e.c))

    def assign_stmt(self):
        vs = [v for v in self.all_vars() if not v.frozen and v.t.kind != "opt"]
        if not vs:
            self.decl_stmt()
            return
        v = self.pick(vs)
        if v.t.kind == "array" and self.chance(0.7):
            # An element, or a row of an array of arrays. Плома finds the place before the value.
            p, t, idx = self.path(v, lambda at: at.kind != "array" or (at is not v.t and not self.chance(0.6)))
            e = self.element_value(t, self.depth())
            decls, cs = self.bind(idx + [e], ["int64_t"] * len(idx) + [t.c])
            target = v.c + "".join(".e[%s]" % x for x in cs[:-1])
            self.emit("%s = %s;" % (p, e.p), ("{ %s%s = %s; }" if decls else "%s%s = %s;") % (decls, target, cs[-1]))
            return
        e = self.stored(v.t, self.depth())
        self.emit("%s = %s;" % (v.p, e.p), "%s = %s;" % (v.c, e.c))

    def hash_stmt(self):
        h = self.hash
        t = self.pick(INTS)
        e = self.expr(t, self.depth())
        if t == U64:
            ep, ec = par(e, BXOR + 1), e.c
        else:
            ep, ec = "беззнак64(%s)" % e.p, "(uint64_t)(%s)" % e.c
        self.emit("%s = %s * беззнак64(1099511628211) ^ %s;" % (h.p, h.p, ep),
                  "%s = mul_u64(%s, 1099511628211ULL) ^ (%s);" % (h.c, h.c, ec))

    def cond(self):
        return self.expr(BOOL, self.depth())

    def if_stmt(self, cost):
        word = self.word()
        c0 = self.cond()
        self.open_block("если (%s)" % c0.p, "if (%s)" % c0.c, word)
        self.block(self.r.randint(0 if self.chance(0.1) else 1, 3), cost)
        n_elif = self.r.randint(0, 2) if self.chance(0.3) else 0
        for _ in range(n_elif):
            self.else_part(word, cost, True)
        has_else = self.chance(0.5)
        if has_else:
            self.else_part(word, cost, False)
        self.close_block(word)
        self.dangling = not word and not has_else

    def else_part(self, word, cost, elif_):
        """Ends the current branch and opens the next: «иначе если (…)» or «иначе»."""
        if word and self.dangling:
            # A brace «если» without «иначе» just before would take this «иначе» as its own.
            self.hash_stmt()
        self.scopes.pop()
        self.ind -= 1
        if elif_:
            ce = self.cond()
            self.emit("иначе если (%s)" % ce.p if word else "} иначе если (%s) {" % ce.p,
                      "} else if (%s) {" % ce.c)
        else:
            self.emit("иначе" if word else "} иначе {", "} else {")
        self.ind += 1
        self.scopes.append({})
        self.block(self.r.randint(1, 3), cost)

    def loop_body(self, iters, cost, n):
        self.loop_depth += 1
        old = self.mult
        self.mult *= iters
        self.block(n, cost)
        self.mult = old
        self.loop_depth -= 1

    def while_stmt(self, cost):
        iters = self.r.randint(0, 6) if self.chance(0.85) else self.r.randint(7, 40)
        if self.mult * (iters + 1) > ITER_BUDGET:
            return self.assign_stmt()
        cp, cc = self.fresh("сч", "k")
        it = self.pick(INTS[:5])
        start = self.r.randint(-3, 3)
        counter = Var(cp, cc, it, frozen=True)
        sp = self.int_lit(it, start)
        self.emit("%s = %s;" % (cp, sp.p) if it == I64 else "%s %s = %s;" % (it.p, cp, sp.p),
                  "%s %s = %s;" % (it.c, cc, sp.c))
        self.scopes[-1][cp] = counter
        lim = self.int_lit(it, start + iters)
        cond_p = "%s < %s" % (cp, par(lim, CMP + 1))
        cond_c = "(%s < %s)" % (cc, lim.c)
        if self.chance(0.3):
            extra = self.cond()
            tok = self.pick(["и", "&&"])
            cond_p = "%s %s %s" % (cond_p, tok, par(extra, AND + 1))
            cond_c = "(%s & (%s))" % (cond_c, extra.c)
        word = self.word()
        self.open_block("пока (%s)" % cond_p, "while (%s)" % cond_c, word)
        one = self.int_lit(it, 1)
        self.emit("%s = %s + %s;" % (cp, cp, one.p), "%s = add_%s(%s, %s);" % (cc, it.suf, cc, one.c))
        self.loop_body(iters, cost, self.r.randint(1, 4))
        self.close_block(word)

    def foreach_stmt(self, cost):
        arrs = [v for v in self.all_vars() if v.t.kind == "array"]
        owners = [(v, f) for v in self.all_vars() if v.t.kind == "struct" for f in v.t.fields if f[2].kind == "array"]
        owner = None
        if owners and (not arrs or self.chance(0.3)):
            # An array field; the object stays in its variable while the loop reads it in place.
            owner, (fp, fc, t) = self.pick(owners)
            p, c, decls = "%s.%s" % (owner.p, fp), "%s->%s" % (owner.c, fc), ""
        elif not arrs:
            return self.decl_stmt()
        else:
            v = self.pick(arrs)
            p, t, idx = self.path(v, lambda at: at.elem.kind != "array" or not self.chance(0.5))
            decls, cs = self.bind(idx, ["int64_t"] * len(idx))
            c = v.c + "".join(".e[%s]" % x for x in cs)
        if self.mult * t.n > ITER_BUDGET:
            return self.assign_stmt()
        was_frozen = owner.frozen if owner else False
        if owner:
            owner.frozen = True
        ep, ec = self.fresh("эл", "e")
        ip, ic = self.fresh("", "i")
        pp, pc = self.fresh("", "p")
        word = self.word()
        self.need_type(t)
        # The loop reads the array in place, so writes in the body show in later iterations.
        self.emit(None, "{ %s%s* %s = %s.e;" % (decls, t.elem.c, pc, c))
        self.open_block("для каждого %s в %s" % (ep, p),
                        "for (int64_t %s = 0; %s < %d; %s++)" % (ic, ic, t.n, ic), word)
        self.emit(None, "%s %s = %s[%s];" % (t.elem.c, ec, pc, ic))
        self.scopes[-1][ep] = Var(ep, ec, t.elem)
        self.scopes.append({})
        self.loop_body(t.n, cost, self.r.randint(1, 4))
        if owner:
            owner.frozen = was_frozen
        self.scopes.pop()
        self.close_block(word)
        self.emit(None, "}")

    def object_stmt(self, cost):
        """Changes a shared object: a field of a structure, or a list grows, shrinks or is walked."""
        structs = [v for v in self.all_vars() if v.t.kind == "struct"]
        lists = [v for v in self.all_vars() if v.t.kind == "list"]
        if structs and (not lists or self.chance(0.5)):
            v = self.pick(structs)
            fp, fc, ft = self.pick(v.t.fields)
            if ft.kind == "array" and self.chance(0.6):
                i = self.index(ft.n)
                e = self.element_value(ft.elem, self.depth())
                decls, cs = self.bind([i, e], ["int64_t", ft.elem.c])
                self.emit("%s.%s[%s] = %s;" % (v.p, fp, i.p, e.p),
                          ("{ %s%s->%s.e[%s] = %s; }" if decls else "%s%s->%s.e[%s] = %s;")
                          % (decls, v.c, fc, cs[0], cs[1]))
                return
            e = self.stored(ft, self.depth())
            self.emit("%s.%s = %s;" % (v.p, fp, e.p), "%s->%s = %s;" % (v.c, fc, e.c))
            return
        if not lists:
            return self.decl_stmt()
        v = self.pick(lists)
        k = self.r.random()
        if k < 0.55:
            e = self.stored(v.t.elem, self.depth())
            self.emit("%s.добавить(%s);" % (v.p, e.p), "add_%s(%s, %s);" % (v.t.suf, v.c, e.c))
        elif k < 0.75 and not self.no_shrink:
            i = self.expr(I64, 2)
            word = self.word()
            self.open_block("если (%s.размер() > 0)" % v.p, "if (%s->n > 0)" % v.c, word)
            self.emit("%s.удалить((%s & 63) %% %s.размер());" % (v.p, par(i, BAND + 1), v.p),
                      "del_%s(%s, ((%s) & 63) %% %s->n);" % (v.t.suf, v.c, i.c, v.c))
            self.close_block(word)
            self.dangling = not word
        elif self.loop_depth < 3 and self.mult * LIST_WALK <= ITER_BUDGET:
            # The size is read once: what the body adds is not visited. A list is walked only while
            # short: bodies (and calls in them) may add to it, and a walk inside a loop would grow
            # it geometrically.
            # The walk keeps the list it began with, also when the body stores another in the variable.
            ep, ec = self.fresh("эл", "e")
            ic, nc, lc = self.temp(), self.temp(), self.temp()
            guard = self.word()
            self.open_block("если (%s.размер() <= %d)" % (v.p, LIST_WALK), "if (%s->n <= %d)" % (v.c, LIST_WALK), guard)
            word = self.word()
            self.emit(None, "%s %s = %s;" % (v.t.c, lc, v.c))
            self.emit(None, "int64_t %s = %s->n;" % (nc, lc))
            self.open_block("для каждого %s в %s" % (ep, v.p),
                            "for (int64_t %s = 0; %s < %s; %s++)" % (ic, ic, nc, ic), word)
            self.emit(None, "%s %s = %s->d[%s];" % (v.t.elem.c, ec, lc, ic))
            self.scopes[-1][ep] = Var(ep, ec, v.t.elem)
            self.scopes.append({})
            self.no_shrink += 1
            self.loop_body(LIST_WALK, cost, self.r.randint(1, 3))
            self.no_shrink -= 1
            self.scopes.pop()
            self.close_block(word)
            self.close_block(guard)
            self.dangling = not guard

    def optional_stmt(self, cost):
        opts = [v for v in self.all_vars() if v.t.kind == "opt"]
        k = self.r.random()
        if not opts or k < 0.3:
            inner = self.pick(INTS + FLOATS + [BOOL])
            t = optional_of(inner)
            self.need_type(t)
            if self.chance(0.4):
                v = self.declare(t, shadow_ok=False)
                self.emit("%s %s = неуказано;" % (t.p, v.p), "%s %s = {0};" % (t.c, v.c))
            else:
                e = self.expr(inner, self.depth())
                v = self.declare(t, shadow_ok=False)
                self.emit("%s %s = %s;" % (t.p, v.p, e.p), "%s %s = {1, %s};" % (t.c, v.c, e.c))
            return
        v = self.pick(opts)
        if k < 0.5 and not v.frozen:
            if self.chance(0.3):
                self.emit("%s = неуказано;" % v.p, "%s = (%s){0};" % (v.c, v.t.c))
            else:
                e = self.expr(v.t.inner, self.depth())
                self.emit("%s = %s;" % (v.p, e.p), "%s = (%s){1, %s};" % (v.c, v.t.c, e.c))
            return
        if k < 0.6:
            # A copy keeps being an optional value of its own.
            n = self.declare(v.t, shadow_ok=False)
            self.emit("%s = %s;" % (n.p, v.p), "%s %s = %s;" % (v.t.c, n.c, v.c))
            return
        word = self.word()
        self.open_block("если (%s.есть)" % v.p, "if (%s.e)" % v.c, word)
        was_frozen, was_present = v.frozen, v.present
        v.frozen, v.present = True, True
        self.block(self.r.randint(1, 3), cost)
        v.frozen, v.present = was_frozen, was_present
        has_else = self.chance(0.5)
        if has_else:
            self.else_part(word, cost, False)
        self.close_block(word)
        self.dangling = not word and not has_else

    def jump_stmt(self):
        word = self.word()
        c0 = self.rare_cond(2)
        kw = self.pick(["прервать", "продолжить"])
        ck = "break" if kw == "прервать" else "continue"
        if self.chance(0.15):
            self.emit(kw + ";", ck + ";")
            return
        self.open_block("если (%s)" % c0.p, "if (%s)" % c0.c, word)
        self.emit(kw + ";", ck + ";")
        self.close_block(word)
        self.dangling = not word

    def rare_cond(self, n):
        """A condition that holds less often: n random conditions joined by «и»."""
        c0 = self.cond()
        for _ in range(n - 1):
            c1 = self.cond()
            c0 = self.node("%s и %s" % (par(c0, AND), par(c1, AND + 1)), BOOL, AND,
                           lambda x: "((%s) & (%s))" % (x[0], x[1]), [c0, c1])
        return c0

    def early_return(self):
        word = self.word()
        c0 = self.rare_cond(3 if self.func.main else 2)
        self.open_block("если (%s)" % c0.p, "if (%s)" % c0.c, word)
        if self.func.ret is None:
            self.emit("вернуть;", "return 0;" if self.func.main else "return;")
        else:
            e = self.stored(self.func.ret, self.depth())
            self.emit("вернуть %s;" % e.p, self.exit_code(e) if self.func.main else "return %s;" % e.c)
        self.close_block(word)
        self.dangling = not word

    def print_value(self, e):
        """Prints one scalar value in both languages."""
        t = e.t
        if t.kind == "float":
            self.emit("показать(%s);" % e.p, "show_f(%s);" % e.c)
        elif t.kind == "text":
            self.emit("вывести(%s);" % e.p, 'printf("%%s\\n", %s);' % e.c)
        elif t == U64:
            self.emit("вывести(%s);" % e.p, 'printf("%%llu\\n", (unsigned long long)(%s));' % e.c)
        else:
            self.emit("вывести(%s);" % e.p, 'printf("%%lld\\n", (long long)(%s));' % e.c)
        self.prints += self.mult

    def print_stmt(self):
        if self.prints > 3000:
            return self.hash_stmt()
        self.print_value(self.expr(self.scalar_type(), self.depth()))

    def call_stmt(self):
        # Statement calls may print: the only calls whose order of effects matters.
        cands = [f for f in self.funcs if f.cost * self.mult <= ITER_BUDGET]
        if not cands:
            return self.print_stmt()
        f = self.pick(cands)
        call = self.make_call(f, 2)
        if f.ret is not None and f.ret.kind != "array" and self.chance(0.6):
            v = self.declare(f.ret, shadow_ok=False)
            self.emit("%s %s = %s;" % (f.ret.p, v.p, call.p), "%s %s = %s;" % (f.ret.c, v.c, call.c))
        else:
            self.emit("%s;" % call.p, "%s;" % call.c)

    # -- functions

    def params_text(self, params):
        ps = ", ".join(("ссылка " if self.chance(0.05) else "") + "%s %s" % (v.t.p, v.p) for v in params)
        cs = ", ".join("%s %s" % (v.t.c, v.c) for v in params) or "void"
        return ps, cs

    def function(self, index):
        ret = self.value_type() if self.chance(0.8) else None
        pure = ret is not None and self.chance(0.55)
        recursive = self.f["recursion"] and ret is not None and self.chance(0.2)
        name_p, name_c = "ф%d" % index, "f%d" % index
        params = []
        if recursive:
            params.append(Var("глубина", "depth", I64, frozen=True))
        for i in range(self.r.randint(0, 4) if self.chance(0.85) else self.r.randint(5, 9)):
            t = self.value_type()
            params.append(Var("а%d_%d" % (index, i), "a%d_%d" % (index, i), t))
            self.need_type(t)
        f = Func(name_p, name_c, params, ret, pure)
        f.recursive = recursive
        self.body(f, self.r.randint(3, 12))
        self.funcs.append(f)

    def body(self, f, n):
        self.func = f
        self.self_calls = 0
        self.lines_p, self.lines_c = [], []
        self.scopes = [{v.p: v for v in f.params}, {}]
        self.ind = 1
        self.mult = 1
        self.loop_depth = 0
        self.used_cost = 0
        cost = [0]
        if f.main:
            self.hash = Var("хэш", "h", U64)
            self.scopes[1]["хэш"] = self.hash
            self.hash.frozen = True
            self.emit("хэш = беззнак64(-3750763034362895579);", "uint64_t h = 14695981039346656037ULL;")
        else:
            self.hash = self.declare(U64)
            self.hash.frozen = True
            v = self.r.randint(0, 1000)
            self.emit("%s = беззнак64(%d);" % (self.hash.p, v), "uint64_t %s = %dULL;" % (self.hash.c, v))
        # The parameters enter the checksum, so that what a call receives shows in what it returns.
        for prm in f.params:
            if prm.t.kind == "int":
                ep = prm.p if prm.t == U64 else "беззнак64(%s)" % prm.p
                self.emit("%s = %s * беззнак64(1099511628211) ^ %s;" % (self.hash.p, self.hash.p, ep),
                          "%s = mul_u64(%s, 1099511628211ULL) ^ (uint64_t)(%s);" % (self.hash.c, self.hash.c, prm.c))
        if f.recursive:
            # No call of itself in the base case: that would never end.
            self.self_calls = 2
            base = self.stored(f.ret, 2)
            self.self_calls = 0
            self.emit("если (глубина <= 0) {", "if (depth <= 0) {")
            self.emit("    вернуть %s;" % base.p, "    return %s;" % base.c)
            self.emit("}", "}")
        self.block(n, cost)
        if f.main:
            self.final_prints()
            if f.ret is not None:
                e = self.stored(f.ret, 2)
                self.emit("вернуть %s;" % e.p, self.exit_code(e))
            else:
                self.emit(None, "return 0;")
        else:
            if not f.pure:
                self.emit("вывести(%s);" % self.hash.p, 'printf("%%llu\\n", (unsigned long long)%s);' % self.hash.c)
            if f.ret is not None:
                e = self.stored(f.ret, 3)
                if f.ret.kind == "int" and self.chance(0.8):
                    ep = "%s ^ %s" % (par(e, BXOR), self.hash_as(f.ret))
                    ec = "((%s)((%s) ^ (%s)(%s)))" % (f.ret.c, e.c, f.ret.c, self.hash.c)
                    e = Ex(ep, ec, f.ret, BXOR)
                self.emit("вернуть %s;" % e.p, "return %s;" % e.c)
        f.cost = max(1, cost[0] + self.used_cost)
        if f.recursive:
            f.cost *= 32
        f.lines_p, f.lines_c = self.lines_p, self.lines_c

    def exit_code(self, e):
        # The exit code is the result cut to its low bits; a truth value widens with its sign, so
        # «да» exits with 255.
        if e.t == BOOL:
            return "return (%s) ? 255 : 0;" % e.c
        return "return (int)(%s);" % e.c

    def hash_as(self, t):
        return self.hash.p if t == U64 else "%s(%s)" % (t.p, self.hash.p)

    def final_prints(self):
        for v in list(self.scopes[1].values()):
            if v is self.hash:
                continue
            self.print_var(Ex(v.p, v.c, v.t))
        self.print_value(Ex(self.hash.p, self.hash.c, U64))

    def print_var(self, e):
        t = e.t
        if t.kind == "array":
            for i in range(t.n):
                self.print_var(Ex("%s[%d]" % (e.p, i), "%s.e[%d]" % (e.c, i), t.elem))
        elif t.kind == "struct":
            for fp, fc, ft in t.fields:
                if ft.kind != "struct":
                    self.print_var(Ex("%s.%s" % (e.p, fp), "%s->%s" % (e.c, fc), ft))
        elif t.kind == "list":
            self.print_value(Ex("%s.размер()" % e.p, "%s->n" % e.c, I64))
            ep, ec = self.fresh("эл", "e")
            ic = self.temp()
            self.emit("для каждого %s в %s {" % (ep, e.p),
                      "for (int64_t %s = 0; %s < %s->n; %s++) { %s %s = %s->d[%s];"
                      % (ic, ic, e.c, ic, t.elem.c, ec, e.c, ic))
            self.ind += 1
            self.print_value(Ex(ep, ec, t.elem))
            self.ind -= 1
            self.emit("}", "}")
        elif t.kind == "opt":
            self.print_value(Ex(e.p + ".есть", e.c + ".e", BOOL))
            self.emit("если (%s.есть) {" % e.p, "if (%s.e) {" % e.c)
            self.ind += 1
            self.print_value(Ex(e.p + ".значение", e.c + ".v", t.inner))
            self.ind -= 1
            self.emit("}", "}")
        else:
            self.print_value(e)

    def program(self):
        if self.f["structures"]:
            self.make_structs()
        if self.f["generics"]:
            self.generics = [Generic(i + 1, self.r) for i in range(self.r.randint(0, 2))]
        for i in range(self.r.randint(1, 7)):
            self.function(i + 1)
        ret = None
        if self.chance(0.35):
            ret = I64 if self.chance(0.6) else self.pick(INTS + [BOOL])
        main = Func("главная", "main", [], ret, False)
        main.main = True
        self.body(main, self.r.randint(8, 25))
        return self.render(main)

    # -- output

    def render(self, main):
        out_p = ["// Случайная программа для сверки с её двойником на C.",
                 "функция показать(дробное х) {",
                 "    если (х == х) {",
                 "        вывести(х);",
                 "    } иначе {",
                 '        вывести("nan");',
                 "    }",
                 "}", ""]
        if self.f["text_ops"]:
            # A NaN shown as text has the sign the compiler happened to give it; show none.
            out_p += ["функция конечное(дробное х): дробное {",
                      "    если (х == х) {",
                      "        вернуть х;",
                      "    }",
                      "    вернуть 0.0;",
                      "}", "",
                      "функция огр(текст т): текст {",
                      "    если (длина(т) > %d) {" % TEXT_LIMIT,
                      "        вернуть целое_в_текст(длина(т));",
                      "    }",
                      '    вернуть т + "";',
                      "}", ""]
        for t, (gp, _) in self.guards.items():
            lo, hi = int_range(t)
            lim_lo = "%d.0" % (lo - 1) if t.bits < 64 else ("-9223372036854774784.0" if t.signed else "-1.0")
            lim_hi = "%d.0" % (hi + 1) if t.bits < 64 else ("9223372036854774784.0" if t.signed else "18446744073709549568.0")
            out_p += ["функция %s(дробное х): %s {" % (gp, t.p),
                      "    если (х > %s и х < %s) {" % (lim_lo if lim_lo[0] != "-" else "(%s)" % lim_lo, lim_hi),
                      "        вернуть %s(х);" % t.p,
                      "    }",
                      "    вернуть %s(0);" % t.p,
                      "}", ""]
        for t in self.structs:
            out_p.append("структура %s {" % t.p)
            out_p += ["    %s %s;" % (ft.p, fp) for fp, _, ft in t.fields]
            out_p += ["}", ""]
        for t in self.lists.values():
            e = t.elem
            out_p += ["функция взять_%s(%s сп, целое номер, %s запас): %s {" % (t.suf, t.p, e.p, e.p),
                      "    если (сп.размер() > 0) {",
                      "        вернуть сп.получить((номер & 63) % сп.размер());",
                      "    }",
                      "    вернуть запас;",
                      "}", ""]
        for g in self.generics:
            out_p += g.plome()
        order = self.funcs + [main]
        if self.chance(0.5):
            order = [main] + self.funcs[::-1]
        for f in order:
            rp = "" if f.ret is None else (self.pick([": ", " -> "]) + f.ret.p)
            ps, _ = self.params_text(f.params)
            word = self.f["word_blocks"] and self.chance(0.15)
            out_p.append("функция %s(%s)%s%s" % (f.p, ps, rp, "" if word else " {"))
            out_p += f.lines_p
            out_p += ["конец" if word else "}", ""]

        out_c = ["/* C twin of a random Плома program. */",
                 "#include <stdbool.h>", "#include <stdint.h>", "#include <stdio.h>",
                 "#include <stdlib.h>", "#include <string.h>", "#include <math.h>", "", C_HELPERS]
        out_c += list(self.typedefs.values())
        for t in self.structs:
            out_c.append("typedef struct %s %s;" % (t.suf, t.suf))
        for t in self.structs:
            out_c.append("struct %s { %s };" % (t.suf, " ".join("%s %s;" % (ft.c, fc) for _, fc, ft in t.fields)))
            args = ", ".join("%s %s" % (ft.c, fc) for _, fc, ft in t.fields)
            sets = " ".join("o->%s = %s;" % (fc, fc) for _, fc, _ in t.fields)
            out_c.append("static %s* new_%s(%s) { %s* o = malloc(sizeof *o); %s return o; }"
                         % (t.suf, t.suf, args, t.suf, sets))
        for t in self.lists.values():
            out_c.append(LIST_HELPERS.replace("LT", t.suf).replace("ET", t.elem.c))
        for t, (_, gc) in self.guards.items():
            lo, hi = int_range(t)
            lim_lo = "%d.0" % (lo - 1) if t.bits < 64 else ("-9223372036854774784.0" if t.signed else "-1.0")
            lim_hi = "%d.0" % (hi + 1) if t.bits < 64 else ("9223372036854774784.0" if t.signed else "18446744073709549568.0")
            out_c.append("static %s %s(double x) { if (x > %s && x < %s) return (%s)x; return 0; }"
                         % (t.c, gc, lim_lo, lim_hi, t.c))
        for f in self.funcs:
            _, cs = self.params_text(f.params)
            out_c.append("static %s %s(%s);" % ("void" if f.ret is None else f.ret.c, f.c, cs))
        out_c.append("")
        for g in self.generics:
            for t in g.instances:
                out_c += g.c_function(t)
        for f in self.funcs + [main]:
            _, cs = self.params_text(f.params)
            if f.main:
                out_c.append("int main(void) {")
            else:
                out_c.append("static %s %s(%s) {" % ("void" if f.ret is None else f.ret.c, f.c, cs))
            out_c += f.lines_c
            out_c += ["}", ""]
        return "\n".join(out_p) + "\n", "\n".join(out_c) + "\n"


TEXT_HELPERS = r"""static double finite_f(double x) { return x == x ? x : 0.0; }
static const char* cat_s(const char* a, const char* b) {
    size_t la = strlen(a), lb = strlen(b);
    char* r = malloc(la + lb + 1);
    memcpy(r, a, la);
    memcpy(r + la, b, lb + 1);
    return r;
}
static const char* fmt_i(long long v) { char* r = malloc(32); snprintf(r, 32, "%lld", v); return r; }
static const char* fmt_u(unsigned long long v) { char* r = malloc(32); snprintf(r, 32, "%llu", v); return r; }
static const char* fmt_f(double v) { char* r = malloc(64); snprintf(r, 64, "%f", v); return r; }
static const char* lim_s(const char* t) { size_t n = strlen(t); return n > TEXT_LIMIT ? fmt_i((long long)n) : t; }
/* ASCII letters and the two-byte Cyrillic А..я, Ё, ё change case; every other byte stays. */
static const char* recase_s(const char* s, int up) {
    size_t n = strlen(s), i = 0;
    unsigned char* r = malloc(n + 1);
    while (i < n) {
        unsigned b0 = (unsigned char)s[i];
        if ((b0 == 0xD0 || b0 == 0xD1) && i + 1 < n) {
            unsigned b1 = (unsigned char)s[i + 1], c0 = b0, c1 = b1;
            if (!up && b0 == 0xD0 && b1 >= 0x90 && b1 <= 0x9F) { c1 = b1 + 32; }
            else if (!up && b0 == 0xD0 && b1 >= 0xA0 && b1 <= 0xAF) { c0 = 0xD1; c1 = b1 - 32; }
            else if (!up && b0 == 0xD0 && b1 == 0x81) { c0 = 0xD1; c1 = 0x91; }
            else if (up && b0 == 0xD0 && b1 >= 0xB0 && b1 <= 0xBF) { c1 = b1 - 32; }
            else if (up && b0 == 0xD1 && b1 >= 0x80 && b1 <= 0x8F) { c0 = 0xD0; c1 = b1 + 32; }
            else if (up && b0 == 0xD1 && b1 == 0x91) { c0 = 0xD0; c1 = 0x81; }
            r[i] = (unsigned char)c0;
            r[i + 1] = (unsigned char)c1;
            i += 2;
            continue;
        }
        if (!up && b0 >= 'A' && b0 <= 'Z') b0 += 32;
        if (up && b0 >= 'a' && b0 <= 'z') b0 -= 32;
        r[i++] = (unsigned char)b0;
    }
    r[n] = 0;
    return (const char*)r;
}
static const char* upper_s(const char* s) { return recase_s(s, 1); }
static const char* lower_s(const char* s) { return recase_s(s, 0); }"""


# A list: its size, capacity and elements; growth as Плома grows it (4, then doubling).
LIST_HELPERS = """typedef struct { int64_t n, cap; ET* d; } LT;
static LT* new_LT(void) { LT* l = malloc(sizeof *l); l->n = 0; l->cap = 0; l->d = 0; return l; }
static void add_LT(LT* l, ET v) {
    if (l->n == l->cap) {
        int64_t cap = l->cap ? l->cap * 2 : 4;
        ET* d = malloc(cap * sizeof *d);
        if (l->d) memcpy(d, l->d, l->n * sizeof *d);
        l->d = d;
        l->cap = cap;
    }
    l->d[l->n++] = v;
}
static void del_LT(LT* l, int64_t i) { memmove(l->d + i, l->d + i + 1, (l->n - i - 1) * sizeof *l->d); l->n--; }
static ET take_LT(LT* l, int64_t i, ET dflt) { return l->n > 0 ? l->d[(i & 63) % l->n] : dflt; }"""


def _c_helpers():
    out = ["static void show_f(double x) { if (x == x) printf(\"%f\\n\", x); else printf(\"nan\\n\"); }",
           TEXT_HELPERS.replace("TEXT_LIMIT", str(TEXT_LIMIT)),
           "static bool fne_f32(float a, float b) { return a < b || a > b; }",
           "static bool fne_f64(double a, double b) { return a < b || a > b; }"]
    for t in INTS[1:4] + [INTS[0]] + INTS[5:]:
        s, c, w = t.suf, t.c, t.bits
        out += [
            "static %s add_%s(%s a, %s b) { return (%s)((uint64_t)a + (uint64_t)b); }" % (c, s, c, c, c),
            "static %s sub_%s(%s a, %s b) { return (%s)((uint64_t)a - (uint64_t)b); }" % (c, s, c, c, c),
            "static %s mul_%s(%s a, %s b) { return (%s)((uint64_t)a * (uint64_t)b); }" % (c, s, c, c, c),
            "static %s neg_%s(%s a) { return (%s)(0 - (uint64_t)a); }" % (c, s, c, c),
            "static %s shl_%s(%s a, %s b) { return (%s)((uint64_t)a << (b & %d)); }" % (c, s, c, c, c, w - 1),
            "static %s shr_%s(%s a, %s b) { return (%s)(a >> (b & %d)); }" % (c, s, c, c, c, w - 1),
        ]
        if t.signed:
            out += [
                "static %s div_%s(%s a, %s b) { return b == -1 ? neg_%s(a) : (%s)(a / b); }" % (c, s, c, c, s, c),
                "static %s rem_%s(%s a, %s b) { return b == -1 ? 0 : (%s)(a %% b); }" % (c, s, c, c, c),
            ]
        else:
            out += [
                "static %s div_%s(%s a, %s b) { return (%s)(a / b); }" % (c, s, c, c, c),
                "static %s rem_%s(%s a, %s b) { return (%s)(a %% b); }" % (c, s, c, c, c),
            ]
    return "\n".join(out) + "\n"


C_HELPERS = _c_helpers()


def generate(seed, features=None):
    feats = dict(FEATURES)
    feats.update(features or {})
    return Gen(seed, feats).program()


def parse_features(on, off):
    feats = {}
    for name in filter(None, (on or "").split(",")):
        if name not in FEATURES:
            raise SystemExit("unknown feature: " + name)
        feats[name] = True
    for name in filter(None, (off or "").split(",")):
        if name not in FEATURES:
            raise SystemExit("unknown feature: " + name)
        feats[name] = False
    return feats


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("seed", type=int)
    ap.add_argument("folder", nargs="?", default=".")
    ap.add_argument("--features", help="comma-separated features to switch on")
    ap.add_argument("--without", help="comma-separated features to switch off")
    args = ap.parse_args()
    p, c = generate(args.seed, parse_features(args.features, args.without))
    os.makedirs(args.folder, exist_ok=True)
    with open(os.path.join(args.folder, "программа.код"), "w", encoding="utf-8") as f:
        f.write(p)
    with open(os.path.join(args.folder, "программа.c"), "w", encoding="utf-8") as f:
        f.write(c)


if __name__ == "__main__":
    main()
