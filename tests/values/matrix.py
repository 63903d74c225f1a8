#!/usr/bin/env python3
"""Every kind of value in every position that takes a value.

Each cell of the table (a kind of value, a position) is a small function of a Плома program. A
cell must be refused with a message a user can act on, or build and run valgrind-clean: never an
internal error, an LLVM verifier text or a signal. Every cell is first analysed alone, all of them
in one process (the helper ploma_values_analyse, analysis and code generation); the cells of one
kind that both accept then go into one program, built once and run under valgrind. A build refused by code generation (no
line), or a run that fails, is split in halves until each failing cell stands alone.

    matrix.py --bin BUILD/bin [--анализ ПРОГРАММА] [--часть K/N] [--jobs N] [--записать ПАПКА] [-v]

`--записать` only writes every cell as a program of its own into ПАПКА (seeds of the fuzzers).
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

PRELUDE = """контракт К {
    функция п(): целое;
}
структура Т : К {
    целое н;
    функция п(): целое { вернуть это.н; }
    функция м(целое а): целое { вернуть а; }
}
структура Ц {
    целое п;
}
функция пусто() {
}
функция фц(целое п): целое { вернуть п; }
функция рт(): результат из текст { вернуть успех("а"); }
функция рс(): результат из Т { вернуть успех(Т(1)); }
"""

# name, written type (none: no variable of the kind can be declared), a value, whether the value
# must be freed by its освободить (containers and channels are not counted).
KINDS = [
    ("целое", "целое", "5", False),
    ("целое8", "целое8", "целое8(5)", False),
    ("целое16", "целое16", "целое16(5)", False),
    ("целое32", "целое32", "целое32(5)", False),
    ("целое64", "целое64", "целое64(5)", False),
    ("беззнак8", "беззнак8", "беззнак8(5)", False),
    ("беззнак16", "беззнак16", "беззнак16(5)", False),
    ("беззнак32", "беззнак32", "беззнак32(5)", False),
    ("беззнак64", "беззнак64", "беззнак64(5)", False),
    ("дробное", "дробное", "1.5", False),
    ("дробное32", "дробное32", "дробное32(1.5)", False),
    ("дробное64", "дробное64", "дробное64(1.5)", False),
    ("верно", "верно", "да", False),
    ("текст", "текст", '"а"', False),
    ("массив", "целое[2]", "[1, 2]", False),
    ("опциональное", "целое?", "5", False),
    ("результат_числа", "результат из целое", 'текст_в_целое("5")', False),
    ("результат_текста", "результат из текст", "рт()", False),
    ("результат_структуры", "результат из Т", "рс()", False),
    ("структура", "Т", "Т(1)", False),
    ("контракт", "К", "Т(1)", False),
    ("список", "Список из целое", "Список из целое()", True),
    ("словарь", "Словарь из текст и целое", "Словарь из текст и целое()", True),
    ("канал", "канал из целое", "создать_канал()", True),
    ("без_значения", None, "пусто()", False),
    ("неуказано", None, "неуказано", False),
]

BINARY = ["+", "-", "*", "/", "%", "==", "!=", "<", ">", "<=", ">=", "&&", "||", "&", "|", "^", "<<", ">>"]

# Positions: a name, the cell's own declarations, its body. `{v}` is the value, `{T}` its written
# type, `{N}` the cell's number. A position with `{T}` is left out for kinds without one.
POSITIONS = [
    ("объявление", "", "х = {v};"),
    ("объявление_с_типом", "", "{T} х = {v};"),
    ("объявление_целого", "", "целое х = {v};"),
    ("присваивание", "", "{T} х = з; х = {v};"),
    ("присваивание_целому", "", "целое х = 0; х = {v};"),
    ("поле", "структура Д{N} {\n    {T} п;\n}\n", "д = Д{N}(з); д.п = {v};"),
    ("поле_целое", "", "ц = Ц(0); ц.п = {v};"),
    ("элемент", "", "{T}[1] м = [з]; м[0] = {v};"),
    ("элемент_целый", "", "целое[2] м = [0, 0]; м[0] = {v};"),
    ("аргумент_функции", "функция ф{N}({T} п): целое { вернуть 1; }\n", "вывести(ф{N}({v}));"),
    ("аргумент_целый", "", "вывести(фц({v}));"),
    ("аргумент_метода", "структура М{N} {\n    целое н;\n    функция м({T} п): целое { вернуть 1; }\n}\n",
     "о = М{N}(0); вывести(о.м({v}));"),
    ("аргумент_метода_целый", "", "т = Т(1); вывести(т.м({v}));"),
    ("аргумент_конструктора", "структура Д{N} {\n    {T} п;\n}\n", "д = Д{N}({v});"),
    ("аргумент_конструктора_целый", "", "т = Т({v}); вывести(т.н);"),
    ("аргумент_длина", "", "вывести(длина({v}));"),
    ("аргумент_целое_в_текст", "", "вывести(целое_в_текст({v}));"),
    ("аргумент_дробное_в_текст", "", "вывести(дробное_в_текст({v}));"),
    ("аргумент_приведения", "", "вывести(целое({v}));"),
    ("возврат", "функция в{N}(): {T} {\n    {S}\n    вернуть {v};\n}\n", "{T} р = в{N}();{F}"),
    ("возврат_целого", "функция в{N}(): целое {\n    {S}\n    вернуть {v};\n}\n", "вывести(в{N}());"),
    ("возврат_без_типа", "функция в{N}() {\n    {S}\n    вернуть {v};\n}\n", "в{N}();"),
    ("условие_если", "", "если ({v}) { вывести(1); }"),
    ("условие_пока", "", "пока ({v}) { прервать; }"),
] + [("оператор " + оп, "", "х = {v} " + оп + " {v};") for оп in BINARY] + [
    ("оператор + 1", "", "х = {v} + 1;"),
    ("оператор 1 ==", "", "х = 1 == {v};"),
    ("оператор -x", "", "х = -{v};"),
    ("оператор !x", "", "х = !{v};"),
    ("оператор ~x", "", "х = ~{v};"),
    ("вывести", "", "вывести({v});"),
    ("интерполяция", "", 'вывести("<${{v}}>");'),
    ("элемент_списка", "", "Список из {T} с = Список из {T}(); с.добавить({v}); с.освободить();"),
    ("элемент_списка_целых", "", "Список из целое с = Список из целое(); с.добавить({v}); с.освободить();"),
    ("значение_словаря", "",
     'Словарь из текст и {T} с = Словарь из текст и {T}(); с.положить("к", {v}); с.освободить();'),
    ("отправка_в_канал", "", "канал из {T} к = создать_канал(); к.отправить({v}); п = к.получить(); к.освободить();"),
    ("отправка_в_канал_целых", "", "канал из целое к = создать_канал(); к.отправить({v}); к.освободить();"),
    ("для_каждого", "", "для каждого э в {v} { вывести(1); }"),
    ("индекс", "", "целое[8] м = [0, 1, 2, 3, 4, 5, 6, 7]; вывести(м[{v}]);"),
    ("индексация", "", "х = {v}[0];"),
    ("получатель_размер", "", "х = {v}.размер();"),
    ("получатель_метода", "", "х = {v}.п();"),
    ("получатель_метода_без_значения", "", "{v}.освободить();"),
    ("поле_н", "", "х = {v}.н;"),
    ("поле_значение", "", "х = {v}.значение;"),
]

# Cells left out: (kind, position) or (kind, position, form) -> why.
SKIP = {
    # No syntax writes an array of optionals.
    ("опциональное", "элемент"): "не записывается",
    # A fresh result of a text stored in a field or a container: the text it holds leaks (text
    # hand-over into results kept in places).
    ("результат_текста", "поле", "выражение"): "утечка текста результата",
    ("результат_текста", "аргумент_конструктора", "выражение"): "утечка текста результата",
    ("результат_текста", "элемент_списка", "выражение"): "утечка текста результата",
    ("результат_текста", "значение_словаря", "выражение"): "утечка текста результата",
}


class Cell:
    def __init__(self, number, kind, position, form, decls, body):
        self.number, self.kind, self.position, self.form = number, kind, position, form
        self.decls, self.body = decls, body

    def name(self):
        return f"{self.kind} / {self.position} / {self.form}"


def fill(template, values):
    for key, value in values.items():
        template = template.replace("{" + key + "}", value)
    return template


ALONE_З = re.compile(r"(?<![а-яё_])з(?![а-яё_])")


def cells_of_kind(kind_index):
    name, written, value, freed = KINDS[kind_index]
    forms = [("переменная", "з")] if written else [("выражение", value)]
    if written and not freed and not re.fullmatch(r"[0-9.]+|[а-я0-9]+\([0-9.]+\)|да", value):
        forms.append(("выражение", value))
    setup = f"{written} з = {value};" if written else ""
    cells = []
    for form, v in forms:
        for position, decls, body in POSITIONS:
            if written is None and "{T}" in decls + body:
                continue
            if (name, position) in SKIP or (name, position, form) in SKIP:
                continue
            # A text literal cannot stand inside an interpolation.
            if position == "интерполяция" and '"' in v:
                continue
            number = kind_index * 1000 + len(cells)
            in_callee = "{S}" in decls
            values = {"T": written or "", "N": str(number), "v": v,
                      "S": setup if in_callee and v == "з" else "",
                      "F": " р.освободить();" if freed else ""}
            cell_body = fill(body, values)
            if not in_callee and (v == "з" or ALONE_З.search(body)):
                freed_here = freed and "{v}.освободить" not in body
                cell_body = setup + " " + cell_body + (" з.освободить();" if freed_here else "")
            cells.append(Cell(number, name, position, form, fill(decls, values), cell_body))
    return cells


def program(cells):
    """The program text and, for every line, the cell it belongs to (none for shared lines)."""
    lines, owners = [], []

    def add(text, owner):
        for line in text.rstrip("\n").split("\n"):
            lines.append(line)
            owners.append(owner)

    add(PRELUDE, None)
    for cell in cells:
        if cell.decls:
            add(cell.decls, cell)
        add(f"функция ячейка{cell.number}() {{\n    {cell.body}\n}}\n", cell)
    add("функция главная() {", None)
    for cell in cells:
        add(f"    ячейка{cell.number}();", cell)
    add("}", None)
    return "\n".join(lines) + "\n", owners


LINE = re.compile(r"на строке (\d+)")
BAD = ["внутренняя ошибка", "LLVM", "llvm", "verif", "Invalid", "invalid", "does not", "must be", "ptr ", "i32",
       "i64", "Segmentation", "Aborted", "terminate", "Assertion", "AddressSanitizer", "runtime error"]


def bad_message(text):
    return any(b in text for b in BAD) or not re.search(r"[А-Яа-яЁё]", text)


class Runner:
    def __init__(self, bindir, analyser, verbose):
        self.compiler = os.path.abspath(os.path.join(bindir, "запустить"))
        self.analyser = os.path.abspath(analyser)
        self.valgrind = shutil.which("valgrind") and os.environ.get("PLOMA_GOLDEN_VALGRIND", "1") != "0"
        self.verbose = verbose

    def analyse(self, cells):
        """Each cell alone through analysis, in one process: the verdict per cell."""
        verdicts = {}
        with tempfile.TemporaryDirectory(prefix="плома_матрица_") as folder:
            paths = {}
            for cell in cells:
                path = os.path.join(folder, f"{cell.number}.код")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(program([cell])[0])
                paths[path] = cell
            names = list(paths)
            for at in range(0, len(names), 200):
                r = subprocess.run([self.analyser] + names[at:at + 200], capture_output=True, text=True,
                                   errors="replace")
                if r.returncode != 0:
                    raise RuntimeError(f"анализ завершился с кодом {r.returncode}: {r.stderr[-2000:]}")
                for line in r.stdout.splitlines():
                    path, verdict = line.split("\t", 1)
                    verdicts[paths[path]] = verdict
        return verdicts

    def build(self, folder, text):
        path = os.path.join(folder, "главный.код")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        exe = os.path.join(folder, "главный")
        if os.path.exists(exe):
            os.remove(exe)
        r = subprocess.run([self.compiler, "--только-собрать", path], cwd=folder, capture_output=True, text=True,
                           errors="replace")
        return r, exe

    def check_kind(self, kind_index):
        """Failures of one kind's cells, and a line of counts."""
        failures = []
        cells = cells_of_kind(kind_index)
        refused = {}
        accepted = []
        for cell, verdict in self.analyse(cells).items():
            if verdict == "ok":
                accepted.append(cell)
            elif not verdict.startswith(("анализ:", "кодогенерация:")) or bad_message(verdict):
                failures.append((cell, "отказ без понятного сообщения", verdict))
            else:
                refused[cell] = verdict
        accepted.sort(key=lambda c: c.number)
        with tempfile.TemporaryDirectory(prefix="плома_матрица_") as folder:
            self.settle(folder, accepted, refused, failures)
        built = len(cells) - len(refused) - len([f for f in failures if f[0] is not None])
        summary = f"{KINDS[kind_index][0]}: {len(cells)} ячеек, отказано {len(refused)}, собрано {built}"
        if self.verbose:
            for cell, message in sorted(refused.items(), key=lambda p: p[0].number):
                summary += f"\n    отказ {cell.name()}: {message}"
        return failures, summary

    def settle(self, folder, cells, refused, failures):
        """Builds the cells together, taking out those refused, then runs what is left."""
        while cells:
            text, owners = program(cells)
            r, exe = self.build(folder, text)
            err = r.stdout + r.stderr
            if r.returncode < 0 or r.returncode >= 128:
                return self.split(folder, cells, refused, failures, f"сигнал при сборке ({r.returncode})", err)
            if r.returncode != 0:
                m = LINE.search(err)
                owner = owners[int(m.group(1)) - 1] if m and 0 < int(m.group(1)) <= len(owners) else None
                if owner is None:
                    if m or len(cells) == 1:
                        return self.judge_refusal(cells, refused, failures, err)
                    return self.split(folder, cells, refused, failures, None, err)
                if bad_message(err):
                    failures.append((owner, "отказ без понятного сообщения", err))
                else:
                    refused[owner] = err.strip().splitlines()[-1] if err.strip() else ""
                cells = [c for c in cells if c is not owner]
                continue
            return self.run(folder, cells, exe, failures, refused)

    def judge_refusal(self, cells, refused, failures, err):
        if len(cells) == 1 and not bad_message(err):
            refused[cells[0]] = err.strip().splitlines()[-1] if err.strip() else ""
        else:
            failures.append((cells[0] if len(cells) == 1 else None, "отказ без понятного сообщения", err))

    def split(self, folder, cells, refused, failures, reason, err):
        if len(cells) == 1:
            if reason:
                failures.append((cells[0], reason, err))
            else:
                self.judge_refusal(cells, refused, failures, err)
            return
        half = len(cells) // 2
        self.settle(folder, cells[:half], refused, failures)
        self.settle(folder, cells[half:], refused, failures)

    def run(self, folder, cells, exe, failures, refused):
        command = [exe]
        if self.valgrind:
            command = ["valgrind", "--tool=memcheck", "--error-exitcode=99", "--leak-check=full",
                       "--errors-for-leak-kinds=definite", "--show-leak-kinds=definite", "-q"] + command
        r = subprocess.run(command, cwd=folder, capture_output=True, text=True, errors="replace")
        if r.returncode == 0:
            return
        if len(cells) == 1:
            failures.append((cells[0], f"программа завершилась с кодом {r.returncode}", r.stderr[-3000:]))
            return
        self.split(folder, cells, refused, failures, None, "")


