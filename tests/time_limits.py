"""Time limits of the test harnesses, from one setting.

A limit only stops a run that hangs, so its base is generous for a busy two-core machine; every
limit is that base times PLOMA_TEST_TIME_SCALE (a positive number, 1 when unset), so a slower
machine, an emulator or a heavier checker raises all of them at once.
"""
import os
import sys


def scale():
    text = os.environ.get("PLOMA_TEST_TIME_SCALE", "1")
    try:
        value = float(text)
    except ValueError:
        value = 0
    if value <= 0:
        sys.exit("PLOMA_TEST_TIME_SCALE должно быть положительным числом, а не %r" % text)
    return value


def limit(seconds):
    """The limit in seconds of a step whose base limit is `seconds`."""
    return seconds * scale()


# Base limits shared by the harnesses.
RUN_SECONDS = 300        # building a program, or running one natively
VALGRIND_SECONDS = 1200  # a program under memcheck or helgrind, which run it tens of times slower
