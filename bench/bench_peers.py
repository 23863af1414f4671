"""Time per call of this library beside the peer libraries clifford, kingdon
and gasparse (each one that is installed): gp, op, ip, rev, dual and inv of
full and sparse (vector) multivectors of Cl(4,0) and Cl(3,1), with `neg` of a
one-entry multivector and `blade_count()` as baselines, all in one run.

Every peer result is checked against this library before it is timed; an
operation a peer lacks, or defines differently, is shown as "-" with the
reason below the table. Ratios are the peer's time over this library's. All
calls are timed in turn, three rounds, each keeping its best time.

Usage: python bench/bench_peers.py [BUILD_DIR]
(BUILD_DIR holds the built modules; without it they are imported as installed.)
The peers are never dependencies of the library: install them in a separate
environment (pip install clifford kingdon gasparse numpy) and run this script
from there, naming the build directory.
"""

import importlib
import math
import random

from timing import per_call, use_build_dir

# The library's Cl(3,1) build has e_3 squaring to -1; the peers' Cl(3,1) has
# e1, e2, e3 positive and e4 negative, so blade id bit i is the peers' e(i+1).
ALGEBRAS = [("Cl(4,0)", "mvext_e4m0_real", (4, 0)), ("Cl(3,1)", "mvext_e4m8_real", (3, 1))]
OPERATIONS = ["gp", "op", "ip", "rev", "dual", "inv"]
BINARY = {"gp", "op", "ip"}
PEERS = ["gasparse", "clifford", "kingdon"]


ROUNDS = 3


class Timings:
    """Every call is timed once per round, all calls in turn, and keeps its
    best time: on a shared machine a busy spell then has to hit the same call
    in every round to show."""

    def __init__(self):
        self.calls = []

    def add(self, fn, *args):
        self.calls.append((fn, args, [float("inf")]))
        return self.calls[-1][2]

    def run(self):
        for _ in range(ROUNDS):
            for fn, args, best in self.calls:
                best[0] = min(best[0], per_call(fn, *args, repeat=3, target=0.02))


def blade_name(blade_id):
    return "e" + "".join(str(i + 1) for i in range(4) if blade_id >> i & 1)


class GasparsePeer:
    def __init__(self, p, q):
        import gasparse

        self.ga = gasparse.GA(p, q) if q else gasparse.GA(p)
        self.ops = {"gp": lambda a, b: a * b, "op": lambda a, b: a ^ b, "ip": lambda a, b: a | b,
                    "rev": lambda a: ~a, "dual": lambda a: a.dual()}

    def make(self, coeffs):
        ids = sorted(coeffs)
        return self.ga.mvarray([coeffs[i] for i in ids], basis=[blade_name(i) for i in ids])

    def read(self, x):
        values, bitmaps = x.tolist_as_bitmap()
        return dict(zip(bitmaps, values))


class CliffordPeer:
    def __init__(self, p, q):
        import clifford
        import numpy

        self.np = numpy
        self.layout, _ = clifford.Cl(p, q)
        tuples = self.layout.bladeTupList
        self.position = {sum(1 << (i - 1) for i in t): k for k, t in enumerate(tuples)}
        self.blade_of = {k: b for b, k in self.position.items()}
        self.ops = {"gp": lambda a, b: a * b, "op": lambda a, b: a ^ b, "ip": lambda a, b: a | b,
                    "rev": lambda a: ~a, "dual": lambda a: a.dual(), "inv": lambda a: a.inv()}

    def make(self, coeffs):
        value = self.np.zeros(len(self.position))
        for i, c in coeffs.items():
            value[self.position[i]] = c
        return self.layout.MultiVector(value=value)

    def read(self, x):
        return {self.blade_of[k]: float(v) for k, v in enumerate(x.value)}