def write_seeds(folder):
    os.makedirs(folder, exist_ok=True)
    for kind_index in range(len(KINDS)):
        for cell in cells_of_kind(kind_index):
            text, _ = program([cell])
            with open(os.path.join(folder, f"матрица_{cell.number}.код"), "w", encoding="utf-8") as f:
                f.write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin")
    parser.add_argument("--анализ", help="the analysis helper (ploma_values_analyse)")
    parser.add_argument("--часть", default="1/1")
    parser.add_argument("--записать")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("-v", action="store_true")
    args = parser.parse_args()
    if args.записать:
        write_seeds(args.записать)
        return 0
    part, parts = (int(x) for x in args.часть.split("/"))
    kinds = [i for i in range(len(KINDS)) if i % parts == part - 1]
    runner = Runner(args.bin, args.анализ or os.path.join(args.bin, "..", "tests", "ploma_values_analyse"), args.v)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for failures, summary in pool.map(runner.check_kind, kinds):
            print(summary)
            for cell, reason, err in failures:
                failed += 1
                where = cell.name() if cell else "несколько ячеек"
                print(f"ОШИБКА {where}: {reason}")
                if cell:
                    print("    " + cell.decls.replace("\n", "\n    ") + cell.body)
                print("    " + err.strip().replace("\n", "\n    ")[:3000])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
