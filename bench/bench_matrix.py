"""Timing of product_matrix_gp and inv on full multivectors, against the
cheapest call of a module (blade_count on an existing DynMV) in the same run.

Run with the modules on PYTHONPATH:  python bench/bench_matrix.py
"""

import importlib
import random
import timeit

MODULES = ["mvext_e4m0_real", "mvext_e4m8_real", "mvext_e3m0_real", "mvext_e3m0_whole"]


def per_call(stmt, number):
    # Best of several repeats, in microseconds per call.
    return min(timeit.repeat(stmt, number=number, repeat=7)) / number * 1e6


def main():
    rng = random.Random(5)
    print(f"{'module':18} {'operation':34} {'us/call':>9} {'x baseline':>11}")
    for name in MODULES:
        mod = importlib.import_module(name)
        integer = name.endswith("_whole")
        a = mod.DynMV()
        for k in range(mod.ALGEBRA_DIM):
            a.set(k, rng.randint(1, 9) if integer else rng.uniform(-2.0, 2.0))
        ids = list(range(mod.ALGEBRA_DIM))
        probe = mod.DynMV()

        base = per_call(probe.blade_count, 200000)
        rows = [("DynMV().blade_count() (baseline)", base)]
        rows.append((f"product_matrix_gp {mod.ALGEBRA_DIM}x{mod.ALGEBRA_DIM}",
                     per_call(lambda: mod.product_matrix_gp(a, ids, ids), 20000)))
        if not integer:
            rows.append(("inv (full multivector)", per_call(lambda: mod.inv(a), 5000)))
        for label, t in rows:
            print(f"{name:18} {label:34} {t:9.3f} {t / base:11.1f}")


if __name__ == "__main__":
    main()
