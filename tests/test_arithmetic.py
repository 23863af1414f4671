"""Entry-wise arithmetic, norms and tests: add, sub, neg, scale, scalar,
magnitude_sq, magnitude, is_zero, is_scalar, project_to."""

import math

import pytest

import mvtest
from mvtest import mv, random_coeffs

NAN, INF = math.nan, math.inf
I64_MAX, I64_MIN = 2**63 - 1, -(2**63)


def call(mod, fn, args):
    """Calls mod.fn with dict arguments turned into DynMV; a DynMV result as a dict."""
    r = getattr(mod, fn)(*(mv(mod, a) if isinstance(a, dict) else a for a in args))
    return r.to_dict() if isinstance(r, mod.DynMV) else r


# (function, arguments, expected) in every build; dicts stand for DynMV.
CASES = [
    ("scalar", ({},), 0),
    ("magnitude_sq", ({},), 0),
    ("magnitude", ({},), 0.0),
    ("is_zero", ({},), True),
    ("is_scalar", ({},), True),
    ("neg", ({},), {}),
    ("scale", ({}, 3), {}),
    ("add", ({}, {1: 2, 4: 0}), {1: 2}),
    ("add", ({1: 1, 2: 0}, {}), {1: 1}),
    ("add", ({1: 1, 2: 3}, {1: 1, 2: 3, 5: 0}), {1: 2, 2: 6}),
    ("sub", ({1: 1, 2: 3, 6: 0}, {1: 1, 2: 3, 6: 0}), {}),
    ("sub", ({1: 1}, {2: 3}), {1: 1, 2: -3}),
    ("neg", ({0: 1, 5: -2, 6: 0}, ), {0: -1, 5: 2, 6: 0}),
    ("scale", ({1: 2, 3: -1}, 0), {}),
    ("scale", ({1: 2, 3: -1}, -3), {1: -6, 3: 3}),
    ("scalar", ({0: 7, 1: 2},), 7),
    ("scalar", ({1: 2},), 0),
    ("magnitude_sq", ({1: 3, 2: 4},), 25),
    ("magnitude", ({1: 3, 2: 4},), 5.0),
    ("magnitude", ({1: 1, 2: 1},), "sqrt2"),
    ("is_zero", ({1: 0, 2: 0},), True),
    ("is_zero", ({1: 0, 2: 1},), False),
    ("is_scalar", ({0: 5, 3: 0},), True),
    ("is_scalar", ({3: 1},), False),
    ("project_to", ({1: 1, 2: 2}, {2: 5, 4: 7}), {2: 5}),
    ("project_to", ({1: 1, 2: 2}, {}), {}),
    ("project_to", ({1: 1, 2: 0, 3: 4}, {1: 1, 2: 0, 3: 4}), {1: 1, 3: 4}),
    # Stored ids outside the algebra are ordinary entries here.
    ("add", ({16: 1}, {2**32 - 1: 2}), {16: 1, 2**32 - 1: 2}),
    ("sub", ({16: 1}, {16: 1}), {}),
    ("neg", ({99: 1},), {99: -1}),
    ("scale", ({99: 1}, 2), {99: 2}),
    ("magnitude_sq", ({99: 2, 0: 1},), 5),
    ("is_scalar", ({0: 1, 99: 1},), False),
    ("is_zero", ({99: 1},), False),
    ("project_to", ({99: 1, 1: 1}, {99: 3}), {99: 3}),
]


@pytest.mark.parametrize("fn,args,want", CASES)
def test_cases(mod, fn, args, want):
    got = call(mod, fn, args)
    if want == "sqrt2":
        want = 1.0 if mvtest.is_integer_build(mod) else math.sqrt(2)
    assert got == want
    integer = mvtest.is_integer_build(mod)
    if fn in ("scalar", "magnitude_sq"):
        assert type(got) is (int if integer else float)
    elif fn == "magnitude":
        assert type(got) is float
    elif isinstance(got, dict):
        assert all(type(v) is (int if integer else float) for v in got.values())


