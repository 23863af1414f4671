"""Diagonal reverse and conjugate matrices, and the product tensors."""

import itertools

import numpy as np
import pytest

import mvtest
from mvtest import check_new_array, is_integer_build, mv

KINDS = ["gp", "ip", "op"]
INVOLUTIONS = ["id", "rev", "conj"]


def involute(mod, x, name):
    return x if name == "id" else getattr(mod, name)(x)


def column(mod, x, ids):
    return mod.to_matrix(x, ids).ravel()


def random_ids(mod, r):
    """A shuffled id list with a repeat, possibly empty."""
    ids = r.sample(range(mod.ALGEBRA_DIM), r.randint(0, mod.ALGEBRA_DIM))
    return ids + ids[:1]


def random_on(mod, r, ids):
    """A multivector storing a random subset of `ids`."""
    coeffs = mvtest.random_coeffs(mod, r)
    return mv(mod, {k: coeffs[k] for k in set(ids) if r.random() < 0.8})


def assert_matches(mod, got, want):
    if is_integer_build(mod):
        np.testing.assert_array_equal(got, want)
    else:
        np.testing.assert_allclose(got, want, rtol=1e-12, atol=1e-12)


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("left_to_right", [True, False])
def test_contracted_tensor_gives_the_product(mod, kind, left_to_right):
    r = mvtest.rng(41)
    product = getattr(mod, kind)
    tensor = getattr(mod, f"product_tensor_{kind}")
    for left_inv, right_inv, c_inv in itertools.product(INVOLUTIONS, repeat=3):
        for _ in range(3):
            a_ids, b_ids, c_ids = random_ids(mod, r), random_ids(mod, r), random_ids(mod, r)
            a, b = random_on(mod, r, a_ids), random_on(mod, r, b_ids)
            T = tensor(a_ids, b_ids, c_ids, left_to_right, left_inv, right_inv, c_inv)
            check_new_array(mod, T, (len(set(c_ids)), len(set(a_ids)), len(set(b_ids))))
            assert set(np.unique(T)) <= {-1, 0, 1}
            la, rb = involute(mod, a, left_inv), involute(mod, b, right_inv)
            p = product(la, rb) if left_to_right else product(rb, la)
            want = column(mod, involute(mod, p, c_inv), c_ids)
            got = np.einsum("kij,i,j->k", T, column(mod, a, a_ids), column(mod, b, b_ids))
            assert_matches(mod, got, want)


@pytest.mark.parametrize("name", ["rev", "conj"])
def test_diagonal_matrices_apply_the_involution(mod, name):
    r = mvtest.rng(42)
    build = getattr(mod, f"product_matrix_{name}")
    for _ in range(30):
        ids = random_ids(mod, r)
        a = mvtest.random_mv(mod, r)
        M = build(ids)
        n = len(set(ids))
        check_new_array(mod, M, (n, n) if n else (0, 0))
        if n:
            assert (M == np.diag(np.diag(M))).all()
            np.testing.assert_array_equal(M @ mod.to_matrix(a, ids), mod.to_matrix(getattr(mod, name)(a), ids))


def test_diagonal_examples(mod):
    top = mod.PSEUDOSCALAR_ID  # grade 4 (+1) or 3 (-1)
    assert np.diag(mod.product_matrix_rev([top, 3, 0, 3])).tolist() == [1, -1, 1 if top == 15 else -1]
    if mod.SIGNATURE == 0:
        ids = list(range(mod.ALGEBRA_DIM))
        np.testing.assert_array_equal(mod.product_matrix_conj(ids), mod.product_matrix_rev(ids))
    else:
        assert mod.product_matrix_conj([9, 8]).tolist() == [[-1, 0], [0, 1]]
        flipped = [k for k, s in enumerate(np.diag(mod.product_matrix_conj(range(16)))) if s < 0]
        assert flipped == [3, 5, 6, 7, 8, 15]


# (function, a_ids, b_ids, c_ids, keyword arguments, expected tensor)
EXAMPLES = [
    ("gp", [1], [2], [3], {}, [[[1]]]),
    ("gp", [1], [2], [3], {"left_to_right": False}, [[[-1]]]),
    ("gp", [1, 2], [2, 1], [3, 0], {}, [[[1, 0], [0, 1]], [[0, 1], [-1, 0]]]),
    ("gp", [1], [2], [0], {}, [[[0]]]),
    ("ip", [0], [1], [1], {}, [[[0]]]),
    ("op", [1], [1], [0], {}, [[[0]]]),
    ("op", [0], [1], [1], {}, [[[1]]]),
    ("gp", [1], [2], [3], {"c_inv": "rev"}, [[[-1]]]),
    ("gp", [3], [0], [3], {"left_inv": "conj"}, [[[-1]]]),
    ("gp", [0], [3], [3], {"right_inv": "rev", "left_inv": "conj"}, [[[-1]]]),
    # The name only picks the default of _product.
    ("ip", [1], [1], [0], {"_product": "gp"}, [[[1]]]),
    ("gp", [1], [1], [0], {"_product": "op"}, [[[0]]]),
    ("op", [1], [2], [3], {"_product": "ip"}, [[[0]]]),
]


