#!/usr/bin/env python3
"""Run-time benchmark of thread turn-taking: two `детерминировано` threads taking turns at every
loop pass (эстафета.код), and handing values through a channel (передача.код), against the same
work in C with POSIX threads, a mutex, condition variables and a turn variable (потоки.c) built
with clang -O0, in one run. Outputs must agree. The two of a case run in turns, at least --runs
times each; the best processor time (both threads together) of each counts, with its spread
(bench/timing.py), and the best wall time gives round trips per second: one round trip is both
threads having had the turn once (эстафета) or one value sent and received (передача).

    python3 bench/threads/run.py --bin build/bin [--runs 10]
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
CASES = [("эстафета", 200000), ("передача", 100000)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="folder with запустить")
    ap.add_argument("--runs", type=int, default=10)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="плома-bench-") as tmp:
        for name in ["потоки.c", "ходы.h"] + [case + ".код" for case, _ in CASES]:
            shutil.copy(os.path.join(HERE, name), tmp)
        subprocess.run(["clang", "-O0", "потоки.c", "-o", "потоки_c", "-lpthread"], cwd=tmp, check=True)
        for case, rounds in CASES:
            subprocess.run([os.path.join(os.path.abspath(args.bin), "запустить"), case + ".код", "--только-собрать"],
                           cwd=tmp, check=True, capture_output=True)
            c = compare([[os.path.join(tmp, case)], [os.path.join(tmp, "потоки_c"), case]], args.runs)
            if c.out[0] != c.out[1]:
                raise SystemExit("%s: выводы расходятся: %r и %r" % (case, c.out[0], c.out[1]))
            print("%s: лучшее время процессора из %d прогонов (медиана и худшее от лучшего), кругов в секунду стены"
                  % (case, len(c.cpu[0].times)))
            for name, side in (("Плома", 0), ("clang -O0", 1)):
                print("  %-10s %s   %.0f кругов/с" % (name, c.cpu[side].spread(), rounds / c.wall[side].best()))
            print("  отношение  %.2f" % c.ratio())


if __name__ == "__main__":
    main()
