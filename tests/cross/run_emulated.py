#!/usr/bin/env python3
"""A program built for another x86 triple, run under a user-mode emulator.

The case is a golden case (see tests/golden/run.py) whose arguments build only; the built program
is then run under EMULATOR and its exit code and outputs are compared with the expectation block.
This host's kernel runs no 32-bit programs, so `запустить` cannot run them itself. Exit code 77
(skipped) when the emulator is not installed.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from time_limits import RUN_SECONDS, limit  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden"))
import run  # noqa: E402


def main():
    bindir, emulator, case = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    if not shutil.which(emulator):
        print("нет %s: случай пропущен" % emulator)
        return 77
    with open(case, encoding="utf-8") as f:
        body, block = run.split_case(f.read())
    exp = run.parse_block(block)
    name = os.path.basename(case)
    with tempfile.TemporaryDirectory(prefix="плома-cross-") as work:
        with open(os.path.join(work, name), "w", encoding="utf-8") as f:
            f.write(body)
        args = [a.replace("{файл}", name) for a in exp["args"].split()]
        build = subprocess.run([os.path.join(bindir, "запустить")] + args, cwd=work, capture_output=True)
        if build.returncode != 0:
            print("сборка не удалась:\n" + build.stderr.decode("utf-8", "replace"))
            return 1
        program = os.path.join(work, os.path.splitext(name)[0])
        p = subprocess.run([emulator, program], cwd=work, stdin=subprocess.DEVNULL, capture_output=True, timeout=limit(RUN_SECONDS))
        got = {"code": p.returncode, "out": p.stdout.decode("utf-8", "replace"), "err": p.stderr.decode("utf-8", "replace")}
    failed = [k for k in ("code", "out", "err") if got[k] != exp[k]]
    for k in failed:
        print("  %s: expected %r\n  %s:      got %r" % (k, exp[k], k, got[k]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
