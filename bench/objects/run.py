#!/usr/bin/env python3
"""Run-time benchmark of object-heavy code: деревья.код built by запустить against деревья.c built
with clang -O0, in one run. Both must print the same sum; the best of several runs of each is
compared.

    python3 bench/objects/run.py --bin build/bin [--runs 5]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from timing import best_time  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="folder with запустить")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="плома-bench-") as tmp:
        for name in ("деревья.код", "деревья.c"):
            shutil.copy(os.path.join(HERE, name), tmp)
        subprocess.run([os.path.join(os.path.abspath(args.bin), "запустить"), "деревья.код", "--только-собрать"],
                       cwd=tmp, check=True, capture_output=True)
        subprocess.run(["clang", "-O0", "деревья.c", "-o", "деревья_c"], cwd=tmp, check=True)
        t_ploma, out_ploma = best_time([os.path.join(tmp, "деревья")], args.runs)
        t_c, out_c = best_time([os.path.join(tmp, "деревья_c")], args.runs)
    if out_ploma != out_c:
        print("результаты различаются: %r и %r" % (out_ploma, out_c), file=sys.stderr)
        return 1
    print("Плома:      %.3f с" % t_ploma)
    print("C (-O0):    %.3f с" % t_c)
    print("отношение:  %.2f" % (t_ploma / t_c))
    return 0


if __name__ == "__main__":
    sys.exit(main())
