"""Time per call of blade_factorize_versor in the double builds, beside the
cheapest bound call (DynMV().blade_count() on an existing instance) and beside
{1: 1, 6: 1} (e0 + e12, no versor: refused after a second run on it divided by
its magnitude sqrt(2)) in the same run.

A refused non-versor of magnitude exactly 1, {1: 0.6, 6: 0.8}, gets no second
run, so it should cost about half of {1: 1, 6: 1}.

Usage: python bench/bench_versor.py [BUILD_DIR]
(BUILD_DIR holds the built modules; without it they are imported as installed.)
"""

import importlib

from timing import baseline, per_call, use_build_dir

MODULES = ["mvext_e4m0_real", "mvext_e4m8_real", "mvext_e3m0_real"]
REFERENCE = {1: 1.0, 6: 1.0}
CASES = [
    ("e0 + e12, refused", REFERENCE),
    ("0.6 e0 + 0.8 e12, refused", {1: 0.6, 6: 0.8}),
    ("rotor 0.6 + 0.8 e01", {0: 0.6, 3: 0.8}),
]


def factorize_or_refuse(mod, a):
    try:
        mod.blade_factorize_versor(a)
    except RuntimeError:
        pass


def main():
    use_build_dir()
    header = f"{'module':<17} {'multivector':<27} {'ns/call':>10} {'baseline':>9} {'/ baseline':>11} {'/ e0 + e12':>11}"
    print(header)
    print("-" * len(header))
    for name in MODULES:
        mod = importlib.import_module(name)
        base = baseline(mod)
        times = {}
        for label, coeffs in CASES:
            a = mod.DynMV()
            a.from_dict(coeffs)
            times[label] = per_call(factorize_or_refuse, mod, a)
        ref = times[CASES[0][0]]
        for label, t in times.items():
            print(f"{name:<17} {label:<27} {t * 1e9:>10.0f} {base * 1e9:>9.0f} {t / base:>11.1f} {t / ref:>11.2f}")


if __name__ == "__main__":
    main()
