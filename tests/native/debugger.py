#!/usr/bin/env python3
"""Programs built with -g under gdb in batch mode.

Each case is built with `запустить -g -c`, then gdb breaks at every line marked `// стоп` (in the
main file, then in its modules, in the order given), runs its commands and must print every
pattern of the case, in order: the stop with the function and its arguments, the values of locals,
the call stack with the `.код` file and line of every frame, and the source around a stop.
Exit code 77 (a skip for CTest) when gdb is not installed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from time_limits import RUN_SECONDS, limit  # noqa: E402

# The method case needs structures; it stays switchable for builds without them.
МЕТОДЫ = True

СЛУЧАИ = [
    {
        "имя": "функция",
        "программа": """\
функция сумма(целое а, целое б): целое
    целое итог = а + б;
    итог = итог * 2; // стоп
    вернуть итог;
конец

функция главная(): целое
    целое х = 20;
    текст слово = "привет";
    верно флаг = да;
    дробное д = 2.5;
    целое32 малое = целое32(7);
    х = сумма(х, 1);
    вывести(слово);
    вернуть 0;
конец
""",
        "команды": ["print итог", "bt", "up", "print х", "print слово", "print флаг", "print д", "print малое"],
        "ожидается": [
            r"Breakpoint 1, сумма \(а=20, б=1\) at прог\.код:3",
            r"\$1 = 21",
            r"#0  сумма \(а=20, б=1\) at прог\.код:3",
            r"#1  0x[0-9a-f]+ in главная \(\) at прог\.код:13",
            r"#2  0x[0-9a-f]+ in main \(\) at прог\.код:1",
            r"\$2 = 20",
            r'\$3 = 0x[0-9a-f]+ "привет"',
            r"\$4 = true",
            r"\$5 = 2\.5",
            r"\$6 = 7",
        ],
    },
    {
        "имя": "экземпляр обобщённой функции",
        "программа": """\
функция квадрат<Т>(Т х): Т
    Т итог = х * х; // стоп
    вернуть итог;
конец

функция главная(): целое
    вывести(квадрат<дробное>(1.5));
    вернуть квадрат<целое>(3);
конец
""",
        "команды": ["print х", "bt", "continue", "print х", "bt"],
        "ожидается": [
            r"квадрат__дробное \(х=1\.5\) at прог\.код:2",
            r"\$1 = 1\.5",
            r"#1  0x[0-9a-f]+ in главная \(\) at прог\.код:7",
            r"квадрат__целое \(х=3\) at прог\.код:2",
            r"\$2 = 3",
            r"#1  0x[0-9a-f]+ in главная \(\) at прог\.код:8",
        ],
    },
    {
        "имя": "метод",
        "нужны_методы": True,
        "программа": """\
структура Точка
    целое х;
    функция сдвиг(целое на): целое
        целое новое = это.х + на; // стоп
        вернуть новое;
    конец
конец

функция главная(): целое
    т = Точка(1);
    вернуть т.сдвиг(2);
конец
""",
        "команды": ["print на", "bt"],
        "ожидается": [
            r"Breakpoint 1, Точка\.сдвиг \(на=2\) at прог\.код:4",
            r"\$1 = 2",
            r"#0  Точка\.сдвиг \(на=2\) at прог\.код:4",
            r"#1  0x[0-9a-f]+ in главная \(\) at прог\.код:11",
        ],
    },
    {
        # Functions of an imported module and of a package, each described in its own file.
        "имя": "модули и пакет",
        "программа": """\
подключить геометрия;
подключить json;

функция главная(): целое
    целое п = площадь(3, 4);
    вывести(п);
    вернуть json.разобрать("[1]") - 1003;
конец
""",
        "модули": {
            "геометрия.код": """\
// Площади.

функция площадь(целое а, целое б): целое
    целое итог = а * б; // стоп
    вернуть итог;
конец
""",
            "пакеты/json/json.код": """\
подключить разбор;

