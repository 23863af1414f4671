"""Blade factorization, join, meet and versor factorization."""

import math

import pytest

import mvtest
from mvtest import builds, close, dim4, every, mask8, mv, per_build, real, ref_product

E0, E1, E2, E3 = 1, 2, 4, 8
R2 = 0.7071067811865475  # 1 / sqrt(2) as one division gives it
R2_AGAIN = 0.7071067811865476  # the same factor normalised a second time


GRADE = ("operator()", 200, "All non-zero components of the blade must be of the same grade")
SCALAR = ("FactorizeBlade", 208, "Blade must have grade >= 1")
NO_FACTOR = ("FactorizeBlade", 413, "Cannot factorize blade: no factor vector found")
ZERO_REST = ("FactorizeBlade", 471, "Remaining factor has zero magnitude after peeling off factors")
FACT = ("FactorizeBlade", 481, "Error factorizing blade")
JOIN_ZERO_ONE = ("Join", 554, "Join result has zero magnitude")
JOIN_ZERO = ("Join", 605, "Join result has zero magnitude")
JOIN = ("Join", 624, "Error computing blade join")
MEET_ZERO = ("Meet", 675, "Meet result has zero magnitude")
MEET = ("Meet", 682, "Error computing blade meet")
PASSES = ("FactorizeVersor", 795, "Not a versor: factorization did not finish in 64 passes")
VERSOR = ("FactorizeVersor", 806, "Error factorizing versor")
DIVIDE = ("operator/", 1255, "Error evaluating division of multivector by scalar")
DIVIDED = [("integer division by zero",), DIVIDE]


whole = mvtest.is_integer_build


def e4m0(mod):
    return dim4(mod) and mod.SIGNATURE == 0


def dicts(mvs):
    return [m.to_dict() for m in mvs]


# (build selector, blade, factors)
FACTORS = [
    (real, {E1: 5.0}, [{E1: 1.0}]),
    (every, {3: 1}, [{E1: 1}, {E0: -1}]),
    (every, {3: 2}, [{E1: 1}, {E0: -1}]),  # factors carry no scale
    (real, {3: 1e-7}, [{E0: 1.0}, {E1: 1.0}]),  # null-space fallback: other order and sign
    (real, {E0: 1.0, 3: 1e-13}, [{E0: 1.0, 3: 1e-13}]),  # unpruned
    (mask8, {3: 1.0, 9: 1.0, 10: -1.0}, [{E1: R2, E3: R2}, {E0: -R2, E3: -R2}]),  # null peel, partner e_1
    (whole, {E0: 3, E1: 4}, [{E0: 0, E1: 0}]),  # 3/5 and 4/5 truncate and stay stored
]


@pytest.mark.parametrize("mod,a,want", per_build(FACTORS))
def test_factor_lists(mod, a, want):
    assert dicts(mod.blade_factorize(mv(mod, a))) == want


@pytest.mark.parametrize("real_mod", builds(dim4))
def test_fallback_in_four_dimensions(real_mod):
    # With a grade-3 remainder the fallback meets a single row (the pseudoscalar).
    got = dicts(real_mod.blade_factorize(mv(real_mod, {7: 1e-7})))
    assert len(got) == 3
    opf = {0: 1.0}
    for f in got:
        opf = ref_product("op", opf, f, real_mod.SIGNATURE)
    assert close(opf, {7: 1.0})


# (build selector, a, b, join, meet); None skips that function
JOIN_MEET = [
    (every, {E0: 1}, {E1: 1}, {3: 1}, None),
    (every, {E1: 1}, {E0: 1}, {3: -1}, None),  # the sign follows the first operand on a tie
    (every, {E0: 1}, {6: 1}, {7: 1}, None),
    (every, {3: 2}, {E0: 1}, {3: 1}, None),
    (every, {E0: 1}, {E0: 1}, {E0: 1}, None),
    (every, {0: 3}, {E1: 2}, {E1: 1}, None),  # a scalar yields the other operand normalised
    (e4m0, {3: 1.0}, {6: 1.0}, None, {E1: -1.0}),
    (every, {3: 1}, {3: 1}, {3: 1}, None),
]


@pytest.mark.parametrize("mod,a,b,join,meet", per_build(JOIN_MEET))
def test_join_and_meet_examples(mod, a, b, join, meet):
    if join is not None:
        assert mod.join(mv(mod, a), mv(mod, b)).to_dict() == join
    if meet is not None:
        assert mod.meet(mv(mod, a), mv(mod, b)).to_dict() == meet


