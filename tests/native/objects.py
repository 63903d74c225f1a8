#!/usr/bin/env python3
"""What the object files of a build hold, read with nm.

A library object (--библиотека) defines the program's functions and no entry; an Android shared
library build (--android-so with an x86-64 Android triple) writes the .ll and the .o with the entry
SDL_main and no main before linking stops for the missing sysroot; a host build calls the file
functions fopen and rename under the runtime object's names, a build for a triple under their own;
the IR text names local values (the parameter «а» here) only in a -g build.
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from time_limits import RUN_SECONDS, limit  # noqa: E402

ФУНКЦИИ = """\
функция сложить(целое а, целое б): целое
    вернуть а + б;
конец

функция вычесть(целое а, целое б): целое
    вернуть а - б;
конец
"""

ГЛАВНАЯ = """\
функция главная(): целое
    вернуть сложить(1, 2);
конец
"""

ФАЙЛЫ = """\
внешняя функция fopen(текст путь, текст режим): текст;
внешняя функция rename(текст откуда, текст куда): целое32;

функция главная()
    текст поток = fopen("а", "r");
    вывести(rename("а", "б"));
конец
"""

# (name, program, arguments, expected exit code, file whose text must hold each line of the list
#  (a line after "!" it must not hold), symbols nm must show as defined, as undefined, and symbols it
#  must not show at all)
СЛУЧАИ = [
    ("библиотека без главной", ФУНКЦИИ, ["--библиотека"], 0, None, [],
     {"сложить", "вычесть"}, set(), {"main", "SDL_main"}),
    ("библиотека с главной", ФУНКЦИИ + ГЛАВНАЯ, ["--библиотека"], 0, None, [],
     {"сложить", "вычесть", "главная"}, set(), {"main", "SDL_main"}),
    ("разделяемая библиотека Android", ФУНКЦИИ + ГЛАВНАЯ,
     ["--android-so", "--целевая-платформа", "x86_64-linux-android"], 1, "прог.ll", ["define i32 @SDL_main("],
     {"SDL_main", "главная"}, set(), {"main"}),
    ("IR без имён местных значений", ФУНКЦИИ + ГЛАВНАЯ, ["-c"], 0, "прог.ll", ["alloca i64", '!%"\\D0\\B0"'],
     {"сложить", "главная", "main"}, set(), set()),
    ("IR с именами при -g", ФУНКЦИИ + ГЛАВНАЯ, ["-c", "-g"], 0, "прог.ll", ['%"\\D0\\B0" = alloca i64'],
     {"сложить", "главная", "main"}, set(), set()),
    ("файловые функции хоста", ФАЙЛЫ, ["-c"], 0, None, [],
     {"главная", "main"}, {"ploma_win_fopen", "ploma_win_rename"}, {"fopen", "rename"}),
    ("файловые функции для тройки", ФАЙЛЫ, ["-c", "--целевая-платформа", "x86_64-pc-linux-gnu"], 0, None, [],
     {"главная", "main"}, {"fopen", "rename"}, {"ploma_win_fopen", "ploma_win_rename"}),
]


def символы(объект):
    """Defined and undefined symbol names of the object."""
    nm = subprocess.run(["nm", объект], capture_output=True, check=True)
    определённые, внешние = set(), set()
    for строка in nm.stdout.decode("utf-8", "replace").splitlines():
        части = строка.split()
        if len(части) == 2 and части[0] == "U":
            внешние.add(части[1])
        elif len(части) == 3:
            определённые.add(части[2])
    return определённые, внешние


def проверить(случай, запустить, папка):
    имя, программа, аргументы, код, файл, строки, определены, внешние, отсутствуют = случай
    with open(os.path.join(папка, "прог.код"), "w", encoding="utf-8") as f:
        f.write(программа)
    сборка = subprocess.run([запустить, "прог.код"] + аргументы, cwd=папка, capture_output=True, timeout=limit(RUN_SECONDS))
    if сборка.returncode != код:
        return "код %d вместо %d\n%s" % (сборка.returncode, код, сборка.stderr.decode("utf-8", "replace"))
    if файл:
        with open(os.path.join(папка, файл), encoding="utf-8") as f:
            текст = f.read()
        for строка in строки:
            if строка.startswith("!") and строка[1:] in текст:
                return "в %s есть %r" % (файл, строка[1:])
            if not строка.startswith("!") and строка not in текст:
                return "в %s нет %r" % (файл, строка)
    есть, нужны = символы(os.path.join(папка, "прог.o"))
    ошибки = []
    if определены - есть:
        ошибки.append("не определены: %s" % sorted(определены - есть))
    if внешние - нужны:
        ошибки.append("не внешние: %s" % sorted(внешние - нужны))
    if отсутствуют & (есть | нужны):
        ошибки.append("лишние: %s" % sorted(отсутствуют & (есть | нужны)))
    return "; ".join(ошибки) or None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", required=True, help="folder holding запустить")
    a = ap.parse_args()
    запустить = os.path.join(os.path.realpath(a.bin), "запустить")
    провалы = 0
    for случай in СЛУЧАИ:
        with tempfile.TemporaryDirectory(prefix="плома-объекты-") as папка:
            ошибка = проверить(случай, запустить, папка)
        if ошибка:
            провалы += 1
            print("FAILED %s: %s" % (случай[0], ошибка))
    sys.exit(1 if провалы else 0)


if __name__ == "__main__":
    main()
