#!/usr/bin/env python3
"""Differential test: random Плома programs against their C twins built by clang.

For every seed, generate.py writes a program and its twin; `запустить --только-собрать` builds the
one and `clang -O0` the other; both run, and their exit codes and standard output must be equal and
their error streams empty. A seed that fails keeps its pair in the failures folder (named by the
seed, with what differed) and is printed; the run goes on.

Seeds go in batches: the twins of a batch are compiled and linked by one clang call into one
executable that runs the twin named by its argument, which halves the time spent in clang. A batch
whose twins do not build is built again one twin at a time to find the culprit.

Usage: run.py --bin BUILD/bin [--seeds FIRST-LAST] [--jobs N] [--keep FOLDER]
              [--features a,b] [--without a,b] [--clang PATH]
Exit code 0 when every seed agrees, 1 otherwise.
"""
import argparse
import concurrent.futures
import difflib
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from time_limits import RUN_SECONDS, limit  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402

BATCH = 10
C_FLAGS = ["-O0", "-w", "-ffp-contract=off"]


def run(cmd, cwd, seconds=RUN_SECONDS):
    try:
        p = subprocess.run(cmd, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, timeout=limit(seconds))
    except subprocess.TimeoutExpired:
        return None
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def first_difference(a, b):
    lines = list(difflib.unified_diff(a.splitlines(), b.splitlines(), "Плома", "C", n=2, lineterm=""))
    return "\n".join(lines[:20])


def build_twins(work, seeds, args):
    """Builds the twins of the seeds into one executable; returns its path or a message per seed."""
    sources = []
    for s in seeds:
        with open(os.path.join(work, str(s), "программа.c"), encoding="utf-8") as f:
            text = f.read().replace("\nint main(void) {", "\nint twin_%d(void) {" % s, 1)
        name = os.path.join(work, "twin_%d.c" % s)
        with open(name, "w", encoding="utf-8") as f:
            f.write(text)
        sources.append(name)
    lines = ["#include <stdlib.h>"] + ["int twin_%d(void);" % s for s in seeds]
    lines += ["int main(int argc, char** argv) {", "    switch (atoi(argv[1])) {"]
    lines += ["    case %d: return twin_%d();" % (s, s) for s in seeds]
    lines += ["    }", "    return 99;", "}", ""]
    with open(os.path.join(work, "twins.c"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    built = run([args.clang] + C_FLAGS + ["twins.c"] + sources + ["-o", "twins", "-lm"], work)
    if built is not None and built[0] == 0:
        return os.path.join(work, "twins"), {}
    failures = {}
    for s in seeds:
        one = run([args.clang] + C_FLAGS + ["-c", sources[seeds.index(s)], "-o", "twin_%d.o" % s], work)
        if one is None or one[0] != 0:
            failures[s] = "C: сборка не удалась\n" + ("время вышло" if one is None else one[2])
    if not failures:
        failures = {s: "C: сборка не удалась\n" + ("время вышло" if built is None else built[2]) for s in seeds}
    return None, failures


def compare(folder, twins, seed, args):
    built = run([os.path.join(args.bin, "запустить"), "--только-собрать", "программа.код"], folder)
    if built is None or built[0] != 0:
        return "Плома: сборка не удалась\n" + ("время вышло" if built is None else built[1] + built[2])
    got_p = run(["./программа"], folder)
    got_c = run([twins, str(seed)], folder)
    if got_p is None or got_c is None:
        return "время вышло: " + ("Плома" if got_p is None else "C")
    out = []
    if got_p[0] != got_c[0]:
        out.append("код возврата: Плома %d, C %d" % (got_p[0], got_c[0]))
    if got_p[2] or got_c[2]:
        out.append("поток ошибок:\nПлома: %s\nC: %s" % (got_p[2].strip(), got_c[2].strip()))
    if got_p[1] != got_c[1]:
        out.append("вывод различается:\n" + first_difference(got_p[1], got_c[1]))
    return "\n".join(out) or None


def check_batch(seeds, args, features):
    """{seed: description of the difference} for the seeds whose programs disagree."""
    problems = {}
    with tempfile.TemporaryDirectory(prefix="плома-сверка-") as work:
        for s in seeds:
            prog_p, prog_c = generate.generate(s, features)
            os.makedirs(os.path.join(work, str(s)))
            with open(os.path.join(work, str(s), "программа.код"), "w", encoding="utf-8") as f:
                f.write(prog_p)
            with open(os.path.join(work, str(s), "программа.c"), "w", encoding="utf-8") as f:
                f.write(prog_c)
        twins, problems = build_twins(work, seeds, args)
        for s in seeds:
            if s not in problems:
                problem = compare(os.path.join(work, str(s)), twins, s, args)
                if problem:
                    problems[s] = problem
        if args.keep:
            for s, problem in problems.items():
                dest = os.path.join(args.keep, str(s))
                shutil.rmtree(dest, ignore_errors=True)
                os.makedirs(dest)
                for name in ("программа.код", "программа.c"):
                    shutil.copy(os.path.join(work, str(s), name), dest)
                with open(os.path.join(dest, "отличие.txt"), "w", encoding="utf-8") as f:
                    f.write(problem + "\n")
    return problems


def seed_range(text):
    """The seeds of "FIRST-LAST", or of several such ranges and single seeds joined by commas."""
    seeds = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        seeds += range(int(first), int(last or first) + 1)
    return seeds


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bin", required=True, help="folder holding запустить")
    ap.add_argument("--seeds", default="1-300", help="FIRST-LAST (default 1-300)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--keep", help="where failing pairs are kept (default: differential-failures beside the "
                                   "--bin folder; '' keeps none)")
    ap.add_argument("--features", help="comma-separated features to switch on")
    ap.add_argument("--without", help="comma-separated features to switch off")
    ap.add_argument("--clang", default=shutil.which("clang") or "clang")
    args = ap.parse_args()
    args.bin = os.path.abspath(args.bin)
    if args.keep is None:
        args.keep = os.path.join(os.path.dirname(args.bin), "differential-failures")
    if args.keep:
        args.keep = os.path.abspath(args.keep)
    features = generate.parse_features(args.features, args.without)
    failed = run_batches(seed_range(args.seeds), BATCH, args.jobs, lambda b: check_batch(b, args, features))
    if failed and args.keep:
        print("pairs kept in " + args.keep)
    return 1 if failed else 0


def run_batches(seeds, size, jobs, check):
    """Runs check (batch of seeds → {seed: problem}) over the seeds on a pool of jobs, printing each
    problem as it comes and a summary at the end; returns the failing seeds."""
    batches = [seeds[i:i + size] for i in range(0, len(seeds), size)]
    start = time.monotonic()
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        for done in concurrent.futures.as_completed([pool.submit(check, b) for b in batches]):
            for seed, problem in sorted(done.result().items()):
                failed.append(seed)
                print("seed %d: %s" % (seed, problem), flush=True)
    failed.sort()
    print("%d seeds, %d failed%s, %.1f s" % (len(seeds), len(failed),
                                             (": " + " ".join(map(str, failed))) if failed else "",
                                             time.monotonic() - start))
    return failed


if __name__ == "__main__":
    sys.exit(main())
