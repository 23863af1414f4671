"""Blade inverse and pseudo-inverse, projection onto a blade and rejection
from it, single and over lists."""

import math

import pytest

import mvtest
from mvtest import builds, chain, close, every, mask8, mv, per_build, real, ref_product

E0, E1, E2, E3 = 1, 2, 4, 8


INV = ("InverseBlade", 70, "Blade is not invertible: IP(A, reverse(A)) is zero")
INV_W = ("InverseBlade", 79, "Error computing blade inverse")
PINV = ("PseudoInverseBlade", 130, "Blade is not pseudo-invertible: IP(A, conjugate(A)) is zero")
PINV_W = ("PseudoInverseBlade", 139, "Error computing blade pseudo-inverse")
GRADE_N = ("operator()", 976, "N_l must have components of only one grade")
GRADE_A = ("operator()", 1002, "A_k contains a component whose grade is not in [1, grade(N_l)]")
PROJ = ("Project", 1012, "Error computing blade projection")
PROJ_U = ("ProjectUnsafe", 887, "Error computing blade projection")
PROJ_L = ("Project", 1046, "Error computing blade projection")
REJ = ("Reject", 1148, "Error computing blade rejection")
REJ_L = ("Reject", 1180, "Error computing blade rejection")


def call(mod, fn, *dicts):
    return getattr(mod, fn)(*(mv(mod, d) for d in dicts)).to_dict()


# (function, build selector, operands, expected to_dict)
CASES = [
    ("blade_inverse", real, [{E1: 2.0}], {E1: 0.5}),
    ("blade_inverse", every, [{6: 1}], {6: -1}),
    ("blade_inverse", real, [{E1: 1.0, E2: 1.0}], {E1: 0.5, E2: 0.5}),
    ("blade_pseudo_inverse", mask8, [{E0: 1.0, E3: 1.0}], {E0: 0.5, E3: -0.5}),
    ("blade_inverse", mask8, [{E3: 2.0}], {E3: -0.5}),
    ("blade_project", every, [{E1: 2, E2: 3}, {E1: 1}], {E1: 2}),
    ("blade_reject", every, [{E1: 2, E2: 3}, {E1: 1}], {E2: 3}),
    ("blade_project", every, [{E1: 1}, {6: 1}], {E1: 1}),
    ("blade_project", every, [{0: 3, 6: 1}, {}], {}),  # zero N: A is not examined
    ("blade_project", real, [{0: 3.0}, {E1: 1e-13, 6: -1e-13}], {}),
    ("blade_project", every, [{}, {E1: 1}], {}),
    ("blade_project", real, [{E1: 1.0}, {E1: 1.0, 6: 1e-13}], {E1: 1.0}),
    ("blade_project", real, [{0: 1e-13, E1: 1.0}, {E1: 1.0}], {E1: 1.0}),
    ("blade_reject", every, [{0: 2}, {}], {0: 2}),
    # a null blade is projected with its pseudo-inverse
    ("blade_project", mask8, [{E0: 1.0}, {E0: 1.0, E3: 1.0}], {E0: 0.5, E3: -0.5}),
    # integer build: the scalar divides with truncation
    ("blade_inverse", mvtest.is_integer_build, [{E1: 2}], {}),
    ("blade_inverse", mvtest.is_integer_build, [{E1: 1, E2: 1}], {}),
    ("blade_inverse", mvtest.is_integer_build, [{E1: -1}], {E1: -1}),
    ("blade_project", mvtest.is_integer_build, [{E1: 3, E2: 1}, {E1: 1}], {E1: 3}),
    ("blade_project", mvtest.is_integer_build, [{E1: 3, E2: 1}, {E1: 2}], {}),  # N^-1 = 2 e1 / 4 = 0
]


@pytest.mark.parametrize("mod,fn,args,want", per_build(CASES, at=1))
def test_listed_cases(mod, fn, args, want):
    assert call(mod, fn, *args) == want