# (build selector, a, (scale, factors))
VERSORS = [
    (every, {}, ({0: 1}, [])),
    (every, {0: 5}, ({0: 5}, [])),
    (real, {0: 1e-13}, ({0: 1.0}, [])),  # a scalar that counts as zero becomes 1
    (real, {E1: 2.0}, ({0: 2.0}, [{E1: 1.0}])),
    (every, {3: 1}, ({0: 1}, [{E1: 1}, {E0: 1}])),
    (every, {3: 2}, ({0: 2}, [{E1: 1}, {E0: 1}])),
    (real, {0: 2.0, 3: 1e-13}, ({0: 2.0}, [])),
    (real, {3: 1e-13}, ({0: 1.0}, [])),  # counts as zero: not scaled up to be factorized
    (real, {0: 0.6, 3: 0.8}, ({0: 1.0}, [{E1: 1.0}, {E0: 0.8, E1: 0.6}])),
    (mask8, {E3: 1.0}, ({0: -1.0}, [{E3: 1.0}])),
    (mask8, {E0: 1.0, E3: 1.0}, ({0: 1.0}, [{E0: R2_AGAIN, E3: R2_AGAIN}])),  # null: taken anyway
    # a null blade (e_0 - e_3) e_1 and a trivector that counts as zero until the
    # second run scales it up and never finishes: the first run's result stands
    (mask8, {3: -0.1, 10: -0.1, 13: 2e-13}, ({0: 1.0}, [{E1: -1.0}, {E0: R2_AGAIN, E3: -R2_AGAIN}])),
    # e_0 (e_1 + e_2) small enough that FactorizeBlade drops every term of the
    # contraction: factorized once scaled to unit magnitude
    (real, {3: 8e-7, 5: 8e-7}, ({0: 1.1313708498984761e-06}, [{E1: R2_AGAIN, E2: R2_AGAIN}, {E0: 1.0}])),
]


@pytest.mark.parametrize("mod,a,want", per_build(VERSORS))
def test_versor_examples(mod, a, want):
    scale, factors = mod.blade_factorize_versor(mv(mod, a))
    assert (scale.to_dict(), dicts(factors)) == want


# (function, build selector, operands, error chain)
FAILURES = [
    ("blade_factorize", every, [{}], [SCALAR, FACT]),
    ("blade_factorize", every, [{0: 2}], [SCALAR, FACT]),
    ("blade_factorize", real, [{E0: 1e-13}], [SCALAR, FACT]),
    ("blade_factorize", every, [{E0: 1, 3: 1}], [GRADE, FACT]),
    ("blade_factorize", every, [{0: 1, E0: 1}], [GRADE, FACT]),
    ("blade_factorize", dim4, [{3: 1e-7, 12: 1e-7}], [NO_FACTOR, FACT]),  # not a blade: every column pivots
    # each term of the contraction by the peeled vector is dropped: nothing remains
    ("blade_factorize", real, [{3: 8e-7, 5: 8e-7}], [ZERO_REST, FACT]),
    ("blade_factorize", whole, [{E0: 2**32}], [ZERO_REST, FACT]),  # the square wraps to 0
    ("join", every, [{}, {}], [JOIN_ZERO_ONE, JOIN]),
    ("join", every, [{0: 0}, {E0: 0}], [JOIN_ZERO_ONE, JOIN]),
    ("join", every, [{7: 1}, {E0: 1, 3: 1}], [GRADE, FACT, JOIN]),
    ("join", whole, [{3: 2**32}, {E2: 1}], [JOIN_ZERO, JOIN]),
    ("meet", every, [{}, {}], [JOIN_ZERO_ONE, JOIN, MEET]),
    ("meet", whole, [{5: 4, 6: 3}, {5: 4, 6: 3}], [MEET_ZERO, MEET]),  # the join truncates to zeros
    ("blade_factorize_versor", dim4, [{3: 1e-7, 12: 1e-7}], [NO_FACTOR, FACT, VERSOR]),
    ("blade_factorize_versor", every, [{E0: 1, 6: 1}], [PASSES, VERSOR]),  # cycles every two passes
    ("blade_factorize_versor", real, [{E0: 0.6, 6: 0.8}], [PASSES, VERSOR]),  # the same cycle at magnitude 1
    # not a versor, refused at 413; scaled to unit magnitude it runs to the pass
    # bound instead, and the first failure is the one reported
    ("blade_factorize_versor", dim4, [{E0: 1e-8, 14: 2e-8}], [NO_FACTOR, FACT, VERSOR]),
    ("blade_factorize_versor", whole, [{E0: 3, E1: 3}], [("integer division by zero",), DIVIDE, VERSOR]),
]


