#!/usr/bin/env python3
"""Run-time benchmark of object-heavy code: деревья.код built by запустить against деревья.c built
with clang -O0, in one run. Both must print the same sum. The two run in turns, at least --runs
times each; the best processor time of each counts, with its spread (bench/timing.py).

    python3 bench/objects/run.py --bin build/bin [--runs 10]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from timing import compare  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="folder with запустить")
    ap.add_argument("--runs", type=int, default=10)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="плома-bench-") as tmp:
        for name in ("деревья.код", "деревья.c"):
            shutil.copy(os.path.join(HERE, name), tmp)
        subprocess.run([os.path.join(os.path.abspath(args.bin), "запустить"), "деревья.код", "--только-собрать"],
                       cwd=tmp, check=True, capture_output=True)
        subprocess.run(["clang", "-O0", "деревья.c", "-o", "деревья_c"], cwd=tmp, check=True)
        c = compare([[os.path.join(tmp, "деревья")], [os.path.join(tmp, "деревья_c")]], args.runs)
    if c.out[0] != c.out[1]:
        print("результаты различаются: %r и %r" % (c.out[0], c.out[1]), file=sys.stderr)
        return 1
    print("лучшее время процессора из %d прогонов (медиана и худшее от лучшего):" % len(c.cpu[0].times))
    print("Плома:      %s" % c.cpu[0].spread())
    print("C (-O0):    %s" % c.cpu[1].spread())
    print("отношение:  %.2f" % c.ratio())
    return 0


if __name__ == "__main__":
    sys.exit(main())