# (function, build selector, operands, error chain)
FAILURES = [
    ("blade_inverse", every, [{0: 5}], [INV, INV_W]),
    ("blade_inverse", every, [{}], [INV, INV_W]),
    ("blade_inverse", real, [{E1: 1e-7}], [INV, INV_W]),  # its term 1e-14 is dropped
    ("blade_inverse", mask8, [{E0: 1.0, E3: 1.0}], [INV, INV_W]),
    ("blade_pseudo_inverse", every, [{0: 2}], [PINV, PINV_W]),
    ("blade_project", every, [{E1: 1}, {E1: 1, 6: 1}], [GRADE_N, PROJ]),
    ("blade_project", every, [{0: 3}, {E1: 1}], [GRADE_A, PROJ]),
    ("blade_project", every, [{6: 1}, {E1: 1}], [GRADE_A, PROJ]),
    ("blade_project", every, [{E1: 1}, {0: 2}], [GRADE_A, PROJ]),
    ("blade_project", every, [{}, {0: 2}], [PINV, PINV_W, PROJ_U, PROJ]),
    ("blade_reject", every, [{0: 3}, {E1: 1}], [GRADE_A, PROJ, REJ]),
    ("blade_reject", every, [{}, {0: 2}], [PINV, PINV_W, PROJ_U, PROJ, REJ]),
]


@pytest.mark.parametrize("mod,fn,args,sites", per_build(FAILURES, at=1))
def test_failures(mod, fn, args, sites):
    with pytest.raises(RuntimeError) as e:
        call(mod, fn, *args)
    assert str(e.value) == chain(*sites)


def test_inverse_blade_tests_exactly_zero(real_mod):
    # A NaN scalar passes the exact test; a tiny scalar gives huge coefficients.
    got = call(real_mod, "blade_inverse", {E1: math.nan})
    assert math.isnan(got[E1])
    assert call(real_mod, "blade_inverse", {E1: 1e-5}) == {E1: 1e-5 / (1e-5 * 1e-5)}


@pytest.mark.parametrize("real_mod", builds(mask8))
def test_near_null_blade(real_mod):
    # <N rev(N)> is -2^-51 here: not exactly zero for the inverse, but zero by
    # the tolerance, so the projection takes the pseudo-inverse.
    c = 1.0 + 2.0**-52
    n = {E0: 1.0, E3: c}
    s = -(c * c) + 1.0
    assert call(real_mod, "blade_inverse", n) == {E0: 1.0 / s, E3: c / s}
    assert close(call(real_mod, "blade_project", {E0: 1.0}, n), {E0: 0.5, E3: -0.5})


def test_integer_extremes_do_not_trap(whole):
    # The sum of squares of -2^63 wraps to 0: not invertible rather than a trap.
    with pytest.raises(RuntimeError) as e:
        call(whole, "blade_inverse", {E1: -(2**63)})
    assert str(e.value) == chain(INV, INV_W)
    assert call(whole, "blade_inverse", {E1: 1, E2: -(2**63)}) == {E1: 1, E2: -(2**63)}
    assert call(whole, "blade_project", {E1: -(2**63)}, {E1: 1}) == {E1: -(2**63)}


# ---- lists ----


def test_lists_match_single_forms_unpruned(mod):
    items = [{E1: 2, E2: 3}, {E1: 1}, {}]
    n = {E1: 1}
    proj = mod.blade_project_vec([mv(mod, d) for d in items], mv(mod, n))
    rej = mod.blade_reject_vec(tuple(mv(mod, d) for d in items), mv(mod, n))
    assert [p.to_dict() for p in proj] == [{E1: 2}, {E1: 1}, {}]
    # the cancelled entry stays stored in the list form only
    assert [r.to_dict() for r in rej] == [{E1: 0, E2: 3}, {E1: 0}, {}]
    assert call(mod, "blade_reject", items[0], n) == {E2: 3}


def test_empty_list_ignores_n(mod):
    bad = {mod.ALGEBRA_DIM: 1, 0: 1, E1: 1, 6: 1}
    assert mod.blade_project_vec([], mv(mod, bad)) == []
    assert mod.blade_reject_vec([], mv(mod, bad)) == []


@pytest.mark.parametrize("fn,sites", [("blade_project_vec", [GRADE_A, PROJ, PROJ_L]),
                                      ("blade_reject_vec", [GRADE_A, PROJ, REJ, REJ_L])])
def test_list_stops_at_first_failure(mod, fn, sites):
    items = [mv(mod, {E1: 1}), mv(mod, {0: 1}), mv(mod, {6: 1})]
    with pytest.raises(RuntimeError) as e:
        getattr(mod, fn)(items, mv(mod, {E1: 1}))
    assert str(e.value) == chain(*sites)


# ---- ids outside the algebra and odd values ----