функция разобрать(текст т): целое
    вернуть лексем(т) + 1000;
конец
""",
            "пакеты/json/разбор.код": """\
функция лексем(текст т): целое
    целое число = 3; // стоп
    вернуть число;
конец
""",
        },
        "команды": ["bt", "list 4,4", "continue", "bt", "list 2,2"],
        "ожидается": [
            r"Breakpoint 1, площадь \(а=3, б=4\) at геометрия\.код:4",
            r"#0  площадь \(а=3, б=4\) at геометрия\.код:4",
            r"#1  0x[0-9a-f]+ in главная \(\) at прог\.код:5",
            r"^4\s+целое итог = а \* б; // стоп",
            r"Breakpoint 2, лексем \(т=0x[0-9a-f]+ \"\[1\]\"\) at пакеты/json/разбор\.код:2",
            r"#0  лексем \(.*\) at пакеты/json/разбор\.код:2",
            r"#1  0x[0-9a-f]+ in разобрать \(.*\) at пакеты/json/json\.код:4",
            r"#2  0x[0-9a-f]+ in главная \(\) at прог\.код:7",
            r"^2\s+целое число = 3; // стоп",
        ],
    },
]


def точки_останова(файлы):
    """gdb's `break` places of the lines marked `// стоп`, file by file."""
    места = ["%s:%d" % (os.path.basename(путь), номер)
             for путь, текст in файлы for номер, строка in enumerate(текст.splitlines(), 1) if "// стоп" in строка]
    if not места:
        raise ValueError("в программе нет строки // стоп")
    return места


def проверить(случай, запустить, gdb, папка):
    файлы = [("прог.код", случай["программа"])] + list(случай.get("модули", {}).items())
    for путь, текст in файлы:
        os.makedirs(os.path.dirname(os.path.join(папка, путь)), exist_ok=True)
        with open(os.path.join(папка, путь), "w", encoding="utf-8") as f:
            f.write(текст)
    env = dict(os.environ, LC_ALL="C.UTF-8")
    сборка = subprocess.run([запустить, "-g", "-c", "прог.код"], cwd=папка, env=env, capture_output=True,
                            timeout=limit(RUN_SECONDS))
    if сборка.returncode != 0:
        return "сборка: код %d\n%s" % (сборка.returncode, сборка.stderr.decode("utf-8", "replace"))
    команды = []
    for место in точки_останова(файлы):
        команды += ["-ex", "break " + место]
    команды += ["-ex", "run"]
    for к in случай["команды"]:
        команды += ["-ex", к]
    отладчик = subprocess.run([gdb, "-nx", "-batch"] + команды + ["./прог"], cwd=папка, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=limit(RUN_SECONDS))
    вывод = отладчик.stdout.decode("utf-8", "replace")
    позиция = 0
    for образец in случай["ожидается"]:
        найдено = re.compile(образец, re.M).search(вывод, позиция)
        if not найдено:
            return "не найдено (по порядку): %s\n--- вывод gdb ---\n%s%s" % (
                образец, вывод, отладчик.stderr.decode("utf-8", "replace"))
        позиция = найдено.end()
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", required=True, help="folder holding запустить")
    a = ap.parse_args()
    gdb = shutil.which("gdb")
    if not gdb:
        print("gdb не установлен")
        sys.exit(77)
    запустить = os.path.join(os.path.realpath(a.bin), "запустить")
    провалы = 0
    for случай in СЛУЧАИ:
        if случай.get("нужны_методы") and not МЕТОДЫ:
            print("пропущен до появления методов: %s" % случай["имя"])
            continue
        with tempfile.TemporaryDirectory(prefix="плома-gdb-") as папка:
            ошибка = проверить(случай, запустить, gdb, папка)
        if ошибка:
            провалы += 1
            print("FAILED %s\n%s" % (случай["имя"], ошибка))
    sys.exit(1 if провалы else 0)


if __name__ == "__main__":
    main()
