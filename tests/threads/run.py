#!/usr/bin/env python3
"""Checks of threaded golden cases that one run cannot show.

    run.py BIN повторы CASE   builds the case once and runs it 20 times: every run must exit 0 and
                              print exactly what the first printed (deterministic threads take turns
                              in a fixed order, whatever the operating system's timing);
    run.py BIN гонки CASE     runs the built case under valgrind's helgrind: any report of a data
                              race or of a lock misuse fails (exit 77, skipped, without valgrind);
    run.py BIN запуск CASE    runs the built case once in an address space too small for the stacks
                              of many threads: exit code, output and errors must be the case's
                              expectation. Valgrind cannot run in so little memory, so there is none.

The repeated runs give the program one argument, "много": a case may do its large amount of work
then and keep the runs under valgrind (no argument) short.
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from time_limits import RUN_SECONDS, VALGRIND_SECONDS, limit  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden"))
import run  # noqa: E402

RUNS = 20
# Room for the program but not for a few hundred thread stacks of the size set below.
ADDRESS_SPACE = 256 << 20
STACK = 8 << 20


def build(bindir, case, work):
    with open(case, encoding="utf-8") as f:
        body, _ = run.split_case(f.read())
    name = os.path.basename(case)
    with open(os.path.join(work, name), "w", encoding="utf-8") as f:
        f.write(body)
    p = subprocess.run([os.path.join(bindir, "запустить"), "--только-собрать", name], cwd=work, capture_output=True)
    if p.returncode != 0:
        print("сборка не удалась:\n" + p.stderr.decode("utf-8", "replace"))
        return None
    return os.path.join(work, os.path.splitext(name)[0])


def small_address_space():
    resource.setrlimit(resource.RLIMIT_STACK, (STACK, STACK))
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))


def expected(case):
    with open(case, encoding="utf-8") as f:
        _, block = run.split_case(f.read())
    return run.parse_block(block)


def main():
    bindir, mode, case = os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
    if mode == "гонки" and not shutil.which("valgrind"):
        print("нет valgrind: случай пропущен")
        return 77
    with tempfile.TemporaryDirectory(prefix="плома-потоки-") as work:
        program = build(bindir, case, work)
        if not program:
            return 1
        if mode == "запуск":
            exp = expected(case)
            p = subprocess.run([program], cwd=work, stdin=subprocess.DEVNULL, capture_output=True, timeout=limit(RUN_SECONDS),
                               preexec_fn=small_address_space)
            got = {"code": p.returncode, "out": p.stdout.decode("utf-8", "replace"),
                   "err": p.stderr.decode("utf-8", "replace")}
            for key in ("code", "out", "err"):
                if got[key] != exp[key]:
                    print("%s: ожидалось %r, получено %r" % (key, exp[key], got[key]))
                    return 1
            return 0
        if mode == "гонки":
            p = subprocess.run(["valgrind", "--tool=helgrind", "--error-exitcode=99", "-q", program], cwd=work,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=limit(VALGRIND_SECONDS))
            if p.returncode != 0:
                print(p.stderr.decode("utf-8", "replace"))
                return 1
            return 0
        first = None
        for i in range(RUNS):
            p = subprocess.run([program, "много"], cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                               timeout=limit(RUN_SECONDS))
            if p.returncode != 0:
                print("запуск %d: код %d\n%s" % (i + 1, p.returncode, p.stderr.decode("utf-8", "replace")))
                return 1
            if first is None:
                first = p.stdout
            elif p.stdout != first:
                print("запуск %d напечатал иное:\n%s\nпервый:\n%s" % (i + 1, p.stdout.decode("utf-8", "replace"),
                                                                    first.decode("utf-8", "replace")))
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
