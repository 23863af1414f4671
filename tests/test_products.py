"""Geometric, inner, outer and scalar products with their reverse/conjugate
variants, checked against the brute-force reference algebra and identities."""

import math

import pytest

import mvtest
from mvtest import close, mv, random_coeffs, ref_conjugate, ref_product, ref_reverse

KINDS = ["gp", "ip", "op"]


def pruned(d):
    return {k: v for k, v in d.items() if v != 0}


def involute(name, A, sig):
    return ref_reverse(A) if name == "rev" else ref_conjugate(A, sig)


def operand_pairs(mod, seed=7):
    """Full and sparse random operand pairs."""
    rng = mvtest.rng(seed)
    counts = [None, 1, 2, 3, mod.ALGEBRA_DIM // 2]
    return [(random_coeffs(mod, rng, ca), random_coeffs(mod, rng, cb)) for ca in counts for cb in counts]


def same(mod, got, want, tol=1e-12):
    if mvtest.is_integer_build(mod):
        return got == pruned(want)
    return close(got, want, tol)


@pytest.mark.parametrize("kind", KINDS)
def test_products_match_reference(mod, kind):
    for A, B in operand_pairs(mod):
        got = getattr(mod, kind)(mv(mod, A), mv(mod, B)).to_dict()
        assert same(mod, got, ref_product(kind, A, B, mod.SIGNATURE)), (A, B)


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("inv", ["rev", "conj"])
@pytest.mark.parametrize("fa,fb", [(False, False), (True, False), (False, True), (True, True)])
def test_flag_variants_equal_products_of_involuted_operands(mod, kind, inv, fa, fb):
    fn = getattr(mod, f"{kind}_{inv}")
    sig = mod.SIGNATURE
    for A, B in operand_pairs(mod, seed=11):
        want = ref_product(kind, involute(inv, A, sig) if fa else A, involute(inv, B, sig) if fb else B, sig)
        assert same(mod, fn(mv(mod, A), fa, mv(mod, B), fb).to_dict(), want), (A, B)


@pytest.mark.parametrize("kind", KINDS)
def test_flag_variants_follow_the_plain_kernel_exactly(mod, kind):
    plain = getattr(mod, kind)
    rng = mvtest.rng(3)
    for _ in range(5):
        a, b = mvtest.random_mv(mod, rng), mvtest.random_mv(mod, rng)
        for inv, involution in (("rev", mod.rev), ("conj", mod.conj)):
            flagged = getattr(mod, f"{kind}_{inv}")
            assert flagged(a, False, b, False).to_dict() == plain(a, b).to_dict()
            # Both flags: inv(b a), summed in the order of b a.
            assert flagged(a, True, b, True).to_dict() == involution(plain(b, a)).to_dict()
        if mod.SIGNATURE == 0:
            for fa in (False, True):
                for fb in (False, True):
                    r = getattr(mod, f"{kind}_rev")(a, fa, b, fb).to_dict()
                    assert getattr(mod, f"{kind}_conj")(a, fa, b, fb).to_dict() == r


def test_identities(mod):
    rng = mvtest.rng(5)
    vec_ids = [1 << i for i in range(mod.VECTOR_SPACE_DIM)]
    for _ in range(10):
        a, b, c = (mvtest.random_mv(mod, rng) for _ in range(3))
        assert same(mod, mod.gp(mod.gp(a, b), c).to_dict(), mod.gp(a, mod.gp(b, c)).to_dict(), 1e-9)
        u = mv(mod, {i: v for i, v in random_coeffs(mod, rng).items() if i in vec_ids})
        w = mv(mod, {i: v for i, v in random_coeffs(mod, rng).items() if i in vec_ids})
        assert mod.op(u, w).to_dict() == mod.neg(mod.op(w, u)).to_dict()
        assert mod.op(u, u).blade_count() == 0
        assert same(mod, mod.gp(u, w).to_dict(), mod.add(mod.ip(u, w), mod.op(u, w)).to_dict())
        # The scalar product is the scalar part of the geometric product.
        assert same(mod, {0: mod.sp(a, b)}, {0: mod.gp(a, b).get(0)})


E0, E1, E2, E3 = 1, 2, 4, 8

# (function, a, b, expected), in every build.
PRODUCT_CASES = [
    ("gp", {E1: 1}, {E0: 1}, {3: -1}),
    ("gp", {E0: 1}, {E0: 1}, {0: 1}),
    ("ip", {3: 1}, {E0: 1}, {E1: -1}),
    ("ip", {E0: 1}, {3: 1}, {E1: 1}),
    ("op", {E0: 1}, {E0: 1}, {}),
    ("op", {0: 2}, {E0: 1, 6: 3}, {E0: 2, 6: 6}),
    ("ip", {0: 2}, {E0: 1, 6: 3}, {}),
    ("gp", {E0: 1, E1: 1}, {E0: 1, E1: -1}, {3: -2}),  # the scalar terms cancel and are pruned
    ("gp", {}, {E0: 1}, {}),
    ("ip", {E0: 1}, {}, {}),
    ("op", {}, {}, {}),
    ("gp_rev", {}, {E0: 1}, {}),
    ("op_conj", {E0: 1}, {}, {}),
]


@pytest.mark.parametrize("fn,A,B,want", PRODUCT_CASES)
def test_listed_cases(mod, fn, A, B, want):
    f = getattr(mod, fn)
    args = (mv(mod, A), mv(mod, B)) if "_" not in fn else (mv(mod, A), True, mv(mod, B), True)
    got = f(*args).to_dict()
    assert got == want
    assert all(type(v) is (int if mvtest.is_integer_build(mod) else float) for v in got.values())


@pytest.mark.parametrize("mod", mvtest.builds(mvtest.dim4))
def test_signature_mask_sign(mod):
    want = -1 if mod.SIGNATURE & 8 else 1
    e3 = mv(mod, {E3: 1.0})
    assert mod.gp(e3, e3).to_dict() == {0: want}
    assert mod.sp(e3, e3) == want
    assert type(mod.sp(e3, e3)) is float


def test_terms_are_tested_before_summation(real_mod):
    tiny = mv(real_mod, {E0: 1e-7})
    assert real_mod.gp(tiny, tiny).blade_count() == 0
    # Two terms of 6e-13 would sum above the tolerance; each is dropped alone.
    a = mv(real_mod, {E0: 6e-7, E1: 6e-7})
    b = mv(real_mod, {E0: 1e-6, E1: 1e-6})
    assert real_mod.gp(a, b).to_dict() == {}
    assert real_mod.sp(a, b) == pytest.approx(1.2e-12)  # sp has no tolerance test


def test_nan_is_kept(real_mod):
    got = real_mod.gp(mv(real_mod, {E0: math.nan}), mv(real_mod, {E0: 1.0, E1: 0.0}))
    assert set(got.to_dict()) == {0, 3}
    assert all(math.isnan(v) for v in got.to_dict().values())
    assert math.isnan(real_mod.sp(mv(real_mod, {E0: math.nan}), mv(real_mod, {E0: 0.0})))


def test_sp(mod):
    assert mod.sp(mv(mod, {E0: 2}), mv(mod, {E1: 3})) == 0
    assert mod.sp(mv(mod, {3: 2, 7: 5}), mv(mod, {3: 3, 7: 1})) == -6 - 5  # both square to -1
    assert type(mod.sp(mv(mod, {}), mv(mod, {}))) is (int if mvtest.is_integer_build(mod) else float)
    if not mvtest.is_integer_build(mod):
        assert mod.sp(mv(mod, {E0: 1e-13}), mv(mod, {E0: 1.0})) == 1e-13


HUGE = [2**62, -(2**63), 2**63 - 1, 3 * 2**61 + 12345, -(2**40) - 7]


def test_integer_products_wrap(whole):
    rng = mvtest.rng(9)
    for _ in range(20):
        A = {i: rng.choice(HUGE) * rng.choice([1, -1, 3]) for i in rng.sample(range(8), 4)}
        B = {i: rng.choice(HUGE) for i in rng.sample(range(8), 4)}
        A = {k: mvtest.wrap64(v) for k, v in A.items()}
        for kind in KINDS:
            want = {k: mvtest.wrap64(v) for k, v in ref_product(kind, A, B, 0).items()}
            assert getattr(whole, kind)(mv(whole, A), mv(whole, B)).to_dict() == pruned(want)
        got = whole.gp_rev(mv(whole, A), True, mv(whole, B), True).to_dict()
        assert got == pruned({k: mvtest.wrap64(v) for k, v in ref_product("gp", ref_reverse(A), ref_reverse(B), 0).items()})
        want_sp = sum(x * B[k] * (-1 if (mvtest.grade(k) // 2) % 2 else 1) for k, x in A.items() if k in B)
        assert whole.sp(mv(whole, A), mv(whole, B)) == mvtest.wrap64(want_sp)
    # 2^62 * 4 = 2^64 wraps to 0: the term is dropped and no entry is made.
    assert whole.gp(mv(whole, {E0: 2**62}), mv(whole, {E0: 4})).to_dict() == {}


BLADE_RULE_FUNCTIONS = ["gp", "op", "ip", "gp_rev", "gp_conj", "ip_rev", "ip_conj", "op_rev", "op_conj", "sp"]


@pytest.mark.parametrize("fn", BLADE_RULE_FUNCTIONS)
def test_ids_outside_the_algebra_are_rejected(mod, fn):
    bad = mv(mod, {0: 1, mod.ALGEBRA_DIM: 1})
    good = mv(mod, {E0: 1})
    f = getattr(mod, fn)
    for a, b in ((bad, good), (good, bad)):
        args = (a, b) if fn in ("gp", "op", "ip", "sp") else (a, False, b, False)
        with pytest.raises(ValueError, match=rf"^blade id {mod.ALGEBRA_DIM} is outside the valid range 0\.\.{mod.ALGEBRA_DIM - 1}$"):
            f(*args)
    assert bad.to_dict() == {0: 1, mod.ALGEBRA_DIM: 1}


def test_keywords_and_type_errors(mod):
    a, b = mv(mod, {E0: 1}), mv(mod, {E1: 1})
    assert mod.gp_conj(b=b, conj_b=True, a=a, conj_a=False).to_dict() == mod.gp(a, b).to_dict()
    with pytest.raises(TypeError):
        mod.gp(a, None)
    other = mvtest.load("mvext_e4m8_real" if mod.__name__ != "mvext_e4m8_real" else "mvext_e4m0_real")
    with pytest.raises(TypeError):
        mod.ip(a, other.DynMV())
