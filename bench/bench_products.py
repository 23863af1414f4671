"""Time per call of gp, ip and op in the double builds, beside the cheapest
bound call (DynMV().blade_count() on an existing instance) in the same run.

Usage: python bench/bench_products.py [BUILD_DIR]
(BUILD_DIR holds the built modules; without it they are imported as installed.)
"""

import importlib
import random

from timing import baseline, per_call, use_build_dir

MODULES = ["mvext_e4m0_real", "mvext_e4m8_real", "mvext_e3m0_real"]
PRODUCTS = ["gp", "ip", "op"]


def make(mod, rng, count):
    ids = sorted(rng.sample(range(mod.ALGEBRA_DIM), count))
    a = mod.DynMV()
    a.from_dict({i: rng.uniform(-3.0, 3.0) for i in ids})
    return a


def main():
    use_build_dir()
    rng = random.Random(2024)
    header = f"{'module':<17} {'operands':<18} {'call':<5} {'ns/call':>10} {'baseline ns':>12} {'ratio':>7}"
    print(header)
    print("-" * len(header))
    for name in MODULES:
        mod = importlib.import_module(name)
        base = baseline(mod)
        cases = [("full", mod.ALGEBRA_DIM, mod.ALGEBRA_DIM)] + [(f"sparse {n}x{n}", n, n) for n in (1, 2, 3)]
        for label, ca, cb in cases:
            a, b = make(mod, rng, ca), make(mod, rng, cb)
            for kind in PRODUCTS:
                t = per_call(getattr(mod, kind), a, b)
                print(f"{name:<17} {label:<18} {kind:<5} {t * 1e9:>10.0f} {base * 1e9:>12.0f} {t / base:>7.1f}")


if __name__ == "__main__":
    main()
