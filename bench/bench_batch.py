"""Time per multivector and peak memory of the batch functions on a list of
100,000 full multivectors of Cl(4,0): to_matrix_batch over all 16 blades and
product_matrix_array_gp/ip/op over all blades as columns and rows.

Peak memory is the rise of the process's resident high-water mark during one
call over its resident size before it (Linux: the mark is reset through
/proc/self/clear_refs), shown beside the size of the returned array.

Usage: python bench/bench_batch.py [BUILD_DIR] [COUNT]
"""

import gc
import importlib
import random
import sys
import time

from timing import use_build_dir


def resident(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1]) * 1024
    raise RuntimeError(f"{field} not in /proc/self/status")


def measure(call, repeat=5):
    """(best seconds per call, largest peak rise in bytes, result bytes)."""
    best, peak, size = float("inf"), 0, 0
    for _ in range(repeat):
        gc.collect()
        with open("/proc/self/clear_refs", "w") as refs:
            refs.write("5")
        before = resident("VmRSS:")
        start = time.perf_counter()
        result = call()
        best = min(best, time.perf_counter() - start)
        peak = max(peak, resident("VmHWM:") - before)
        size = result.nbytes
        del result
    return best, peak, size


def main():
    use_build_dir()
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
    mod = importlib.import_module("mvext_e4m0_real")
    rng = random.Random(3)
    mvs = []
    for _ in range(count):
        a = mod.DynMV()
        a.from_dict({k: rng.uniform(-1.0, 1.0) for k in range(mod.ALGEBRA_DIM)})
        mvs.append(a)
    ids = list(range(mod.ALGEBRA_DIM))
    calls = [("to_matrix_batch", lambda: mod.to_matrix_batch(mvs, ids))]
    for kind in ("gp", "ip", "op"):
        f = getattr(mod, f"product_matrix_array_{kind}")
        calls.append((f"product_matrix_array_{kind}", lambda f=f: f(mvs, ids, ids)))
    header = f"{'call (' + str(count) + ' multivectors)':<36} {'ns/mv':>8} {'result MB':>10} {'peak MB':>8} {'peak/result':>12}"
    print(header)
    print("-" * len(header))
    for label, call in calls:
        call()  # warm up: first-touch of the allocator's pages
        seconds, peak, size = measure(call)
        print(f"{label:<36} {seconds / count * 1e9:>8.1f} {size / 1e6:>10.1f} {peak / 1e6:>8.1f} {peak / size:>12.2f}")


if __name__ == "__main__":
    main()