def text(site):
    return site[0] if len(site) == 1 else f"{site[0]}, line {site[1]}: {site[2]}"


@pytest.mark.parametrize("mod,fn,args,sites", per_build(FAILURES, at=1))
def test_failures(mod, fn, args, sites):
    with pytest.raises(RuntimeError) as e:
        getattr(mod, fn)(*(mv(mod, d) for d in args))
    assert str(e.value) == "\n".join(text(s) for s in sites)


def test_integer_truncation(whole):
    # A normalised integer factor keeps the quotients' integer parts.
    assert dicts(whole.blade_factorize(mv(whole, {E0: 5, E1: 1}))) == [{E0: 1, E1: 0}]
    assert whole.join(mv(whole, {E0: 3, E1: 4}), mv(whole, {0: 1})).to_dict() == {}
    assert whole.join(mv(whole, {E0: 1}), mv(whole, {E1: 1})).to_dict() == {3: 1}
    scale, factors = whole.blade_factorize_versor(mv(whole, {E0: 3}))
    assert (scale.to_dict(), dicts(factors)) == ({0: 3}, [{E0: 1}])


@pytest.mark.parametrize(
    "fn,args",
    [
        ("blade_factorize", lambda bad, ok: [bad]),
        ("join", lambda bad, ok: [ok, bad]),
        ("meet", lambda bad, ok: [bad, ok]),
        ("blade_factorize_versor", lambda bad, ok: [bad]),
    ],
)
def test_stored_ids_outside_the_algebra(mod, fn, args):
    dim = mod.ALGEBRA_DIM
    bad, ok = mv(mod, {E0: 1, 2 * dim: 0}), mv(mod, {E0: 1})
    with pytest.raises(ValueError, match=rf"^blade id {2 * dim} is outside the valid range 0\.\.{dim - 1}$"):
        getattr(mod, fn)(*args(bad, ok))


def odd_values(mod):
    r = mvtest.rng(41)
    values = [{}, {0: 0}, {0: 3, 7: 1}, {3: 1, 5: 1, 6: 1}, {1: 1, 6: 1}]
    values += [mvtest.random_coeffs(mod, r) for _ in range(4)]
    if mvtest.is_integer_build(mod):
        big, low = 2**63 - 1, -(2**63)
        values += [{1: low}, {3: low, 5: low}, {1: big, 2: big, 4: low}, {3: 2**32, 6: 2**31}, {7: low, 0: -1}]
        values += [{k: r.randint(low, big) for k in range(mod.ALGEBRA_DIM)} for _ in range(4)]
    else:
        values += [{1: math.nan}, {3: math.inf, 5: 1.0}, {1: -math.inf, 2: math.inf}, {6: 1e300, 5: 1e-300}]
        values += [{k: v * 1e-7 for k, v in mvtest.random_coeffs(mod, r).items()} for _ in range(2)]
    return values


# Every chain each function may end in: odd values may fail, but only at a known site.
FACTORIZE_ERRORS = [[SCALAR, FACT], [GRADE, FACT], [NO_FACTOR, FACT], [ZERO_REST, FACT]]
JOIN_ERRORS = [[JOIN_ZERO_ONE, JOIN], [JOIN_ZERO, JOIN]] + [c + [JOIN] for c in FACTORIZE_ERRORS]
ODD_ERRORS = {
    "blade_factorize": FACTORIZE_ERRORS,
    "blade_factorize_versor": [[PASSES, VERSOR], DIVIDED + [VERSOR]]
    + [c + [VERSOR] for c in FACTORIZE_ERRORS + [DIVIDED + [FACT]]],
    "join": JOIN_ERRORS,
    "meet": [[MEET_ZERO, MEET]] + [c + [MEET] for c in JOIN_ERRORS],
}


def vectors(mvs):
    return all(mvtest.grade(k) == 1 for m in mvs for k in m.to_dict())


def test_odd_values_give_a_result_or_a_known_error(mod):
    values = odd_values(mod)
    calls = [(f, [a]) for a in values for f in ("blade_factorize", "blade_factorize_versor")]
    calls += [(f, [a, b]) for a in values for b in values for f in ("join", "meet")]
    for fn, args in calls:
        try:
            got = getattr(mod, fn)(*(mv(mod, d) for d in args))
        except RuntimeError as e:
            assert str(e) in ["\n".join(text(s) for s in c) for c in ODD_ERRORS[fn]], (fn, args)
            continue
        if fn == "blade_factorize":
            assert vectors(got), (fn, args)
        elif fn == "blade_factorize_versor":
            assert set(got[0].to_dict()) <= {0} and vectors(got[1]), (fn, args)
        else:
            assert set(got.to_dict()) <= set(range(mod.ALGEBRA_DIM)), (fn, args)