# Cases that involve the tolerance 1e-12, signed zeros, NaN and infinity.
REAL_CASES = [
    ("add", ({}, {1: 1e-13, 2: 1.0}), {2: 1.0}),
    ("add", ({1: 1e-13}, {}), {}),
    ("add", ({1: 1.0}, {1: -1.0 + 1e-13}), {}),
    ("add", ({1: 1.0, 2: 1e-13}, {1: 1.0, 2: 1e-13}), {1: 2.0}),
    ("add", ({1: 1.0}, {1: NAN}), {1: NAN}),
    ("sub", ({1: INF}, {1: INF}), {1: NAN}),
    ("neg", ({1: 1e-13, 2: 0.0},), {1: -1e-13, 2: -0.0}),
    ("scale", ({1: 1.0, 2: 1e-6}, 1e-7), {1: 1e-7}),
    ("scale", ({1: INF}, 0.0), {1: NAN}),
    ("scalar", ({0: 1e-13},), 1e-13),
    ("magnitude_sq", ({0: 1e-7},), 1e-7 * 1e-7),  # no tolerance test
    ("magnitude", ({1: INF},), INF),
    ("is_zero", ({0: NAN},), False),
    ("is_zero", ({0: 1e-12, 1: -1e-12},), True),
    ("is_scalar", ({0: 5.0, 3: 1e-13},), True),
    ("is_scalar", ({3: 0.5},), False),
    ("is_scalar", ({0: NAN},), True),
    ("project_to", ({1: 1.0, 2: 2.0}, {1: 1e-13, 2: NAN}), {2: NAN}),
]


def same_value(x, y):
    if isinstance(x, float) and isinstance(y, float):
        if math.isnan(x) or math.isnan(y):
            return math.isnan(x) and math.isnan(y)
        return x == y and math.copysign(1, x) == math.copysign(1, y)
    return x == y


@pytest.mark.parametrize("fn,args,want", REAL_CASES)
def test_real_cases(real_mod, fn, args, want):
    got = call(real_mod, fn, args)
    if isinstance(want, dict):
        assert list(got) == sorted(want) and all(same_value(got[k], want[k]) for k in want)
    else:
        assert same_value(got, want)


WHOLE_CASES = [
    ("magnitude", ({1: 1, 2: 1},), 1.0),
    ("magnitude", ({1: 3, 2: 4, 4: 1},), 5.0),
    ("magnitude_sq", ({1: 1, 2: 1},), 2),
    # 64-bit arithmetic wraps in two's complement.
    ("add", ({1: I64_MAX}, {1: 1}), {1: I64_MIN}),
    ("sub", ({1: I64_MIN}, {1: 1}), {1: I64_MAX}),
    ("sub", ({}, {1: I64_MIN}), {1: I64_MIN}),
    ("neg", ({1: I64_MIN},), {1: I64_MIN}),
    ("scale", ({1: 2**62, 2: 3}, 4), {2: 12}),
    ("scale", ({1: I64_MIN}, -1), {1: I64_MIN}),
    ("magnitude_sq", ({1: 2**32},), 0),
    ("magnitude_sq", ({1: 3037000500},), mvtest.wrap64(3037000500**2)),
    # A sum of squares that wrapped negative has no root: 0.0.
    ("magnitude", ({1: 3037000500},), 0.0),
    ("magnitude", ({1: 3037000499},), 3037000499.0),
]


@pytest.mark.parametrize("fn,args,want", WHOLE_CASES)
def test_whole_cases(whole, fn, args, want):
    assert call(whole, fn, args) == want


def test_scale_argument_types(mod):
    a = mv(mod, {1: 3})
    assert mod.scale(a, 2).to_dict() == {1: 6}
    assert mod.scale(s=2, a=a).to_dict() == {1: 6}
    if mvtest.is_integer_build(mod):
        with pytest.raises(TypeError):
            mod.scale(a, 2.0)
    else:
        assert mod.scale(a, 0.5).to_dict() == {1: 1.5}
    with pytest.raises(TypeError):
        mod.add(a, None)


def test_identities(mod):
    rng = mvtest.rng(17)
    for count in (None, 2, 5):
        A, B = random_coeffs(mod, rng, count), random_coeffs(mod, rng)
        a, b = mv(mod, A), mv(mod, B)
        want = {k: A.get(k, 0) + B.get(k, 0) for k in set(A) | set(B)}
        assert mvtest.close(mod.add(a, b).to_dict(), want, 1e-15)
        assert mod.sub(a, b).to_dict() == mod.add(a, mod.neg(b)).to_dict()
        assert mod.neg(mod.neg(a)).to_dict() == A
        assert mod.neg(a).blade_count() == a.blade_count()
        # Scaling is the geometric product with a scalar, term for term.
        assert mod.scale(a, 3).to_dict() == mod.gp(mv(mod, {0: 3}), a).to_dict()
        # e_k conj(e_k) = +1, so <a conj(a)>_0 is the sum of squares, term for term.
        assert mod.magnitude_sq(a) == mod.sp(a, mod.conj(a))
        root = math.sqrt(mod.magnitude_sq(a))
        assert mod.magnitude(a) == (float(int(root)) if mvtest.is_integer_build(mod) else root)
        assert mod.project_to(a, b).to_dict() == {k: B[k] for k in A if k in B}
        assert a.to_dict() == A and b.to_dict() == B  # arguments are never modified


