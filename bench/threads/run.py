#!/usr/bin/env python3
"""Run-time benchmark of thread turn-taking: two `детерминировано` threads taking turns at every
loop pass (эстафета.код), and handing values through a channel (передача.код), against the same
work in C with POSIX threads, a mutex, condition variables and a turn variable (потоки.c) built
with clang -O0, in one run. Outputs must agree; the best of the runs counts. Round trips per
second: one round trip is both threads having had the turn once (эстафета) or one value sent and
received (передача).

    python3 bench/threads/run.py --bin build/bin [--runs 3]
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
CASES = [("эстафета", 200000), ("передача", 100000)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="folder with запустить")
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="плома-bench-") as tmp:
        for name in ["потоки.c", "ходы.h"] + [case + ".код" for case, _ in CASES]:
            shutil.copy(os.path.join(HERE, name), tmp)
        subprocess.run(["clang", "-O0", "потоки.c", "-o", "потоки_c", "-lpthread"], cwd=tmp, check=True)
        for case, rounds in CASES:
            subprocess.run([os.path.join(os.path.abspath(args.bin), "запустить"), case + ".код", "--только-собрать"],
                           cwd=tmp, check=True, capture_output=True)
            t_p, out_p = best_time([os.path.join(tmp, case)], args.runs)
            t_c, out_c = best_time([os.path.join(tmp, "потоки_c"), case], args.runs)
            if out_p != out_c:
                raise SystemExit("%s: выводы расходятся: %r и %r" % (case, out_p, out_c))
            print("%-9s Плома %.3f с (%.0f кругов/с)   clang -O0 %.3f с (%.0f кругов/с)   отношение %.2f"
                  % (case, t_p, rounds / t_p, t_c, rounds / t_c, t_p / t_c))


if __name__ == "__main__":
    main()