# ---- properties over random blades and versors of the double builds ----


def random_vector(mod, r, unit=False):
    while True:
        v = {1 << i: r.uniform(-2, 2) for i in range(mod.VECTOR_SPACE_DIM)}
        q = ref_product("gp", v, v, mod.SIGNATURE).get(0, 0.0)
        if abs(q) > 0.1:  # keep clear of null vectors
            return {k: c / math.sqrt(abs(q)) for k, c in v.items()} if unit else v


def random_blade(mod, r, grade):
    b = {0: 1.0}
    for _ in range(grade):
        b = ref_product("op", b, random_vector(mod, r), mod.SIGNATURE)
    return b


def wedge(mod, vectors):
    out = {0: 1.0}
    for v in vectors:
        out = ref_product("op", out, v, mod.SIGNATURE)
    return out


def norm(d):
    return math.sqrt(sum(c * c for c in d.values()))


def test_factors_rebuild_the_blade(real_mod):
    r = mvtest.rng(3)
    for _ in range(80):
        g = r.randint(1, real_mod.VECTOR_SPACE_DIM)
        b = random_blade(real_mod, r, g)
        factors = dicts(real_mod.blade_factorize(mv(real_mod, b)))
        assert len(factors) == g
        for f in factors:
            assert all(mvtest.grade(k) == 1 for k in f) and math.isclose(norm(f), 1.0)
        opf = wedge(real_mod, factors)
        if real_mod.SIGNATURE == 0:
            assert close(opf, {k: c / norm(b) for k, c in b.items()})
        else:
            k = max(b, key=lambda k: abs(b[k]))
            ratio = opf[k] / b[k]
            assert ratio > 0 and close(opf, {k: c * ratio for k, c in b.items()})


def test_join_and_meet_of_random_blades(real_mod):
    r = mvtest.rng(9)
    dim, sig = real_mod.VECTOR_SPACE_DIM, real_mod.SIGNATURE
    for _ in range(60):
        ga, gb = r.randint(1, dim), r.randint(1, dim)
        a, b = random_blade(real_mod, r, ga), random_blade(real_mod, r, gb)
        j = real_mod.join(mv(real_mod, a), mv(real_mod, b))
        assert real_mod.grades(j) == [min(dim, ga + gb)]
        assert math.isclose(real_mod.magnitude(j), 1.0)
        for x in (a, b):
            assert close(ref_product("op", x, j.to_dict(), sig), {})
        m = real_mod.meet(mv(real_mod, a), mv(real_mod, b))
        assert real_mod.grades(m) == [max(0, ga + gb - dim)]
        assert math.isclose(real_mod.magnitude(m), 1.0)
        if ga + gb > dim:
            for f in dicts(real_mod.blade_factorize(m)):
                for x in (a, b):
                    assert close(ref_product("op", f, x, sig), {})


def test_random_versors(real_mod):
    r = mvtest.rng(12)
    for _ in range(80):
        k = r.randint(1, real_mod.VECTOR_SPACE_DIM)
        v = mv(real_mod, {0: r.uniform(0.5, 2)})
        for _ in range(k):
            v = real_mod.gp(v, mv(real_mod, random_vector(real_mod, r, unit=True)))
        scale, factors = real_mod.blade_factorize_versor(v)
        assert len(factors) == k
        rest = v
        for h in factors:
            assert math.isclose(real_mod.magnitude(h), 1.0)
            rest = real_mod.gp(rest, h)
        assert close(rest.to_dict(), scale.to_dict(), 1e-12)


def test_large_versor_needing_more_passes_than_basis_vectors():
    # Two vectors of length 100: the rounding of the products stays above the
    # absolute tolerance for two passes more than the grade needs.
    mod = mvtest.load("mvext_e3m0_real")
    a = mv(mod, {E0: 37.02430710356314, E1: 90.61212001661505, E2: 20.460801294074365})
    b = mv(mod, {E0: 78.73885124491895, E1: -9.373672767252257, E2: -60.92887298713967})
    scale, factors = mod.blade_factorize_versor(mod.gp(a, b))
    assert len(factors) > mod.VECTOR_SPACE_DIM
    s = scale.to_dict()
    assert list(s) == [0] and math.isclose(s[0], mod.magnitude(a) * mod.magnitude(b), rel_tol=1e-15)
    rest = mod.gp(a, b)
    for h in factors:
        rest = mod.gp(rest, h)
    assert close(rest.to_dict(), s, 1e-15 * s[0])


