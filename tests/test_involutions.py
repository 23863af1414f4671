"""Reverse, conjugate, grade projection and tests, duals, complement and the
versor product."""

import math

import pytest

import mvtest
from mvtest import close, dim3, dim4, every, mask8, mv, per_build, random_coeffs, ref_conjugate, ref_product, ref_reverse

E0, E1, E2, E3 = 1, 2, 4, 8


def same(mod, got, want, tol=1e-12):
    if mvtest.is_integer_build(mod):
        return got == {k: v for k, v in want.items() if v != 0}
    return close(got, want, tol)


def pseudoscalar_inverse(mod):
    """I^-1 = I / (I I) as a dict."""
    I = mod.PSEUDOSCALAR_ID
    ii = ref_product("gp", {I: 1}, {I: 1}, mod.SIGNATURE)[0]
    return {I: ii}


# (function, build selector, a, expected)
CASES = [
    ("rev", dim4, {3: 1}, {3: -1}),
    ("rev", dim4, {7: 2}, {7: -2}),
    ("rev", dim4, {15: 3}, {15: 3}),
    ("rev", dim3, {7: 3}, {7: -3}),
    ("rev", every, {0: 1, E0: 2, 3: 0}, {0: 1, E0: 2}),  # pruned after the sign pass
    ("conj", mask8, {E3: 1}, {E3: -1}),
    ("conj", mask8, {E0: 1}, {E0: 1}),
    ("conj", mask8, {9: 1}, {9: 1}),
    ("conj", mask8, {3: 1}, {3: -1}),
    ("conj", mask8, {15: 1}, {15: -1}),
    ("dual", dim3, {3: 1}, {E2: 1}),
    ("ldual", dim3, {3: 1}, {E2: -1}),
    ("dual", dim3, {0: 1}, {7: -1}),
    ("dual", dim3, {7: -1}, {0: -1}),
    ("dual", mask8, {0: 1}, {15: -1}),
    ("ldual", mask8, {E3: 1}, {7: -1}),
    ("complement", every, {0: 1}, "I"),
    ("complement", every, {0: 1, 3: 0, 5: 2}, "complement"),
    ("dual", every, {}, {}),
]


@pytest.mark.parametrize("mod,fn,A,want", per_build(CASES, at=1))
def test_listed_cases(mod, fn, A, want):
    I = mod.PSEUDOSCALAR_ID
    if want == "I":
        want = {I: 1}
    elif want == "complement":
        want = {k ^ I: v for k, v in A.items() if v != 0}
    assert getattr(mod, fn)(mv(mod, A)).to_dict() == want


def test_grade_projection_and_grades(mod):
    a = mv(mod, {0: 1, E0: 1, 3: 3, E2: 0, 7: 5})
    assert mod.grades(a) == [0, 1, 2, 3]
    assert mod.grades(mv(mod, {0: 1, E0: 1, 3: 3, E2: 0})) == [0, 1, 2]
    assert mod.grades(mv(mod, {1: 0, 6: 0})) == []
    assert mod.grades(mv(mod)) == []
    assert mod.grade_proj(a, 1).to_dict() == {E0: 1}  # the stored 0 of e_2 is pruned
    assert mod.grade_proj(a, mod.VECTOR_SPACE_DIM + 1).blade_count() == 0
    assert mod.grade_proj(a, 2**32 - 1).blade_count() == 0
    assert mod.grade_proj(mv(mod), 0).blade_count() == 0
    for bad in (-1, 2**32):
        with pytest.raises(TypeError):
            mod.grade_proj(a, bad)
        with pytest.raises(TypeError):
            mod.is_grade(a, bad)


def test_is_grade(mod):
    for g in (0, 1, 4, 99):
        assert mod.is_grade(mv(mod), g)
    assert mod.is_grade(mv(mod, {E0: 1, E1: 2, 3: 0}), 1)
    assert not mod.is_grade(mv(mod, {E0: 1, 3: 1}), 1)
    assert not mod.is_grade(mv(mod, {E0: 1}), 2)


def test_tolerance_of_grade_tests(real_mod):
    a = mv(real_mod, {0: 1e-13, E0: 1.0})
    assert real_mod.is_grade(a, 1)
    assert real_mod.grades(a) == [1]
    nan = mv(real_mod, {0: math.nan, E0: 1.0})
    assert real_mod.grades(nan) == [0, 1]
    assert not real_mod.is_grade(nan, 1)