@pytest.mark.parametrize("kind, a_ids, b_ids, c_ids, kwargs, expected", EXAMPLES)
def test_tensor_examples(mod, kind, a_ids, b_ids, c_ids, kwargs, expected):
    T = getattr(mod, f"product_tensor_{kind}")(a_ids, b_ids, c_ids, **kwargs)
    check_new_array(mod, T, np.shape(expected))
    assert T.tolist() == expected


@pytest.mark.parametrize("mod", mvtest.builds(mvtest.dim4))
def test_negative_square_of_e3(mod):
    assert mod.product_tensor_gp([8], [8], [0]).tolist() == [[[-1 if mod.SIGNATURE == 8 else 1]]]


@pytest.mark.parametrize(
    "a_ids, b_ids, c_ids, shape",
    [([], [1, 2], [0], (1, 0, 2)), ([1, 1, 2], [], [0, 3, 3], (2, 2, 0)), ([1], [2], [], (0, 1, 1)), ([], [], [], (0, 0, 0))],
)
def test_empty_id_list_gives_an_empty_tensor_of_that_shape(mod, a_ids, b_ids, c_ids, shape):
    for kind in KINDS:
        check_new_array(mod, getattr(mod, f"product_tensor_{kind}")(a_ids, b_ids, c_ids), shape)


# (keyword arguments, error text): names are parsed left, right, output, product.
NAME_ERRORS = [
    ({"left_inv": "ID"}, "Unknown involution: ID"),
    ({"left_inv": "reverse"}, "Unknown involution: reverse"),
    ({"left_inv": ""}, "Unknown involution: "),
    ({"right_inv": "Rev"}, "Unknown involution: Rev"),
    ({"c_inv": "conj "}, "Unknown involution: conj "),
    ({"c_inv": "é"}, "Unknown involution: é"),
    ({"_product": "GP"}, "Unknown product: GP"),
    ({"_product": ""}, "Unknown product: "),
    ({"right_inv": "x", "_product": "x"}, "Unknown involution: x"),
    ({"left_inv": "a", "right_inv": "b", "c_inv": "c"}, "Unknown involution: a"),
    ({"right_inv": "b", "c_inv": "c"}, "Unknown involution: b"),
    ({"c_inv": "c", "_product": "p"}, "Unknown involution: c"),
]


@pytest.mark.parametrize("kwargs, text", NAME_ERRORS)
@pytest.mark.parametrize("ids", [([1], [2], [3]), ([], [], [])])
def test_unknown_names(mod, kwargs, text, ids):
    for kind in KINDS:
        with pytest.raises(RuntimeError) as e:
            getattr(mod, f"product_tensor_{kind}")(*ids, **kwargs)
        assert str(e.value) == text


@pytest.mark.parametrize("offset", [0, 1, 100, None])
def test_id_lists_outside_the_algebra_are_rejected(mod, offset):
    bad = 2**32 - 1 if offset is None else mod.ALGEBRA_DIM + offset
    calls = [
        lambda: mod.product_matrix_rev([0, bad]),
        lambda: mod.product_matrix_conj([bad]),
        # Checked before the names are read.
        lambda: mod.product_tensor_gp([bad], [0], [0], left_inv="bad"),
        lambda: mod.product_tensor_ip([0], [1, bad], [0], _product="bad"),
        lambda: mod.product_tensor_op([], [], [bad]),
    ]
    for call in calls:
        with pytest.raises(ValueError, match="outside the valid range"):
            call()


def test_argument_conversion_errors(mod):
    for call in [
        lambda: mod.product_matrix_rev([-1]),
        lambda: mod.product_tensor_gp([0], [2**32], [0]),
        lambda: mod.product_tensor_gp([0], [0], [0], c_inv=None),
        lambda: mod.product_tensor_ip([0], [0], [0.5]),
    ]:
        with pytest.raises(TypeError):
            call()


def test_keyword_call_matches_positional(mod):
    ids = list(range(mod.ALGEBRA_DIM))
    np.testing.assert_array_equal(
        mod.product_tensor_op(c_ids=ids, b_ids=ids, a_ids=ids, c_inv="rev", left_to_right=False),
        mod.product_tensor_gp(ids, ids, ids, False, "id", "id", "rev", "op"),
    )