class KingdonPeer:
    def __init__(self, p, q):
        from kingdon import Algebra

        self.alg = Algebra(p, q)
        self.ops = {"gp": lambda a, b: a * b, "op": lambda a, b: a ^ b, "ip": lambda a, b: a | b,
                    "rev": lambda a: ~a, "dual": lambda a: a.dual(), "inv": lambda a: a.inv()}

    def make(self, coeffs):
        ids = tuple(sorted(coeffs))
        return self.alg.multivector(values=[coeffs[i] for i in ids], keys=ids)

    def read(self, x):
        return {k: float(v) for k, v in zip(x.keys(), x.values())}


PEER_CLASSES = {"gasparse": GasparsePeer, "clifford": CliffordPeer, "kingdon": KingdonPeer}


def same(got, want, tol=1e-9):
    for k in set(got) | set(want):
        x, y = got.get(k, 0.0), want.get(k, 0.0)
        if not abs(x - y) <= tol * max(1.0, abs(x), abs(y)):
            return False
    return True


def operands(rng, kind):
    if kind == "full":
        ids = range(16)
    else:
        ids = (1, 2, 4, 8)
    # Bounded away from 0 and well conditioned, so inv exists everywhere.
    make = lambda: {i: rng.choice((-1, 1)) * rng.uniform(0.5, 2.0) for i in ids}
    return make(), make()


def main():
    use_build_dir()
    rng = random.Random(12)
    notes = []
    rows = []
    timings = Timings()
    baselines = {}
    for label, module_name, (p, q) in ALGEBRAS:
        mod = importlib.import_module(module_name)
        peers = {}
        for name in PEERS:
            try:
                peers[name] = PEER_CLASSES[name](p, q)
            except ImportError:
                notes.append(f"{name} is not installed")
        one = mod.DynMV()
        one.set(1, 2.0)
        rows.append((label, "baseline", "blade_count()", timings.add(mod.DynMV().blade_count), {}))
        baselines[label] = timings.add(mod.neg, one)
        rows.append((label, "baseline", "neg, one entry", baselines[label], {}))
        for kind in ("full", "sparse"):
            ca, cb = operands(rng, kind)
            a, b = mod.DynMV(), mod.DynMV()
            a.from_dict(ca)
            b.from_dict(cb)
            for op in OPERATIONS:
                fn = getattr(mod, op)
                args = (a, b) if op in BINARY else (a,)
                want = fn(*args).to_dict()
                peer_times = {}
                for name, peer in peers.items():
                    if op not in peer.ops:
                        if kind == "full":
                            notes.append(f"{label}: {name} has no {op}")
                        continue
                    pargs = tuple(peer.make(c) for c in ((ca, cb) if op in BINARY else (ca,)))
                    pfn = peer.ops[op]
                    if not same(peer.read(pfn(*pargs)), want):
                        notes.append(f"{label} {kind} {op}: {name} gives a different result (another definition)")
                        continue
                    peer_times[name] = timings.add(pfn, *pargs)
                rows.append((label, kind, op, timings.add(fn, *args), peer_times))
    timings.run()

    header = f"{'algebra':<8} {'operands':<9} {'call':<15} {'mvext ns':>9}"
    for name in PEERS:
        header += f" {name + ' ns':>12} {'ratio':>6}"
    print(header)
    print("-" * len(header))
    for label, kind, op, ours, peer_times in rows:
        line = f"{label:<8} {kind:<9} {op:<15} {ours[0] * 1e9:>9.0f}"
        for name in PEERS:
            t = peer_times.get(name)
            line += f" {t[0] * 1e9:>12.0f} {t[0] / ours[0]:>6.2f}" if t else f" {'-':>12} {'':>6}"
        print(line)
    print()
    for label, kind, op, ours, _ in rows:
        if kind == "full" and op in ("gp", "rev", "dual"):
            print(f"{label} full {op} / neg of one entry: {ours[0] / baselines[label][0]:.2f}")
    for n in dict.fromkeys(notes):
        print("note:", n)


if __name__ == "__main__":
    main()
