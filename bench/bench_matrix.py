"""Time per call of product_matrix_gp over all blades, of the full
product_tensor_gp (as many entries as ALGEBRA_DIM such matrices) and of inv
(in the integer build also gp_mod and inv modulo a prime) on full
multivectors, beside the cheapest bound call (DynMV().blade_count() on an
existing instance) in the same run.

Usage: python bench/bench_matrix.py [BUILD_DIR]
(BUILD_DIR holds the built modules; without it they are imported as installed.)
"""

import importlib
import random

from timing import baseline, per_call, use_build_dir

MODULES = ["mvext_e4m0_real", "mvext_e4m8_real", "mvext_e3m0_real", "mvext_e3m0_whole"]


def main():
    use_build_dir()
    rng = random.Random(5)
    header = f"{'module':<17} {'call':<28} {'ns/call':>10} {'baseline ns':>12} {'ratio':>7}"
    print(header)
    print("-" * len(header))
    for name in MODULES:
        mod = importlib.import_module(name)
        integer = name.endswith("_whole")
        a = mod.DynMV()
        a.from_dict({k: rng.randint(1, 9) if integer else rng.uniform(-2.0, 2.0) for k in range(mod.ALGEBRA_DIM)})
        ids = list(range(mod.ALGEBRA_DIM))
        base = baseline(mod)
        n = mod.ALGEBRA_DIM
        rows = [
            (f"product_matrix_gp {n}x{n}", per_call(mod.product_matrix_gp, a, ids, ids)),
            (f"product_tensor_gp {n}x{n}x{n}", per_call(mod.product_tensor_gp, ids, ids, ids)),
        ]
        if integer:
            # 2^32 - 5 is prime: every operand with an invertible matrix inverts.
            p = 4294967291
            rows.append(("gp_mod (full multivectors)", per_call(mod.gp_mod, a, a, p)))
            rows.append(("inv(a, p) (full multivector)", per_call(mod.inv, a, p)))
        else:
            rows.append(("inv (full multivector)", per_call(mod.inv, a)))
        for label, t in rows:
            print(f"{name:<17} {label:<28} {t * 1e9:>10.0f} {base * 1e9:>12.0f} {t / base:>7.1f}")


if __name__ == "__main__":
    main()
