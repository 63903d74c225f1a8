#!/usr/bin/env python3
"""Random valid Плома programs that stress ownership, built and run under valgrind memcheck.

For a seed, generate() writes a program of structures (text, number, strong and weak fields, and
methods that replace the receiver's fields while using values read from them), functions returning
texts, structures and results (failing on some inputs), lists and dictionaries of texts, structures
and results, nested blocks with early exits (вернуть, прервать, продолжить, '?') taken while locals
of every kind are alive, and a главная whose loop calls every function many times with changing
inputs, so each path runs again and again. Nothing is compared with another program: the program
must build, run to its end with exit code 0, and leave memcheck silent (no error, no definite
leak). Every loop is bounded by a counter, texts that grow are cut back where they are stored, list
reads stand under a size test, a weak field is used only under `.жива()`, and the value of a result
only where it succeeded, so every program is valid and ends.

Constructs that meet faults known to be open are generated only when their switch in FEATURES is on
(--features); each switch is named for the fault that keeps it off.

Usage: ownership.py --bin BUILD/bin [--seeds FIRST-LAST] [--jobs N] [--keep FOLDER] [--features a,b]
       ownership.py --write SEED FOLDER [--features a,b]   (writes FOLDER/программа.код)
Exit code 0 when no seed has a finding, 1 otherwise.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run as differential  # noqa: E402
from time_limits import VALGRIND_SECONDS  # noqa: E402

# On: what must hold. Off: constructs that stop the program on the run-time error path by design
# (a dead weak field's object used, a failed structure value read), which this test counts as findings.
FEATURES = {
    "dead_weak": False,            # a weak field's object used without asking .жива() first
    "failed_value": False,         # р.значение of a result that failed (text read as "", structures stop)
    "value_handover": True,        # р.значение of a text kept by a variable, field or container
    "text_result_containers": True,  # lists and dictionaries of результат из текст
    "text_arg_from_field": True,   # a text argument read from a field or element the callee changes
    "failed_message_stored": True,  # failed results with built messages kept in containers
}

TIMEOUT = VALGRIND_SECONDS
VALGRIND = ["--tool=memcheck", "--error-exitcode=99", "--leak-check=full",
            "--errors-for-leak-kinds=definite", "--show-leak-kinds=definite", "-q"]
BATCH = 10
# Bodies of functions one call may run (calls in loops multiply), and in all of главная: keeps the
# time under valgrind small. A list walked by для каждого counts as this many passes.
FUNCTION_BUDGET, MAIN_BUDGET, FOREACH_GUESS = 60, 3000, 10

INT, TEXT, RTEXT = ("int",), ("text",), ("rtext",)


def S(i):
    return ("struct", i)


def RS(i):
    return ("rstruct", i)


def LIST(e):
    return ("list", e)


def DICT(k, v):
    return ("dict", k, v)


class Var:
    def __init__(self, name, ty, assignable=True):
        self.name, self.ty, self.assignable = name, ty, assignable
        self.ok = None        # results: "ok" inside `если (р.успешно)`, "fail" in its иначе
        self.size = 0         # lists and dictionaries: elements known to be there
        self.busy = False     # containers walked by для каждого, or given away: not changed


class Func:
    def __init__(self, name, params, ret, fresh_message):
        self.name, self.params, self.ret, self.fresh_message = name, params, ret, fresh_message
        self.cost = 1         # bodies run by one call, at most: calls in loops multiply


class Gen:
    def __init__(self, seed, features):
        self.r = random.Random(seed)
        self.f = features
        self.structs = []
        self.funcs = []
        self.lines = []
        self.counter = 0

    # -----------------------------------------------------------------------------------------
    # Types

    def p(self, t):
        k = t[0]
        if k == "int":
            return "целое"
        if k == "text":
            return "текст"
        if k == "struct":
            return self.structs[t[1]]["name"]
        if k == "rtext":
            return "результат из текст"
        if k == "rstruct":
            return "результат из " + self.structs[t[1]]["name"]
        if k == "list":
            return "Список из " + self.p(t[1])
        return "Словарь из %s и %s" % (self.p(t[1]), self.p(t[2]))

    def fields(self, i, kind):
        return [f for f in self.structs[i]["fields"] if f[0] == kind]

    def make_structs(self):
        n = self.r.randint(2, 4)
        for i in range(n):
            fields = [("text", "имя%d" % i, TEXT), ("int", "число%d" % i, INT)]
            if self.r.random() < 0.5:
                fields.append(("text", "метка%d" % i, TEXT))
            if i > 0:
                for k in range(self.r.randint(1, 2)):
                    fields.append(("strong", "связь%d_%d" % (i, k), S(self.r.randrange(i))))
                if self.r.random() < 0.8:
                    fields.append(("weak", "тень%d" % i, S(self.r.randrange(i))))
            self.r.shuffle(fields)
            self.structs.append({"name": "Узел%d" % i, "fields": fields})

    # -----------------------------------------------------------------------------------------
    # Names and scopes

    def fresh(self, stem="п"):
        self.counter += 1
        return "%s%d" % (stem, self.counter)

    def visible(self, pred=lambda v: True):
        return [v for sc in self.scopes for v in sc if pred(v)]

    def vars_of(self, ty, assignable=False):
        return [v for v in self.visible() if v.ty == ty and (v.assignable or not assignable)]

    def chance(self, p):
        return self.r.random() < p

    # -----------------------------------------------------------------------------------------
    # Expressions

    def lit(self):
        return '"%s"' % self.r.choice(["", "а", "бв", "слово", "ёж", "длинное слово", "x"])

    def int_expr(self, d=0):
        c = self.r.randrange(8)
        if c == 0 or d > 2:
            return str(self.r.randint(0, 9))
        if c == 1:
            return "к"
        if c == 2:
            vs = self.vars_of(INT)
            if vs:
                return self.r.choice(vs).name
        if c == 3:
            return "длина(%s)" % self.text_expr(d + 1)
        if c == 4:
            i = self.r.randrange(len(self.structs))
            return "%s.число%d" % (self.struct_expr(i, d + 1, place=True), i)
        if c == 5:
            cs = [v for v in self.visible() if v.ty[0] in ("list", "dict") and not v.gone]
            if cs:
                return "%s.размер()" % self.r.choice(cs).name
        if c == 6:
            return "(к + %d) %% %d" % (self.r.randint(0, 5), self.r.randint(2, 7))
        return "к %% %d" % self.r.randint(2, 5)

    def text_expr(self, d=0, arg=False, kept=False):
        """A text; `arg`: an argument of a program's function or method, which may change the
        fields it was read from; `kept`: stored by a variable, field or container."""
        c = self.r.randrange(13)
        if d > 2 or self.chance(0.2):
            c = self.r.choice([0, 1, 1])
        if arg and c == 2 and not self.f["text_arg_from_field"]:
            c = 3
        if kept and c == 8 and not self.f["value_handover"]:
            c = 3
        if c == 0:
            return self.lit()
        if c == 1:
            vs = self.vars_of(TEXT)
            if vs:
                return self.r.choice(vs).name
            return self.lit()
        if c == 2:
            i = self.r.randrange(len(self.structs))
            return "%s.%s" % (self.struct_expr(i, d + 1, place=True), self.r.choice(self.fields(i, "text"))[1])
        if c == 3:
            return "%s + %s" % (self.text_expr(d + 1), self.text_expr(d + 1))
        if c == 4:
            return '"${%s}:${%s}"' % (self.plain_part(TEXT), self.plain_part(INT))
        if c == 5:
            return "целое_в_текст(%s)" % self.int_expr(d + 1)
        if c == 6:
            i = self.r.randrange(len(self.structs))
            return "%s.описание()" % self.struct_expr(i, d + 1, place=True)
        if c == 7:
            fs = [f for f in self.callable() if f.ret == TEXT]
            if fs:
                return self.call(self.r.choice(fs), d + 1)
        if c == 8:
            vs = [v for v in self.visible() if v.ty == RTEXT and (v.ok == "ok" or self.f["failed_value"])]
            if vs:
                return self.r.choice(vs).name + ".значение"
        if c == 9:
            vs = [v for v in self.visible() if v.ty in (RTEXT,) or v.ty[0] == "rstruct"]
            vs = [v for v in vs if v.ok == "fail"]
            if vs:
                return self.r.choice(vs).name + ".сообщение"
        if c == 10:
            vs = [v for v in self.visible() if v.ty == LIST(TEXT) and v.size > 0 and not v.gone]
            if vs:
                v = self.r.choice(vs)
                return "%s.получить(%d)" % (v.name, self.r.randrange(v.size))
        if c == 11:
            vs = [v for v in self.visible() if v.ty[0] == "dict" and TEXT in v.ty[1:] and v.size > 0
                  and not v.gone]
            if vs:
                v = self.r.choice(vs)
                which = "ключ_по_индексу" if v.ty[1] == TEXT else "значение_по_индексу"
                return "%s.%s(%d)" % (v.name, which, self.r.randrange(v.size))
        if c == 12 and self.f["dead_weak"]:
            i = self.r.randrange(len(self.structs))
            ws = self.fields(i, "weak")
            if ws:
                j = ws[0][2][1]
                return "%s.%s.имя%d" % (self.struct_expr(i, d + 1, place=True), ws[0][1], j)
        return self.lit()

    def plain_part(self, ty):
        """A part of an interpolation: no text literal may stand inside one."""
        vs = self.vars_of(ty)
        if ty == TEXT:
            vs = [v.name for v in vs] + ["%s.имя%d" % (v.name, v.ty[1]) for v in self.visible()
                                         if v.ty[0] == "struct"]
        else:
            vs = ["к"] + [v.name for v in vs]
        return self.r.choice(vs) if vs else "к"

    def struct_expr(self, i, d=0, place=False):
        """An expression giving an object of structure i. `place`: it is read from, so a temporary
        is as good as a variable."""
        c = self.r.randrange(9)
        if d > 2:
            c = self.r.choice([0, 0, 1])
        if c == 0 or self.chance(0.3):
            vs = self.vars_of(S(i))
            if vs:
                return self.r.choice(vs).name
        if c == 2:
            # a strong field of another object that holds an i
            hs = [(j, f) for j in range(len(self.structs)) for f in self.fields(j, "strong") if f[2] == S(i)]
            if hs:
                j, f = self.r.choice(hs)
                return "%s.%s" % (self.struct_expr(j, d + 1, place=True), f[1])
        if c == 3:
            fs = [f for f in self.callable() if f.ret == S(i)]
            if fs:
                return self.call(self.r.choice(fs), d + 1)
        if c == 4:
            hs = [j for j in range(len(self.structs)) if self.fields(j, "strong")
                  and self.fields(j, "strong")[0][2] == S(i)]
            if hs:
                return "%s.первая_связь()" % self.struct_expr(self.r.choice(hs), d + 1, place=True)
        if c == 5:
            vs = [v for v in self.visible() if v.ty == LIST(S(i)) and v.size > 0 and not v.gone]
            if vs:
                v = self.r.choice(vs)
                return "%s.получить(%d)" % (v.name, self.r.randrange(v.size))
        if c == 6:
            vs = [v for v in self.visible() if v.ty == RS(i) and (v.ok == "ok" or self.f["failed_value"])]
            if vs:
                return self.r.choice(vs).name + ".значение"
        if c == 7:
            vs = [v for v in self.visible() if v.ty == DICT(INT, S(i)) and v.size > 0 and not v.gone]
            if vs:
                v = self.r.choice(vs)
                return "%s.значение_по_индексу(%d)" % (v.name, self.r.randrange(v.size))
        if c == 8 and self.f["dead_weak"]:
            hs = [(j, f) for j in range(len(self.structs)) for f in self.fields(j, "weak") if f[2] == S(i)]
            if hs:
                j, f = self.r.choice(hs)
                return "%s.%s" % (self.struct_expr(j, d + 1, place=True), f[1])
        return self.construct(i, d + 1)

    def construct(self, i, d=0):
        if d > 3:
            return "%s(%s)" % (self.structs[i]["name"], self.ctor_args_plain(i))
        args = []
        for kind, _, ty in self.structs[i]["fields"]:
            if kind == "text":
                args.append(self.text_expr(d + 1, kept=True))
            elif kind == "int":
                args.append(self.int_expr(d + 1))
            else:
                args.append(self.struct_expr(ty[1], d + 1))
        return "%s(%s)" % (self.structs[i]["name"], ", ".join(args))

    def value_expr(self, ty, d=0, kept=False):
        k = ty[0]
        if k == "int":
            return self.int_expr(d)
        if k == "text":
            return self.text_expr(d, kept=kept)
        if k == "struct":
            return self.struct_expr(ty[1], d)
        fs = [f for f in self.callable() if f.ret == ty]
        if k == "rtext" and (not fs or self.chance(0.3)):
            return "подстрока(%s, %s, %s)" % (self.text_expr(d + 1), self.int_expr(d + 1), self.int_expr(d + 1))
        if fs:
            return self.call(self.r.choice(fs), d + 1)
        return None

    def result_expr(self, ty, d=0, stored=False):
        """A result of type ty; `stored`: kept by a container, so it may fail only where failed
        messages kept there are freed."""
        fs = [f for f in self.callable() if f.ret == ty]
        if stored and (not self.f["failed_message_stored"] or not fs or self.chance(0.3)):
            return "успех(%s)" % (self.text_expr(d + 1) if ty == RTEXT else self.struct_expr(ty[1], d + 1))
        if ty == RTEXT and (not fs or self.chance(0.3)):
            return "подстрока(%s, %s, %s)" % (self.text_expr(d + 1), self.int_expr(d + 1), self.int_expr(d + 1))
        if fs:
            return self.call(self.r.choice(fs), d + 1)
        return None

    def callable(self):
        lists = any(v.ty == LIST(TEXT) and not v.gone for v in self.visible())
        return [f for f in self.funcs[:self.callable_below] if (lists or LIST(TEXT) not in f.params)
                and self.fn.cost + f.cost * self.mult <= self.budget]

    def call(self, f, d=0):
        self.fn.cost += f.cost * self.mult
        args = ["к" if self.chance(0.5) else self.int_expr(d + 1)]
        for ty in f.params[1:]:
            if ty[0] == "list":
                args.append(self.r.choice([v for v in self.visible() if v.ty == ty and not v.gone]).name)
            elif ty == TEXT:
                args.append(self.text_expr(d + 1, arg=True))
            else:
                args.append(self.value_expr(ty, d + 1))
        return "%s(%s)" % (f.name, ", ".join(args))

    def cond(self):
        c = self.r.randrange(4)
        if c == 0:
            return "%s == %s" % (self.text_expr(1), self.text_expr(1))
        if c == 1:
            return "длина(%s) > %d" % (self.text_expr(1), self.r.randint(0, 6))
        return "(к + %d) %% %d == 0" % (self.r.randint(0, 5), self.r.randint(2, 4))

    # -----------------------------------------------------------------------------------------
    # Statements

    def emit(self, ind, text):
        self.lines.append("    " * ind + text)

    def block(self, ind, n, setup=None):
        self.scopes.append([])
        if setup:
            setup()
        for _ in range(n):
            self.stmt(ind)
        self.scopes.pop()

    def cut(self, ind, place):
        """Keeps a text that a loop may grow short."""
        self.emit(ind, "если (длина(%s) > 24) { %s = \"с\"; }" % (place, place))

    def stmt(self, ind):
        self.depth += 1
        try:
            self._stmt(ind)
        finally:
            self.depth -= 1

    def _stmt(self, ind):
        deep = self.depth > 3
        choices = ["decl", "decl", "assign", "field", "method", "count", "count", "list", "dict",
                   "call", "print"]
        if not deep:
            choices += ["if", "if", "result", "result", "weak", "loop", "foreach"]
        if self.loops:
            choices += ["exit", "exit"]
        choices += ["return"]
        if self.fn.allow_q:
            choices += ["q", "q"]
        getattr(self, "s_" + self.r.choice(choices))(ind)

    def s_decl(self, ind):
        kinds = [INT, TEXT, TEXT] + [S(i) for i in range(len(self.structs))]
        kinds += [RTEXT] + [RS(i) for i in range(len(self.structs))
                           if any(f.ret == RS(i) for f in self.callable())]
        ty = self.r.choice(kinds)
        if ty[0] in ("rtext", "rstruct"):
            value = self.result_expr(ty)
        else:
            value = self.value_expr(ty, kept=True)
        if value is None:
            return self.s_count(ind)
        name = self.fresh()
        if ty[0] in ("rtext", "rstruct") and self.chance(0.5):
            self.emit(ind, "%s = %s;" % (name, value))
        else:
            self.emit(ind, "%s %s = %s;" % (self.p(ty), name, value))
        if ty == TEXT:
            self.cut(ind, name)
        self.scopes[-1].append(Var(name, ty))

    def s_assign(self, ind):
        vs = [v for v in self.visible() if v.assignable and v.ty[0] in ("int", "text", "struct", "rtext", "rstruct")
              and v.ok is None]
        if not vs:
            return self.s_decl(ind)
        v = self.r.choice(vs)
        if v.ty[0] in ("rtext", "rstruct"):
            if self.chance(0.2):
                others = [o for o in self.vars_of(v.ty) if o is not v and o.ok is None]
                value = self.r.choice(others).name if others else self.result_expr(v.ty)
            else:
                value = self.result_expr(v.ty)
        else:
            value = self.value_expr(v.ty, kept=True)
        if value is None:
            return self.s_count(ind)
        self.emit(ind, "%s = %s;" % (v.name, value))
        if v.ty == TEXT:
            self.cut(ind, v.name)

    def s_field(self, ind):
        vs = [v for v in self.visible() if v.ty[0] == "struct"]
        if not vs:
            return self.s_decl(ind)
        v = self.r.choice(vs)
        kind, name, ty = self.r.choice(self.structs[v.ty[1]]["fields"])
        place = "%s.%s" % (v.name, name)
        if kind == "text":
            self.emit(ind, "%s = %s;" % (place, place if self.chance(0.1) else self.text_expr(kept=True)))
            self.cut(ind, place)
        elif kind == "int":
            self.emit(ind, "%s = %s;" % (place, self.int_expr()))
        else:
            self.emit(ind, "%s = %s;" % (place, place if self.chance(0.1) else self.struct_expr(ty[1])))

    def s_method(self, ind):
        vs = [v for v in self.visible() if v.ty[0] == "struct" and v.ty[1] > 0]
        if not vs:
            return self.s_count(ind)
        v = self.r.choice(vs)
        i = v.ty[1]
        strong = self.fields(i, "strong")[0]
        tf = self.r.choice(self.fields(i, "text"))[1]
        if self.f["text_arg_from_field"] and self.chance(0.5):
            text = "%s.%s" % (v.name, tf)
        else:
            text = self.text_expr(arg=True)
        obj = "%s.%s" % (v.name, strong[1]) if self.chance(0.5) else self.struct_expr(strong[2][1])
        self.emit(ind, "%s.заменить(%s, %s);" % (v.name, text, obj))

    def s_count(self, ind):
        if self.chance(0.5):
            self.emit(ind, "счёт = счёт + длина(%s);" % self.text_expr())
        else:
            self.emit(ind, "счёт = счёт + %s;" % self.int_expr())

    def s_print(self, ind):
        if self.chance(0.3):
            self.emit(ind, "вывести(%s);" % self.text_expr())
        else:
            self.s_count(ind)

    def s_call(self, ind):
        fs = self.callable()
        if not fs:
            return self.s_count(ind)
        f = self.r.choice(fs)
        c = self.call(f)
        if f.ret is None:
            self.emit(ind, "%s;" % c)
        elif f.ret == TEXT and self.chance(0.5):
            self.emit(ind, "счёт = счёт + длина(%s);" % c)
        elif f.ret[0] == "struct" and self.chance(0.5):
            self.emit(ind, "счёт = счёт + %s.число%d;" % (c, f.ret[1]))
        elif f.ret == INT:
            self.emit(ind, "счёт = счёт + %s;" % c)
        elif f.ret[0] in ("rtext", "rstruct") and self.chance(0.5):
            self.emit(ind, "если (%s.успешно) { счёт = счёт + 1; }" % c)
        else:
            self.emit(ind, "%s;" % c)

    def s_if(self, ind):
        self.emit(ind, "если (%s) {" % self.cond())
        self.block(ind + 1, self.r.randint(1, 3))
        if self.chance(0.5):
            self.emit(ind, "} иначе {")
            self.block(ind + 1, self.r.randint(1, 3))
        self.emit(ind, "}")

    def s_result(self, ind):
        vs = [v for v in self.visible() if v.ty[0] in ("rtext", "rstruct") and v.ok is None]
        if not vs:
            return self.s_decl(ind)
        v = self.r.choice(vs)
        was = v.assignable
        v.assignable = False
        self.emit(ind, "если (%s.успешно) {" % v.name)
        v.ok = "ok"
        self.block(ind + 1, self.r.randint(1, 3), lambda: self.use_value(ind + 1, v))
        self.emit(ind, "} иначе {")
        v.ok = "fail"
        self.block(ind + 1, self.r.randint(1, 2), lambda: self.use_message(ind + 1, v))
        self.emit(ind, "}")
        v.ok = None
        v.assignable = was

    def use_value(self, ind, v):
        """The value of a result that succeeded: read, handed on, kept."""
        c = self.r.randrange(6)
        val = v.name + ".значение"
        if v.ty == RTEXT:
            if c == 0:
                self.emit(ind, "счёт = счёт + длина(%s);" % val)
            elif c == 1:
                cs = [c for c in self.visible() if c.ty == LIST(TEXT) and not c.busy and not c.gone]
                if cs and self.f["value_handover"]:
                    self.add(ind, self.r.choice(cs).name, val)
                else:
                    self.emit(ind, "текст %s = %s + \"\";" % (self.fresh(), val))
            elif c == 2 and self.f["value_handover"]:
                name = self.fresh()
                self.emit(ind, "текст %s = %s;" % (name, val))
                self.scopes[-1].append(Var(name, TEXT))
            elif c == 3:
                self.hand_to_call(ind, TEXT, val)
        else:
            i = v.ty[1]
            if c == 0:
                name = self.fresh()
                self.emit(ind, "%s %s = %s;" % (self.structs[i]["name"], name, val))
                self.scopes[-1].append(Var(name, S(i)))
            elif c == 1:
                self.emit(ind, "счёт = счёт + длина(%s.имя%d);" % (val, i))
            elif c == 2:
                cs = [c for c in self.visible() if c.ty == LIST(S(i)) and not c.busy and not c.gone]
                if cs:
                    self.add(ind, self.r.choice(cs).name, val)
            elif c == 3:
                self.hand_to_call(ind, S(i), val)

    def hand_to_call(self, ind, ty, val):
        """A call that gets val for a parameter of type ty."""
        fs = [f for f in self.callable() if ty in f.params[1:]]
        if not fs:
            return
        f = self.r.choice(fs)
        args = ["к"]
        for t in f.params[1:]:
            if t == ty and val:
                args.append(val)
                val = None
            elif t[0] == "list":
                args.append(self.r.choice([v for v in self.visible() if v.ty == t and not v.gone]).name)
            elif t == TEXT:
                args.append(self.text_expr(arg=True))
            else:
                args.append(self.value_expr(t))
        self.emit(ind, "%s(%s);" % (f.name, ", ".join(args)))

    def use_message(self, ind, v):
        if self.f["failed_value"] and self.chance(0.5):
            if v.ty == RTEXT:
                self.emit(ind, "счёт = счёт + длина(%s.значение);" % v.name)
            else:
                self.emit(ind, "счёт = счёт + %s.значение.число%d;" % (v.name, v.ty[1]))
        self.emit(ind, "счёт = счёт + длина(%s.сообщение);" % v.name)

    def s_weak(self, ind):
        vs = [(v, f) for v in self.visible() if v.ty[0] == "struct" for f in self.fields(v.ty[1], "weak")]
        if not vs:
            return self.s_field(ind)
        v, f = self.r.choice(vs)
        j = f[2][1]
        name = self.fresh("крепкий")
        self.emit(ind, "если (%s.%s.жива()) {" % (v.name, f[1]))
        self.emit(ind + 1, "счёт = счёт + длина(%s.%s.имя%d);" % (v.name, f[1], j))
        self.emit(ind + 1, "%s %s = %s.%s;" % (self.structs[j]["name"], name, v.name, f[1]))
        self.block(ind + 1, self.r.randint(0, 2), lambda: self.scopes[-1].append(Var(name, S(j))))
        self.emit(ind, "}")

    def s_loop(self, ind):
        c = self.fresh("ц")
        self.emit(ind, "целое %s = 0;" % c)
        n = self.r.randint(1, 4)
        self.emit(ind, "пока (%s < %d) {" % (c, n))
        self.emit(ind + 1, "%s = %s + 1;" % (c, c))
        self.loops.append(c)
        self.mult *= n
        self.block(ind + 1, self.r.randint(1, 4))
        self.mult //= n
        self.loops.pop()
        self.emit(ind, "}")

    def s_foreach(self, ind):
        cs = [c for c in self.visible() if c.ty[0] == "list" and not c.gone and not c.busy]
        if not cs:
            return self.s_loop(ind)
        c = self.r.choice(cs)
        name = self.fresh("э")
        c.busy = True
        self.emit(ind, "для каждого %s в %s {" % (name, c.name))
        self.loops.append(name)
        self.mult *= FOREACH_GUESS
        elem = c.ty[1]
        self.block(ind + 1, self.r.randint(1, 3),
                   lambda: self.scopes[-1].append(Var(name, elem, assignable=elem[0] != "rstruct"
                                                      and elem[0] != "rtext")))
        self.mult //= FOREACH_GUESS
        self.loops.pop()
        c.busy = False
        self.emit(ind, "}")

    def s_exit(self, ind):
        word = self.r.choice(["прервать", "продолжить"])
        self.emit(ind, "если (%s) {" % self.cond())
        if self.chance(0.5):
            self.block(ind + 1, 1)
        self.emit(ind + 1, word + ";")
        self.emit(ind, "}")

    def s_return(self, ind):
        if self.fn.name == "главная" or (self.depth <= 1 and not self.loops):
            return self.s_count(ind)
        self.emit(ind, "если (%s) {" % self.cond())
        self.scopes.append([])
        if self.chance(0.4):
            self.stmt(ind + 1)
        self.ret(ind + 1)
        self.scopes.pop()
        self.emit(ind, "}")

    def s_q(self, ind):
        ty = self.r.choice([RTEXT] + [RS(i) for i in range(len(self.structs))])
        value = self.result_expr(ty)
        if value is None:
            return self.s_count(ind)
        if ty == RTEXT:
            form = self.r.randrange(3)
            if form == 0:
                name = self.fresh()
                self.emit(ind, "текст %s = %s?;" % (name, value))
                self.scopes[-1].append(Var(name, TEXT))
            elif form == 1:
                self.emit(ind, "счёт = счёт + длина(%s?);" % value)
            else:
                self.emit(ind, "%s?;" % value)
        else:
            i = ty[1]
            form = self.r.randrange(3)
            if form == 0:
                name = self.fresh()
                self.emit(ind, "%s %s = %s?;" % (self.structs[i]["name"], name, value))
                self.scopes[-1].append(Var(name, S(i)))
            elif form == 1:
                self.emit(ind, "счёт = счёт + %s?.число%d;" % (value, i))
            else:
                self.emit(ind, "%s?;" % value)

    # containers ------------------------------------------------------------------------------

    def container_types(self):
        n = len(self.structs)
        ts = [LIST(TEXT), LIST(S(self.r.randrange(n))), DICT(TEXT, TEXT), DICT(INT, S(self.r.randrange(n))),
              DICT(TEXT, INT)]
        ts += [LIST(RS(self.r.randrange(n))), DICT(INT, RS(self.r.randrange(n)))]
        if self.f["text_result_containers"]:
            ts += [LIST(RTEXT), DICT(INT, RTEXT)]
        return ts

    def declare_containers(self, ind, first=None):
        for n in range(self.r.randint(1, 3)):
            ty = first if first and n == 0 else self.r.choice(self.container_types())
            name = self.fresh("конт")
            self.emit(ind, "%s %s = %s();" % (self.p(ty), name, self.p(ty)))
            v = Var(name, ty, assignable=False)
            v.gone = False
            self.scopes[-1].append(v)
            for _ in range(self.r.randint(0, 2)):
                self.fill(ind, v, counted=True)

    def fill(self, ind, v, counted=False):
        """Puts an element into container v; `counted`: the statement runs whenever the following ones
        do, so later reads may count on the element."""
        t = v.ty
        if t[0] == "list":
            e = t[1]
            if e[0] in ("rtext", "rstruct"):
                value = self.result_expr(e, stored=True)
                if value is None:
                    return
            else:
                value = self.value_expr(e, kept=True)
            self.add(ind, v.name, value, counted)
            v.size += counted
        else:
            key = str(self.r.randint(0, 3)) if t[1] == INT else '"к%d"' % self.r.randint(0, 3)
            if t[2][0] in ("rtext", "rstruct"):
                value = self.result_expr(t[2], stored=True)
            else:
                value = self.value_expr(t[2], kept=True)
            self.emit(ind, "%s.положить(%s, %s);" % (v.name, key, value))
            if counted:
                v.size = max(v.size, 1)

    def add(self, ind, name, value, counted=False):
        """An append; one that may run in a loop is bounded, or walks that add to each other's
        lists would grow them without end."""
        if counted:
            self.emit(ind, "%s.добавить(%s);" % (name, value))
        else:
            self.emit(ind, "если (%s.размер() < 8) { %s.добавить(%s); }" % (name, name, value))

    def s_list(self, ind):
        cs = [c for c in self.visible() if c.ty[0] == "list" and not c.busy and not c.gone]
        if not cs:
            return self.s_count(ind)
        c = self.r.choice(cs)
        op = self.r.randrange(5)
        if op <= 1:
            self.fill(ind, c)
        elif op == 2:
            # Removals leave at least the elements known to be there: reads that count on them may
            # come earlier in a loop.
            self.emit(ind, "если (%s.размер() > %d) { %s.удалить(%d); }"
                      % (c.name, max(2, c.size), c.name, self.r.randint(0, 1)))
        elif op == 3 and c.ty[1][0] in ("rtext", "rstruct"):
            e = "%s.получить(0)" % c.name
            self.emit(ind, "если (%s.размер() > 0) {" % c.name)
            self.emit(ind + 1, "если (%s.успешно) {" % e)
            if c.ty[1] == RTEXT:
                self.emit(ind + 2, "счёт = счёт + длина(%s.значение);" % e)
            else:
                self.emit(ind + 2, "счёт = счёт + %s.значение.число%d;" % (e, c.ty[1][1]))
            self.emit(ind + 1, "} иначе {")
            self.emit(ind + 2, "счёт = счёт + длина(%s.сообщение);" % e)
            self.emit(ind + 1, "}")
            self.emit(ind, "}")
        else:
            # Reads under a size test: the element is handed to a variable and used after the list
            # lost it.
            e = c.ty[1]
            if e[0] in ("rtext", "rstruct"):
                return self.s_count(ind)
            self.emit(ind, "если (%s.размер() > %d) {" % (c.name, max(1, c.size)))
            name = self.fresh()
            self.emit(ind + 1, "%s %s = %s.получить(1);" % (self.p(e), name, c.name))
            if self.chance(0.5):
                self.emit(ind + 1, "%s.удалить(1);" % c.name)
            if e == TEXT:
                self.emit(ind + 1, "счёт = счёт + длина(%s);" % name)
            else:
                self.emit(ind + 1, "счёт = счёт + длина(%s.имя%d);" % (name, e[1]))
            self.emit(ind, "}")

    def s_dict(self, ind):
        cs = [c for c in self.visible() if c.ty[0] == "dict" and not c.gone]
        if not cs:
            return self.s_list(ind)
        c = self.r.choice(cs)
        if self.chance(0.5):
            return self.fill(ind, c)
        key = str(self.r.randint(0, 3)) if c.ty[1] == INT else '"к%d"' % self.r.randint(0, 3)
        name = self.fresh("найдено")
        self.emit(ind, "%s = %s.получить(%s);" % (name, c.name, key))
        self.emit(ind, "если (%s.успешно) {" % name)
        v = c.ty[2]
        if v == TEXT:
            self.emit(ind + 1, "счёт = счёт + длина(%s.значение);" % name)
        elif v == INT:
            self.emit(ind + 1, "счёт = счёт + %s.значение;" % name)
        elif v[0] == "struct":
            self.emit(ind + 1, "счёт = счёт + длина(%s.значение.имя%d);" % (name, v[1]))
        else:
            self.emit(ind + 1, "счёт = счёт + 1;")
        self.emit(ind, "} иначе {")
        self.emit(ind + 1, "счёт = счёт + длина(%s.сообщение);" % name)
        self.emit(ind, "}")

    def free_containers(self, ind):
        for v in self.visible():
            if v.ty[0] in ("list", "dict") and not v.param:
                self.emit(ind, "%s.освободить();" % v.name)

    # functions -------------------------------------------------------------------------------

    def ret(self, ind):
        """A return of the current function's type; containers are freed first, so the value
        reads none."""
        saved = [(v, v.gone) for v in self.visible() if v.ty[0] in ("list", "dict")]
        for v, _ in saved:
            v.gone = True
        t = self.fn.ret
        if t is None:
            value = None
        elif t[0] in ("rtext", "rstruct"):
            c = self.r.randrange(4)
            if c == 0:
                msg = ('"нет " + %s' % self.text_expr(1)) if self.fn.fresh_message else '"нет"'
                value = "ошибка(%s)" % msg
            elif c == 1:
                value = "успех(%s)" % (self.text_expr() if t == RTEXT else self.struct_expr(t[1]))
            else:
                vs = [v for v in self.vars_of(t) if v.ok is None]
                if vs and c == 2:
                    value = self.r.choice(vs).name
                else:
                    fs = [f for f in self.callable() if f.ret == t]
                    value = self.call(self.r.choice(fs)) if fs else "успех(%s)" % (
                        self.text_expr() if t == RTEXT else self.struct_expr(t[1]))
        else:
            value = self.value_expr(t)
        for v, g in saved:
            v.gone = g
        self.free_containers(ind)
        self.emit(ind, "вернуть %s;" % value if value is not None else "вернуть;")

    def function(self, f):
        self.fn = f
        self.loops = []
        self.depth = 0
        self.mult, self.budget = 1, FUNCTION_BUDGET
        params = [Var("к", INT, assignable=False)]
        for n, ty in enumerate(f.params[1:]):
            v = Var("арг%d" % n, ty, assignable=ty[0] in ("text", "int"))
            if ty[0] in ("list", "dict"):
                v.busy = True
            params.append(v)
        for v in params:
            v.param = True
            v.gone = False
        self.scopes = [params, []]
        sig = ", ".join("%s %s" % (self.p(v.ty), v.name) for v in params)
        ret = ": %s" % self.p(f.ret) if f.ret else ""
        self.emit(0, "функция %s(%s)%s {" % (f.name, sig, ret))
        self.emit(1, "целое счёт = 0;")
        f.allow_q = f.ret is not None and f.ret[0] in ("rtext", "rstruct") and self.chance(0.7)
        if not f.allow_q and self.chance(0.6):
            self.declare_containers(1)
        for _ in range(self.r.randint(3, 8)):
            self.stmt(1)
        if f.ret is None:
            self.emit(1, "вывести(счёт);") if self.chance(0.1) else None
            self.free_containers(1)
        else:
            self.depth = 1
            self.ret(1)
        self.emit(0, "}")
        self.emit(0, "")

    def struct_text(self, i):
        s = self.structs[i]
        self.emit(0, "структура %s {" % s["name"])
        for kind, name, ty in s["fields"]:
            self.emit(1, "%s%s %s;" % ("слабая " if kind == "weak" else "", self.p(ty), name))
        texts = [f[1] for f in s["fields"] if f[0] == "text"]
        self.emit(1, "функция описание(): текст { вернуть это.%s + \"/\" + целое_в_текст(это.число%d); }"
                  % (texts[0], i))
        strong = self.fields(i, "strong")
        if strong:
            f = strong[0]
            self.emit(1, "функция первая_связь(): %s { вернуть это.%s; }" % (self.p(f[2]), f[1]))
            # Replaces the fields its arguments may have been read from, then reads the arguments.
            tf = self.r.choice(texts)
            self.emit(1, "функция заменить(текст т, %s о) {" % self.p(f[2]))
            self.emit(2, "это.%s = \"новое\" + целое_в_текст(длина(т));" % tf)
            self.emit(2, "это.%s = %s(%s);" % (f[1], self.p(f[2]), self.ctor_args_plain(f[2][1])))
            self.emit(2, "это.число%d = это.число%d + длина(т) + длина(о.имя%d);" % (i, i, f[2][1]))
            self.emit(1, "}")
        self.emit(0, "}")
        self.emit(0, "")

    def ctor_args_plain(self, i):
        """Constructor arguments made of literals and new objects only."""
        args = []
        for kind, _, ty in self.structs[i]["fields"]:
            if kind == "text":
                args.append('"свеж"')
            elif kind == "int":
                args.append("1")
            else:
                args.append("%s(%s)" % (self.p(ty), self.ctor_args_plain(ty[1])))
        return ", ".join(args)

    def generate(self):
        self.make_structs()
        n = len(self.structs)
        rets = [None, INT, TEXT, TEXT, RTEXT, RTEXT] + [S(i) for i in range(n)] + [RS(i) for i in range(n)] * 2
        for k in range(self.r.randint(3, 6)):
            params = [INT]
            for _ in range(self.r.randint(0, 2)):
                params.append(self.r.choice([TEXT, S(self.r.randrange(n)), LIST(TEXT)]))
            self.funcs.append(Func("ф%d" % k, params, self.r.choice(rets), self.chance(0.5)))
        for i in range(n):
            self.struct_text(i)
        for k, f in enumerate(self.funcs):
            self.callable_below = k
            self.function(f)
        self.main()
        return "\n".join(self.lines) + "\n"

    def main(self):
        self.callable_below = len(self.funcs)
        self.fn = Func("главная", [INT], None, False)
        self.fn.allow_q = False
        self.mult, self.budget = 1, MAIN_BUDGET
        self.loops = []
        self.depth = 0
        self.scopes = [[]]
        self.emit(0, "функция главная() {")
        self.emit(1, "целое счёт = 0;")
        # Objects and containers that live across the whole loop.
        self.emit(1, "целое к = 0;")
        self.scopes[-1].append(Var("к", INT, assignable=False))
        for i in range(len(self.structs)):
            if self.chance(0.7):
                name = self.fresh("долгий")
                self.emit(1, "%s %s = %s;" % (self.structs[i]["name"], name, self.construct(i)))
                self.scopes[-1].append(Var(name, S(i)))
        self.declare_containers(1, LIST(TEXT))
        passes = self.r.randint(5, 40)
        self.emit(1, "пока (к < %d) {" % passes)
        self.mult = passes
        self.scopes.append([])
        self.depth = 1
        for f in self.funcs:
            self.s_call_of(2, f)
            for _ in range(self.r.randint(0, 2)):
                self.stmt(2)
        self.emit(2, "к = к + 1;")
        self.scopes.pop()
        self.emit(1, "}")
        self.free_containers(1)
        self.emit(1, "вывести(счёт);")
        self.emit(0, "}")

    def s_call_of(self, ind, f):
        c = self.call(f)
        if f.ret is None:
            self.emit(ind, "%s;" % c)
        elif f.ret == INT:
            self.emit(ind, "счёт = счёт + %s;" % c)
        elif f.ret == TEXT:
            self.emit(ind, "счёт = счёт + длина(%s);" % c)
        elif f.ret[0] == "struct":
            name = self.fresh("взят")
            self.emit(ind, "%s %s = %s;" % (self.p(f.ret), name, c))
            self.emit(ind, "счёт = счёт + %s.число%d;" % (name, f.ret[1]))
        else:
            name = self.fresh("р")
            self.emit(ind, "%s = %s;" % (name, c))
            v = Var(name, f.ret)
            self.scopes[-1].append(v)
            self.s_result_of(ind, v)

    def s_result_of(self, ind, v):
        was = v.assignable
        v.assignable = False
        self.emit(ind, "если (%s.успешно) {" % v.name)
        v.ok = "ok"
        self.block(ind + 1, 1, lambda: self.use_value(ind + 1, v))
        self.emit(ind, "} иначе {")
        v.ok = "fail"
        self.block(ind + 1, 0, lambda: self.use_message(ind + 1, v))
        self.emit(ind, "}")
        v.ok = None
        v.assignable = was


Var.param = False
Var.gone = False


def parse_features(on, off=None):
    features = dict(FEATURES)
    for text, value in ((on, True), (off, False)):
        for name in filter(None, (text or "").split(",")):
            if name == "all":
                features = {k: value for k in features}
            elif name not in features:
                raise SystemExit("неизвестная возможность: %s (есть: %s)" % (name, ", ".join(FEATURES)))
            else:
                features[name] = value
    return features


def generate(seed, features=None):
    return Gen(seed, features or dict(FEATURES)).generate()


# ---------------------------------------------------------------------------------------------
# Running

def run(cmd, cwd):
    return differential.run(cmd, cwd, TIMEOUT)


def finding_of_build(built):
    if built is None:
        return "сборка: время вышло"
    text = built[1] + built[2]
    if built[0] != 0 or "внутренняя ошибка" in text or re.search(r"verif|LLVM ERROR", text, re.I):
        return "сборка не удалась (код %d):\n%s" % (built[0], text.strip()[-3000:])
    return None


def check(seed, args, features, work):
    """The finding for one seed, or None."""
    folder = os.path.join(work, str(seed))
    os.makedirs(folder)
    with open(os.path.join(folder, "программа.код"), "w", encoding="utf-8") as f:
        f.write(generate(seed, features))
    problem = finding_of_build(run([os.path.join(args.bin, "запустить"), "--только-собрать", "программа.код"],
                                   folder))
    if problem:
        return problem
    checker = [args.valgrind] + VALGRIND if args.valgrind else []
    got = run(checker + ["./программа"], folder)
    if got is None:
        return "время вышло под valgrind" if args.valgrind else "время вышло"
    code, _, err = got
    report = "\n".join(line for line in err.splitlines() if line.startswith("=="))
    out = []
    if code != 0:
        out.append("код возврата %d" % code)
    if report:
        out.append("valgrind:\n" + report[-6000:])
    rest = "\n".join(line for line in err.splitlines() if not line.startswith("==")).strip()
    if rest:
        out.append("поток ошибок:\n" + rest[-2000:])
    return "\n".join(out) or None


def check_batch(seeds, args, features):
    problems = {}
    with tempfile.TemporaryDirectory(prefix="плома-владение-") as work:
        for s in seeds:
            problem = check(s, args, features, work)
            if problem:
                problems[s] = problem
                if args.keep:
                    dest = os.path.join(args.keep, str(s))
                    shutil.rmtree(dest, ignore_errors=True)
                    os.makedirs(dest)
                    shutil.copy(os.path.join(work, str(s), "программа.код"), dest)
                    with open(os.path.join(dest, "находка.txt"), "w", encoding="utf-8") as f:
                        f.write(problem + "\n")
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bin", help="folder holding запустить")
    ap.add_argument("--seeds", default="1-100", help="FIRST-LAST (default 1-100)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--keep", help="where failing programs are kept (default: ownership-failures beside "
                                   "the --bin folder; '' keeps none)")
    ap.add_argument("--features", help="comma-separated switches to turn on ('all' for every one)")
    ap.add_argument("--without", help="comma-separated switches to turn off")
    ap.add_argument("--write", nargs=2, metavar=("SEED", "FOLDER"), help="only write the program of SEED")
    ap.add_argument("--valgrind", default=shutil.which("valgrind") or "valgrind")
    args = ap.parse_args()
    features = parse_features(args.features, args.without)
    if args.write:
        os.makedirs(args.write[1], exist_ok=True)
        with open(os.path.join(args.write[1], "программа.код"), "w", encoding="utf-8") as f:
            f.write(generate(int(args.write[0]), features))
        return 0
    if not args.bin:
        ap.error("--bin is needed to run")
    # A sanitizer build checks the compiler, and its programs run natively (as the golden cases do).
    if os.environ.get("PLOMA_GOLDEN_VALGRIND") == "0":
        args.valgrind = None
    elif not shutil.which(args.valgrind):
        print("valgrind not found: nothing checked")
        return 77
    args.bin = os.path.abspath(args.bin)
    if args.keep is None:
        args.keep = os.path.join(os.path.dirname(args.bin), "ownership-failures")
    if args.keep:
        args.keep = os.path.abspath(args.keep)
    failed = differential.run_batches(differential.seed_range(args.seeds), BATCH, args.jobs,
                                      lambda b: check_batch(b, args, features))
    if failed and args.keep:
        print("programs kept in " + args.keep)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