def rebuild_error(mod, v, scale, factors):
    """Largest |V h_1 ... h_n - scale| relative to |V|."""
    rest = v
    for h in factors:
        rest = mod.gp(rest, h)
    diff = mod.sub(rest, scale).to_dict()
    return max(map(abs, diff.values()), default=0.0) / mod.magnitude(v)


# Pairs of vectors whose product the passes refused before the retry on the
# versor scaled to unit magnitude: one ran into the pass bound, one left
# FactorizeBlade a top-grade part that was only rounding.
LARGE_PAIRS = [
    ([-512, 214, 115, -732], [-242, 876, 237, -29]),
    ([-468, 129, -520, -607], [469, -36, 108, 714]),
]


@pytest.mark.parametrize("a,b", LARGE_PAIRS)
def test_large_versors_refused_by_the_plain_passes(a, b):
    mod = mvtest.load("mvext_e4m0_real")
    v = mod.gp(*(mv(mod, {1 << i: float(x) for i, x in enumerate(c)}) for c in (a, b)))
    scale, factors = mod.blade_factorize_versor(v)
    assert list(scale.to_dict()) == [0] and len(factors) == 2
    assert math.isclose(scale.get(0), norm(v.to_dict()), rel_tol=1e-12)
    assert rebuild_error(mod, v, scale, factors) <= 1e-12


def test_versors_of_vectors_up_to_length_1000(real_mod):
    # Lengths log-uniform in [1, 1000]: in four dimensions about a third of these
    # versors leave rounding that never falls below the absolute tolerance.
    r = mvtest.rng(1000)
    dim = real_mod.VECTOR_SPACE_DIM
    for _ in range(300):
        v = mv(real_mod, {0: 1.0})
        for _ in range(r.randint(1, dim)):
            length = 10 ** r.uniform(0, 3)
            unit = random_vector(real_mod, r, unit=True)
            v = real_mod.gp(v, mv(real_mod, {k: c * length for k, c in unit.items()}))
        scale, factors = real_mod.blade_factorize_versor(v)
        assert list(scale.to_dict()) == [0] and vectors(factors)
        assert rebuild_error(real_mod, v, scale, factors) <= 1e-9, v.to_dict()


def inverse_rebuild_error(mod, v, scale, factors):
    """Largest |scale hn^-1 ... h1^-1 - V| relative to |V|, with no tolerance;
    infinite when a factor is null."""
    sig = mod.SIGNATURE
    rebuilt = scale.to_dict()
    for h in reversed(dicts(factors)):
        q = ref_product("gp", h, h, sig).get(0, 0.0)
        if abs(q) <= 1e-12:
            return math.inf
        rebuilt = ref_product("gp", rebuilt, {k: c / q for k, c in h.items()}, sig)
    v = v.to_dict()
    return max(abs(rebuilt.get(k, 0.0) - v.get(k, 0.0)) for k in set(rebuilt) | set(v)) / norm(v)


# The passes finish, but rounding (large coefficients) or the tolerance (small
# ones) leaves no scalar part, so the scale would be replaced by 1.
SCALE_LOST = [
    # v.v is about 0.45 |v|^2; the plain passes gave two null factors of three
    ("mvext_e4m8_real", {E0: 1963508499675.721, E1: -479368262439.15546, E2: -1446801000819.33, E3: 1675315785991.5566}, 1),
    # a bivector; the plain passes gave one factor
    ("mvext_e3m0_real", {3: -1.0205502898517428e-13, 5: 1.0820958391050347e-12, 6: 1.2675981887335155e-12}, 2),
]


@pytest.mark.parametrize("name,a,count", SCALE_LOST)
def test_versors_whose_scale_the_plain_passes_lose(name, a, count):
    mod = mvtest.load(name)
    v = mv(mod, a)
    scale, factors = mod.blade_factorize_versor(v)
    assert list(scale.to_dict()) == [0] and len(factors) == count
    assert inverse_rebuild_error(mod, v, scale, factors) <= 1e-9


def test_long_vectors_have_no_null_factor():
    # Lengths 1e9 to 1e150: the plain passes ended about once in 270 with the
    # scale replaced by 1 and null factors.
    mod = mvtest.load("mvext_e4m8_real")
    r = mvtest.rng(150)
    for _ in range(2000):
        length = 10 ** r.uniform(9, 150)
        v = mv(mod, {k: c * length for k, c in random_vector(mod, r, unit=True).items()})
        scale, factors = mod.blade_factorize_versor(v)
        assert inverse_rebuild_error(mod, v, scale, factors) <= 1e-9, v.to_dict()
