"""Timing shared by the run-time benchmark scripts: the best wall time of several runs of a command
and its output, so a slow start-up or a busy machine in one run does not count."""
import subprocess
import time


def best_time(command, runs):
    best, out = None, None
    for _ in range(runs):
        start = time.perf_counter()
        p = subprocess.run(command, capture_output=True, check=True)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
        out = p.stdout
    return best, out
