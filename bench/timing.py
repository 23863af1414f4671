"""Shared timing for the benchmarks: best time per call over several runs."""

import sys
import timeit


def use_build_dir():
    """An optional first argument names a directory holding the built modules."""
    if len(sys.argv) > 1:
        sys.path.insert(0, sys.argv[1])


def per_call(fn, *args, repeat=5, target=0.05):
    """Best time per call in seconds over `repeat` runs of about `target` seconds."""
    timer = timeit.Timer(lambda: fn(*args))
    number, elapsed = timer.autorange()
    number = max(1, int(number * target / max(elapsed, 1e-9)))
    return min(timer.repeat(repeat=repeat, number=number)) / number


def baseline(mod):
    """The cheapest bound call of a module: blade_count on an existing DynMV."""
    return per_call(mod.DynMV().blade_count)