def test_involutions_match_reference(mod):
    rng = mvtest.rng(21)
    for count in (None, 1, 3):
        A = random_coeffs(mod, rng, count)
        a = mv(mod, A)
        assert mod.rev(a).to_dict() == ref_reverse(A)
        assert mod.conj(a).to_dict() == ref_conjugate(A, mod.SIGNATURE)
        assert mod.rev(mod.rev(a)).to_dict() == A
        assert mod.conj(mod.conj(a)).to_dict() == A
        assert mod.complement(mod.complement(a)).to_dict() == A
        if mod.SIGNATURE == 0:
            assert mod.conj(a).to_dict() == mod.rev(a).to_dict()
        # Duals against the products with the pseudoscalar.
        I = mod.PSEUDOSCALAR_ID
        assert same(mod, mod.dual(a).to_dict(), ref_product("gp", A, pseudoscalar_inverse(mod), mod.SIGNATURE))
        assert same(mod, mod.ldual(a).to_dict(), ref_product("gp", {I: 1}, A, mod.SIGNATURE))
        # The double dual is the blade times (I I)^-1.
        sign = 1 if (mod.VECTOR_SPACE_DIM, mod.SIGNATURE) == (4, 0) else -1
        assert mod.dual(mod.dual(a)).to_dict() == {k: sign * v for k, v in A.items()}
        # Grade projections sum back to the multivector.
        total = mv(mod)
        for g in range(mod.VECTOR_SPACE_DIM + 1):
            part = mod.grade_proj(a, g)
            assert mod.is_grade(part, g)
            total = mod.add(total, part)
        assert total.to_dict() == A
        assert mod.grades(a) == sorted({mvtest.grade(k) for k in A})


def unit_vectors(mod, rng):
    """Unit vectors whose reflection keeps the sum of squared coefficients."""
    vectors = [{1 << i: 1} for i in range(mod.VECTOR_SPACE_DIM)]
    if mvtest.is_integer_build(mod):
        return vectors + [{E1: -1}]
    # With e_3 of negative square, reflect in the positive subspace only.
    for _ in range(5):
        c = {1 << i: rng.uniform(-1, 1) for i in range(3)}
        n = math.sqrt(sum(v * v for v in c.values()))
        vectors.append({k: v / n for k, v in c.items()})
    return vectors


def test_vp_with_unit_vector_is_a_reflection(mod):
    rng = mvtest.rng(8)
    for N in unit_vectors(mod, rng):
        n = mv(mod, N)
        for _ in range(3):
            X = {k: v for k, v in random_coeffs(mod, rng).items() if mvtest.grade(k) == 1}
            x = mv(mod, X)
            r = mod.vp(n, x)
            assert mod.grades(r) == [1]
            assert mod.magnitude_sq(r) == pytest.approx(mod.magnitude_sq(x), rel=1e-12)
            want = ref_product("gp", ref_product("gp", N, X, mod.SIGNATURE), ref_reverse(N), mod.SIGNATURE)
            assert same(mod, r.to_dict(), want)


def test_vp_general_versor(mod):
    rng = mvtest.rng(4)
    for _ in range(5):
        V, X = random_coeffs(mod, rng, 3), random_coeffs(mod, rng)
        want = ref_product("gp", ref_product("gp", V, X, mod.SIGNATURE), ref_reverse(V), mod.SIGNATURE)
        v, x = mv(mod, V), mv(mod, X)
        assert same(mod, mod.vp(v, x).to_dict(), want, 1e-9)
        # Bit for bit the two kernels: (V X), then times rev(V) with V as the outer loop.
        assert mod.vp(v, x).to_dict() == mod.gp_rev(mod.gp(v, x), False, v, True).to_dict()


def test_vp_edge_cases(mod):
    b = mv(mod, {E0: 1, 3: 2})
    assert mod.vp(mv(mod, {0: 3}), b).to_dict() == {E0: 9, 3: 18}  # no normalisation
    assert mod.vp(mv(mod), b).blade_count() == 0
    assert mod.vp(b, mv(mod)).blade_count() == 0


def test_vp_drops_tiny_terms_of_the_first_product(real_mod):
    # V X = 1e-13 e_0 is dropped against V's precision, so nothing is left.
    assert real_mod.vp(mv(real_mod, {0: 1e-6}), mv(real_mod, {E0: 1e-7})).blade_count() == 0


BLADE_RULE_FUNCTIONS = [
    ("rev", ()),
    ("conj", ()),
    ("grade_proj", (1,)),
    ("grades", ()),
    ("is_grade", (1,)),
    ("complement", ()),
    ("dual", ()),
    ("ldual", ()),
]


@pytest.mark.parametrize("fn,extra", BLADE_RULE_FUNCTIONS)
def test_ids_outside_the_algebra_are_rejected(mod, fn, extra):
    bad = mv(mod, {E0: 1, 2**31: 1})
    with pytest.raises(ValueError, match=rf"^blade id {2**31} is outside the valid range 0\.\.{mod.ALGEBRA_DIM - 1}$"):
        getattr(mod, fn)(bad, *extra)


def test_vp_rejects_ids_outside_the_algebra(mod):
    bad, good = mv(mod, {mod.ALGEBRA_DIM: 1}), mv(mod, {E0: 1})
    for args in ((bad, good), (good, bad)):
        with pytest.raises(ValueError, match=f"blade id {mod.ALGEBRA_DIM} "):
            mod.vp(*args)


