"""General multivector inverse `inv` of the double builds."""

import pytest

import mvtest
from mvtest import mv, ref_product


def product(mod, A, B):
    return ref_product("gp", A, B, mod.SIGNATURE)


def is_one(d, tol=1e-9):
    return mvtest.close(d, {0: 1.0}, tol)


@pytest.mark.parametrize("count", [1, 2, 3, 5, None])
def test_inverse_times_a_is_one(real_mod, count):
    r = mvtest.rng(31 + (count or 0))
    for _ in range(40):
        A = mvtest.random_coeffs(real_mod, r, count)
        X = real_mod.inv(mv(real_mod, A)).to_dict()
        assert is_one(product(real_mod, A, X))
        assert is_one(product(real_mod, X, A))


@pytest.mark.parametrize(
    "A",
    [
        {0: 2.0, 3: 1.0},  # complex-number-like
        {0: 1.0, 1: 2.0, 6: 3.0},  # mixed grades
        {1: 1.0, 2: 1.0, 4: -0.5},  # vector
        {0: 3.0, 7: 1.0},  # scalar plus pseudoscalar of the 3-dimensional part
    ],
)
def test_non_blades(real_mod, A):
    X = real_mod.inv(mv(real_mod, A)).to_dict()
    assert is_one(product(real_mod, A, X))


@pytest.mark.parametrize(
    "real_mod, A, expected",
    mvtest.per_build(
        [
            (mvtest.real, {0: 2.0}, {0: 0.5}),
            (lambda mod: mvtest.real(mod) and mod.SIGNATURE == 0, {1: 1.0}, {1: 1.0}),
            (mvtest.real, {3: 2.0}, {3: -0.5}),
            (mvtest.mask8, {8: 1.0}, {8: -1.0}),
        ]
    ),
)
def test_examples(real_mod, A, expected):
    assert real_mod.inv(mv(real_mod, A)).to_dict() == expected


@pytest.mark.parametrize(
    "A",
    [
        {},
        {0: 1e-12, 3: -5e-13},
        {0: 1.0, 1: 1.0},  # (1 + e1)(1 - e1) = 0
        {1: 1.0, 2: 1.0, 3: 1.0, 0: 1.0},
        {0: 0.0},
    ],
)
def test_not_invertible(real_mod, A):
    with pytest.raises(RuntimeError) as e:
        real_mod.inv(mv(real_mod, A))
    assert str(e.value) == "Multivector is not invertible"


def test_near_zero_coefficient_takes_part(real_mod):
    # 5e-13 e_01 lies within the tolerance but still joins the blade set and
    # the matrix; tiny solution coefficients are pruned away.
    A = {0: 2.0, 3: 5e-13}
    X = real_mod.inv(mv(real_mod, A)).to_dict()
    assert X == {0: 0.5}


def test_argument_is_unchanged(real_mod):
    a = mv(real_mod, {0: 2.0, 1: 1e-14, 5: 1.0})
    before = a.to_dict()
    real_mod.inv(a)
    assert a.to_dict() == before


@pytest.mark.parametrize("offset", [0, 16, 1000])
def test_stored_id_outside_the_algebra_is_rejected(real_mod, offset):
    with pytest.raises(ValueError, match="outside the valid range"):
        real_mod.inv(mv(real_mod, {0: 1.0, real_mod.ALGEBRA_DIM + offset: 1.0}))