@pytest.mark.parametrize(
    "fn,args",
    [
        ("blade_inverse", lambda bad, ok: [bad]),
        ("blade_pseudo_inverse", lambda bad, ok: [bad]),
        ("blade_project", lambda bad, ok: [ok, bad]),
        ("blade_reject", lambda bad, ok: [bad, ok]),
        ("blade_project_vec", lambda bad, ok: [[ok, bad], ok]),
        ("blade_reject_vec", lambda bad, ok: [[ok], bad]),
    ],
)
def test_stored_ids_outside_the_algebra(mod, fn, args):
    dim = mod.ALGEBRA_DIM
    bad, ok = mv(mod, {E1: 1, dim: 0}), mv(mod, {E1: 1})
    with pytest.raises(ValueError, match=rf"^blade id {dim} is outside the valid range 0\.\.{dim - 1}$"):
        getattr(mod, fn)(*args(bad, ok))


ODD = [{}, {0: 0.0}, {E1: math.nan}, {E1: math.inf, E2: 1.0}, {0: 1.0, E1: 2.0, 6: 3.0}, {3: 1e-300}]

# Every chain each function may end in: odd values may fail, but only at a known site.
PROJECT_ERRORS = [[GRADE_N, PROJ], [GRADE_A, PROJ], [PINV, PINV_W, PROJ_U, PROJ]]
ODD_ERRORS = {
    "blade_inverse": [[INV, INV_W]],
    "blade_pseudo_inverse": [[PINV, PINV_W]],
    "blade_project": PROJECT_ERRORS,
    "blade_reject": [c + [REJ] for c in PROJECT_ERRORS],
}


def test_odd_values_give_a_result_or_a_known_error(real_mod):
    r = mvtest.rng(5)
    values = ODD + [mvtest.random_coeffs(real_mod, r) for _ in range(5)]
    for a in values:
        for fn, args in [(f, [a, n]) for n in values for f in ("blade_project", "blade_reject")] + [
            (f, [a]) for f in ("blade_inverse", "blade_pseudo_inverse")
        ]:
            try:
                got = call(real_mod, fn, *args)
            except RuntimeError as e:
                assert str(e) in [chain(*c) for c in ODD_ERRORS[fn]], (fn, args)
                continue
            assert set(got) <= set(range(real_mod.ALGEBRA_DIM)), (fn, args)
            if "inverse" in fn:  # reverse or conjugate, then a scalar division: the blades stay
                assert set(got) <= set(a), (fn, args)


# ---- properties over random blades ----


def random_vector(mod, r):
    return {1 << i: r.uniform(-2, 2) for i in range(mod.VECTOR_SPACE_DIM)}


def random_blade(mod, r, grade):
    b = {0: 1.0}
    for _ in range(grade):
        b = ref_product("op", b, random_vector(mod, r), mod.SIGNATURE)
    return b


def test_inverse_of_random_blades(real_mod):
    r = mvtest.rng(17)
    for _ in range(60):
        b = random_blade(real_mod, r, r.randint(1, real_mod.VECTOR_SPACE_DIM))
        inv = call(real_mod, "blade_inverse", b)
        assert close(ref_product("gp", b, inv, real_mod.SIGNATURE), {0: 1.0})
        pinv = mv(real_mod, call(real_mod, "blade_pseudo_inverse", b))
        assert math.isclose(real_mod.sp(mv(real_mod, b), pinv), 1.0, rel_tol=1e-9)


def test_projection_properties(real_mod):
    r = mvtest.rng(23)
    sig = real_mod.SIGNATURE
    for _ in range(60):
        t = r.randint(1, real_mod.VECTOR_SPACE_DIM)
        n = random_blade(real_mod, r, t)
        a = {k: r.uniform(-2, 2) for k in range(1, real_mod.ALGEBRA_DIM) if mvtest.grade(k) <= t}
        p = call(real_mod, "blade_project", a, n)
        assert close(call(real_mod, "blade_project", p, n), p)
        rej = call(real_mod, "blade_reject", a, n)
        assert close({k: p.get(k, 0) + rej.get(k, 0) for k in set(p) | set(rej)}, a)
        # the rejection of a vector is orthogonal to N, its projection lies in N
        x = random_vector(real_mod, r)
        assert close(ref_product("ip", call(real_mod, "blade_reject", x, n), n, sig), {})
        assert close(ref_product("op", call(real_mod, "blade_project", x, n), n, sig), {})
