"""Blade-set prediction: forward (with and without completion) and inverse."""

import pytest

import mvtest
from mvtest import mv

KINDS = ["gp", "ip", "op"]


def passes(kind, a, x):
    if kind == "ip":
        return a != 0 and x != 0 and (a & x) in (a, x)
    if kind == "op":
        return a & x == 0
    return True


def product_set(kind, A, X):
    return {a ^ x for a in A for x in X if passes(kind, a, x)}


def closure(kind, A, X):
    """Smallest set holding the product set of A and X, closed under A."""
    r = set()
    s = set(X)
    while True:
        n = r | product_set(kind, A, s)
        if n == r:
            return sorted(r)
        r = s = n


def forward(mod, kind, a_ids, col_ids, **kw):
    return getattr(mod, f"product_blade_mask_{kind}_a")(a_ids, col_ids, **kw)


@pytest.mark.parametrize(
    "kind, a_ids, col_ids, complete, expected",
    [
        ("gp", [3, 3, 1], [5, 0, 5], False, [1, 3, 4, 6]),
        ("ip", [0, 3], [0, 1, 2], False, [1, 2]),
        ("gp", [1], [0], False, [1]),
        ("gp", [1], [0], True, [0, 1]),
        ("gp", [1, 2], [0], True, [0, 1, 2, 3]),
        ("ip", [5], [1], True, [1, 4]),
        ("ip", [1], [3], True, [2]),
        ("op", [1], [0], True, [1]),
        ("gp", [], [1, 2], True, []),
        ("op", [1, 2], [], True, []),
        ("ip", [], [], False, []),
    ],
)
def test_forward_examples(mod, kind, a_ids, col_ids, complete, expected):
    assert forward(mod, kind, a_ids, col_ids, complete=complete) == expected
    assert forward(mod, kind, a_ids, col_ids, left_to_right=False, complete=complete) == expected


@pytest.mark.parametrize(
    "kind, a_ids, c_ids, expected",
    [
        ("gp", [3], [6], [5]),
        ("op", [1], [3], [2]),
        ("ip", [1], [0], [1]),
        ("ip", [1], [3], []),
        ("gp", [0], [2, 5], [2, 5]),
        ("op", [0], [2, 5], [2, 5]),
        ("ip", [0], [2, 5], []),
        ("gp", [], [1], []),
        ("gp", [1], [], []),
    ],
)
def test_inverse_examples(mod, kind, a_ids, c_ids, expected):
    f = getattr(mod, f"product_blade_mask_inv_{kind}")
    assert f(a_ids, c_ids) == expected
    assert f(a_ids, c_ids, left_to_right=False) == expected


def test_multivector_form_reads_stored_ids_only(mod):
    a = mv(mod, {2: 0, 5: 1, 6: 3})  # the stored zero counts
    assert mod.product_blade_mask_gp(a, [0]) == [2, 5, 6]
    assert mod.product_blade_mask_op(a, [0]) == [2, 5, 6]
    assert mod.product_blade_mask_ip(a, [0]) == []
    assert mod.product_blade_mask_gp(mv(mod), [0, 1], complete=True) == []


@pytest.mark.parametrize("kind", KINDS)
def test_forward_covers_actual_products(mod, kind):
    """Every blade a product of random coefficients produces is predicted;
    in the double builds nothing more (no accidental cancellation)."""
    r = mvtest.rng(7)
    product = getattr(mod, kind)
    for _ in range(40):
        A = mvtest.random_coeffs(mod, r, r.randint(1, mod.ALGEBRA_DIM))
        X = mvtest.random_coeffs(mod, r, r.randint(1, mod.ALGEBRA_DIM))
        produced = set(product(mv(mod, A), mv(mod, X)).to_dict())
        predicted = forward(mod, kind, sorted(A), sorted(X))
        assert produced <= set(predicted)
        assert getattr(mod, f"product_blade_mask_{kind}")(mv(mod, A), sorted(X)) == predicted
        if not mvtest.is_integer_build(mod):
            assert produced == set(predicted)


@pytest.mark.parametrize("kind", KINDS)
def test_completion_is_smallest_closed_set(mod, kind):
    r = mvtest.rng(11)
    ids = range(mod.ALGEBRA_DIM)
    for _ in range(60):
        A = r.sample(ids, r.randint(1, 4))
        X = r.sample(ids, r.randint(1, 3))
        got = forward(mod, kind, A, X, complete=True)
        assert got == getattr(mod, f"product_blade_mask_{kind}")(mv(mod, {i: 1 for i in A}), X, complete=True)
        assert product_set(kind, A, X) <= set(got)
        assert product_set(kind, A, got) <= set(got)  # closed under multiplication by A
        assert got == closure(kind, A, X)


@pytest.mark.parametrize("kind", KINDS)
def test_inverse_prediction_is_maximal_contributing_set(mod, kind):
    r = mvtest.rng(13)
    ids = range(mod.ALGEBRA_DIM)
    f = getattr(mod, f"product_blade_mask_inv_{kind}")
    for _ in range(60):
        A = r.sample(ids, r.randint(1, 4))
        C = set(r.sample(ids, r.randint(1, 4)))
        expected = [x for x in ids if any(passes(kind, a, x) and a ^ x in C for a in A)]
        assert f(A, sorted(C)) == expected


def test_largest_valid_ids(mod):
    top = mod.ALGEBRA_DIM - 1
    assert mod.product_blade_mask_gp_a([top], [top]) == [0]
    assert mod.product_blade_mask_inv_gp([top], [0]) == [top]


@pytest.mark.parametrize(
    "call",
    [
        lambda m, bad: m.product_blade_mask_gp_a([bad], [0]),
        lambda m, bad: m.product_blade_mask_ip_a([1], [bad], complete=True),
        lambda m, bad: m.product_blade_mask_op_a([1], [0, bad]),
        lambda m, bad: m.product_blade_mask_inv_gp([bad], [0]),
        lambda m, bad: m.product_blade_mask_inv_ip([1], [bad]),
        lambda m, bad: m.product_blade_mask_inv_op([1], [bad]),
        lambda m, bad: m.product_blade_mask_gp(mv(m, {1: 1}), [bad]),
        lambda m, bad: m.product_blade_mask_ip(mv(m, {bad: 1}), [1]),
        lambda m, bad: m.product_blade_mask_op(mv(m, {0: 1, bad: 1}), [1], complete=True),
    ],
)
@pytest.mark.parametrize("offset", [0, 16, 1000])
def test_ids_outside_the_algebra_are_rejected(mod, call, offset):
    with pytest.raises(ValueError, match="outside the valid range"):
        call(mod, mod.ALGEBRA_DIM + offset)


def test_argument_conversion_errors(mod):
    with pytest.raises(TypeError):
        mod.product_blade_mask_gp_a([-1], [0])
    with pytest.raises(TypeError):
        mod.product_blade_mask_inv_gp([1], [2**32])
    with pytest.raises(TypeError):
        mod.product_blade_mask_gp(None, [0])


