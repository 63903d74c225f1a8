"""Timing shared by the run-time benchmark scripts: the two sides of a comparison (a Плома program and
its C twin) run in turns, the order swapped each round, so that a busy spell of the machine falls on
both; each side counts its best processor time (user and system of the child). On a shared machine a
run is only ever slowed down, and small programs fall in two modes that a median or a few runs would
let decide the ratio, so the runs go on, up to three times the least number, until a few of them have
met the best again. The same rules as the C++ benchmarks' bench/process.h."""
import resource
import subprocess
import time

CONFIRMATIONS = 3  # runs within 5 % of the best, the best among them
NEAR = 0.05
MODE_GAP = 1.25  # sorted neighbours further apart than this split two modes


class Sample:
    """The times of one side's runs."""

    def __init__(self):
        self.times = []

    def best(self):
        return min(self.times)

    def median(self):
        t = sorted(self.times)
        n = len(t)
        return t[n // 2] if n % 2 else (t[n // 2 - 1] + t[n // 2]) / 2

    def worst(self):
        return max(self.times)

    def near_best(self):
        return sum(1 for t in self.times if t <= self.best() * (1 + NEAR))

    def fast_mode(self):
        """The runs below the widest gap between sorted neighbours over MODE_GAP; 0 for one mode. A
        lone slowest run is a disturbed one, not a mode."""
        t = sorted(self.times)
        border, gap = 0, MODE_GAP
        for i in range(1, len(t) - 1):
            if t[i - 1] > 0 and t[i] / t[i - 1] > gap:
                border, gap = i, t[i] / t[i - 1]
        return border

    def spread(self):
        """The best with the median and the worst beside it, and the modes when there are two."""
        b = self.best()
        text = "%.3f с (медиана +%.0f %%, худшее +%.0f %%" % (b, (self.median() / b - 1) * 100,
                                                              (self.worst() / b - 1) * 100)
        fast = self.fast_mode()
        if fast:
            text += "; режимы %d + %d" % (fast, len(self.times) - fast)
        return text + ")"


class Comparison:
    """Processor and wall times of both sides, and what each printed."""

    def __init__(self):
        self.cpu = [Sample(), Sample()]
        self.wall = [Sample(), Sample()]
        self.out = [None, None]

    def ratio(self):
        return self.cpu[0].best() / self.cpu[1].best()

    def settled(self, least):
        return all(len(s.times) >= least and s.near_best() >= CONFIRMATIONS for s in self.cpu)


def run_once(command):
    """Processor time (user and system of the child), wall time and output of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    p = subprocess.run(command, capture_output=True, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall, p.stdout


def compare(commands, least):
    """Runs the two commands in turns, at least `least` times each and up to three times as many."""
    c = Comparison()
    for round_ in range(3 * least):
        if c.settled(least):
            break
        for step in range(2):
            side = (step + round_) % 2
            cpu, wall, c.out[side] = run_once(commands[side])
            c.cpu[side].times.append(cpu)
            c.wall[side].times.append(wall)
    return c
