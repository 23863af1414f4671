"""Product matrices: single, masked and stacked forms of gp, ip and op."""

import numpy as np
import pytest

import mvtest
from mvtest import chain, grade, mv, ref_product

KINDS = ["gp", "ip", "op"]
INVOLUTIONS = ["id", "rev", "conj"]
WRAPPER_LINES = {  # (single, stacked, masked) public wrapper triples
    "gp": (("EvalProductMatrix_GP", 622, "Error evaluating product matrix geometric product"),
           ("EvalProductMatrixArray_GP", 661, "Error evaluating product matrix from geometric product"),
           ("EvalProductMatrix_GP", 703, "Error evaluating product matrix from geometric product")),
    "ip": (("EvalProductMatrix_IP", 743, "Error evaluating product matrix from inner product"),
           ("EvalProductMatrixArray_IP", 781, "Error evaluating product matrix from inner product"),
           ("EvalProductMatrix_IP", 822, "Error evaluating product matrix from inner product")),
    "op": (("EvalProductMatrix_OP", 862, "Error evaluating product matrix from outer product"),
           ("EvalProductMatrixArray_OP", 900, "Error evaluating product matrix from outer product"),
           ("EvalProductMatrix_OP", 941, "Error evaluating product matrix from outer product")),
}


def involute(A, name, sig):
    def flips(k):
        if name == "rev":
            return (grade(k) // 2) % 2
        if name == "conj":
            return ((grade(k) // 2) + grade(k & sig)) % 2
        return 0

    return {k: (-v if flips(k) else v) for k, v in A.items()}


def expected_rows(mod, kind, A, X, rows, left_to_right=True, left_inv="id", right_inv="id"):
    """vec_row of (inv A) o (inv X), or (inv X) o (inv A), from the reference algebra."""
    a, x = involute(A, left_inv, mod.SIGNATURE), involute(X, right_inv, mod.SIGNATURE)
    p = ref_product(kind, a, x, mod.SIGNATURE) if left_to_right else ref_product(kind, x, a, mod.SIGNATURE)
    return np.array([[p.get(r, 0)] for r in sorted(set(rows))])


def assert_matches(mod, got, want):
    if mvtest.is_integer_build(mod):
        assert got.dtype == np.int64
        np.testing.assert_array_equal(got, want)
    else:
        assert got.dtype == np.float64
        np.testing.assert_allclose(got, want, rtol=1e-12, atol=1e-12)


def random_case(mod, r):
    ids = range(mod.ALGEBRA_DIM)
    A = mvtest.random_coeffs(mod, r, r.randint(1, mod.ALGEBRA_DIM))
    cols = r.sample(ids, r.randint(1, mod.ALGEBRA_DIM))
    rows = r.sample(ids, r.randint(1, mod.ALGEBRA_DIM))
    X = {k: v for k, v in mvtest.random_coeffs(mod, r).items() if k in cols}
    return A, X, cols + cols[:1], rows  # a repeated id changes nothing


@pytest.mark.parametrize("kind", KINDS)
def test_single_form_represents_the_product(mod, kind):
    r = mvtest.rng(21)
    f = getattr(mod, f"product_matrix_{kind}")
    for _ in range(60):
        A, X, cols, rows = random_case(mod, r)
        ltr = r.random() < 0.5
        linv, rinv = r.choice(INVOLUTIONS), r.choice(INVOLUTIONS)
        M = f(mv(mod, A), cols, rows, left_to_right=ltr, left_inv=linv, right_inv=rinv)
        assert M.shape == (len(set(rows)), len(set(cols)))
        got = M @ mod.to_matrix(mv(mod, X), cols)
        assert_matches(mod, got, expected_rows(mod, kind, A, X, rows, ltr, linv, rinv))


@pytest.mark.parametrize("kind", KINDS)
def test_masked_form_is_single_form_of_the_restriction(mod, kind):
    r = mvtest.rng(22)
    single = getattr(mod, f"product_matrix_{kind}")
    masked = getattr(mod, f"product_matrix_{kind}_masked")
    for _ in range(60):
        A, _, cols, rows = random_case(mod, r)
        a_ids = r.sample(range(mod.ALGEBRA_DIM), r.randint(0, mod.ALGEBRA_DIM))
        kw = dict(left_to_right=r.random() < 0.5, left_inv=r.choice(INVOLUTIONS), right_inv=r.choice(INVOLUTIONS))
        restricted = mv(mod, {k: v for k, v in A.items() if k in a_ids})
        np.testing.assert_array_equal(masked(mv(mod, A), a_ids, cols, rows, **kw), single(restricted, cols, rows, **kw))


@pytest.mark.parametrize("kind", KINDS)
def test_stacked_form_stacks_single_forms(mod, kind):
    r = mvtest.rng(23)
    single = getattr(mod, f"product_matrix_{kind}")
    stacked = getattr(mod, f"product_matrix_array_{kind}")
    for _ in range(40):
        first, _, cols, rows = random_case(mod, r)
        # Later multivectors store every blade of the first, and maybe more.
        mvs = [first] + [{**mvtest.random_coeffs(mod, r, r.randint(0, 3)),
                          **{k: r.randint(1, 5) for k in first}} for _ in range(r.randint(0, 3))]
        ltr = r.random() < 0.5
        blocks = [single(mv(mod, {k: B[k] for k in first}), cols, rows, left_to_right=ltr) for B in mvs]
        np.testing.assert_array_equal(stacked([mv(mod, B) for B in mvs], cols, rows, left_to_right=ltr),
                                      np.vstack(blocks))


# (function, args, kwargs, expected); multivectors given as dicts.
EXAMPLES = [
    ("gp", [{1: 2}, [2], [3]], {}, [[2]]),
    ("gp", [{1: 2}, [2], [3]], {"left_to_right": False}, [[-2]]),
    ("ip", [{1: 1}, [3], [2]], {}, [[1]]),
    ("ip", [{1: 1}, [3], [2]], {"left_to_right": False}, [[-1]]),
    ("op", [{1: 1}, [1, 2], [3]], {}, [[0, 1]]),
    ("ip", [{0: 4, 1: 1}, [0, 1], [0, 1]], {}, [[0, 1], [0, 0]]),
    ("gp", [{3: 1}, [0], [3]], {"left_inv": "rev"}, [[-1]]),
    ("gp", [{3: 1}, [0], [3]], {"left_inv": "conj"}, [[-1]]),
    ("gp", [{3: 1}, [0], [3]], {}, [[1]]),
    ("gp", [{0: 1}, [3], [3]], {"right_inv": "rev"}, [[-1]]),
    ("gp", [{1: 1}, [6], [7]], {"left_to_right": False}, [[1]]),
    ("gp", [{1: 1}, [6], [7]], {"left_to_right": False, "right_inv": "rev"}, [[-1]]),
    ("gp", [{1: 1}, [6], [7]], {"left_to_right": False, "left_inv": "rev"}, [[1]]),
    ("gp", [{0: 1, 1: 5}, [2, 1, 2], [1, 2, 3]], {}, [[1, 0], [0, 1], [0, 5]]),
    ("gp_masked", [{1: 1}, [0, 1], [0], [0, 1]], {}, [[0], [1]]),
    ("gp_masked", [{1: 1, 2: 7}, [1], [0], [1, 2]], {}, [[1], [0]]),
]


@pytest.mark.parametrize("name, args, kwargs, expected", EXAMPLES)
def test_examples(mod, name, args, kwargs, expected):
    M = getattr(mod, f"product_matrix_{name}")(mv(mod, args[0]), *args[1:], **kwargs)
    assert_matches(mod, M, np.array(expected))


def e4m0(mod):
    return mvtest.dim4(mod) and mod.SIGNATURE == 0


@pytest.mark.parametrize(
    "mod, right_inv, expected",
    mvtest.per_build(
        [(e4m0, "id", 1), (mvtest.mask8, "id", -1), (mvtest.mask8, "conj", -1), (mvtest.mask8, "rev", 1),
         (e4m0, "conj", 1)]
    ),
)
def test_negative_square_basis_vector(mod, right_inv, expected):
    if right_inv == "id":  # e_3 e_3
        M = mod.product_matrix_gp(mv(mod, {8: 1}), [8], [0])
    else:  # 1 * involution(e_3)
        M = mod.product_matrix_gp(mv(mod, {0: 1}), [8], [8], right_inv=right_inv)
    assert M.tolist() == [[expected]]


def test_stacked_example_ignores_blades_the_first_lacks(mod):
    M = mod.product_matrix_array_gp([mv(mod, {1: 1}), mv(mod, {1: 3, 2: 9})], [2], [3])
    assert M.tolist() == [[1], [3]]


@pytest.mark.parametrize("name", ["Rev", "ID", "reverse", "", "conj ", "CONJ"])
def test_unknown_involution_names_mean_identity(mod, name):
    a = mvtest.random_mv(mod, mvtest.rng(3))
    ids = list(range(mod.ALGEBRA_DIM))
    plain = mod.product_matrix_gp(a, ids, ids)
    np.testing.assert_array_equal(mod.product_matrix_gp(a, ids, ids, left_inv=name, right_inv=name), plain)
    np.testing.assert_array_equal(mod.product_matrix_ip_masked(a, ids, ids, ids, left_inv=name),
                                  mod.product_matrix_ip(a, ids, ids))


def test_values_are_written_without_a_zero_test(real_mod):
    M = real_mod.product_matrix_gp(mv(real_mod, {0: 1e-15, 3: 0.0}), [0], [0, 3], left_inv="rev")
    assert M[0, 0] == 1e-15
    assert M[1, 0] == 0.0 and np.signbit(M[1, 0])  # -0.0 from the reversed zero
    # A blade of a_ids that a does not store writes its 0 with the sign.
    M = real_mod.product_matrix_gp_masked(mv(real_mod, {1: 2.0}), [1, 3], [0], [1, 3], left_inv="rev")
    assert M.tolist() == [[2.0], [0.0]] and np.signbit(M[1, 0])


@pytest.mark.parametrize(
    "call",
    [
        lambda m, c, r: m.product_matrix_gp(mv(m, {1: 1}), c, r),
        lambda m, c, r: m.product_matrix_ip(mv(m, {1: 1}), c, r),
        lambda m, c, r: m.product_matrix_op_masked(mv(m, {1: 1}), [1], c, r),
        lambda m, c, r: m.product_matrix_array_gp([mv(m, {1: 1})], c, r),
        lambda m, c, r: m.product_matrix_array_ip([mv(m, {1: 1})], c, r),
        lambda m, c, r: m.product_matrix_array_op([mv(m, {1: 1})], c, r),
    ],
)
def test_empty_id_list_gives_shape_0_0(mod, call):
    assert call(mod, [], [0, 1]).shape == (0, 0)
    assert call(mod, [0, 1], []).shape == (0, 0)


# (kind, col_ids, row_ids) where blade 1 of the first multivector meets a column.
PASSING = {"gp": ([2], [3]), "ip": ([3], [2]), "op": ([2], [3])}


@pytest.mark.parametrize("kind", KINDS)
def test_stacked_failures(mod, kind):
    f = getattr(mod, f"product_matrix_array_{kind}")
    stacked_wrapper = WRAPPER_LINES[kind][1]
    cols, rows = PASSING[kind]
    with pytest.raises(RuntimeError) as e:
        f([mv(mod, {1: 1}), mv(mod, {2: 1})], cols, rows)
    assert str(e.value) == chain(("GetValue", 266, "Invalid blade index"),
                                 ("_EvalProductMatrix", 342, "Error evaluating product matrix"), stacked_wrapper)
    for c, r in [(cols, rows), ([], []), ([0], [])]:
        with pytest.raises(RuntimeError) as e:
            f([], c, r)
        assert str(e.value) == chain(("_EvalProductMatrix", 331, "List of multivectors is empty"),
                                     ("_EvalProductMatrix", 342, "Error evaluating product matrix"), stacked_wrapper)


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("stored", [20, 31, 36, 2**32 - 1])
def test_stored_id_outside_the_algebra(mod, kind, stored):
    """The single and stacked forms fail in GetIndex once such an id meets a
    column that passes the pair test; the masked form never reads it."""
    single, stacked, _ = WRAPPER_LINES[kind]
    a = mv(mod, {1: 1, 4: 2, stored: 1})
    # A column that passes the pair test with the stored id (each holds e_2).
    column = {"gp": [2], "ip": [4], "op": [0] if stored & 2 else [2]}[kind]
    get_index = ("GetIndex", 188, "Corrupted CBladeMask instance")

    with pytest.raises(RuntimeError) as e:
        getattr(mod, f"product_matrix_{kind}")(a, column, [0, 1, 2, 3])
    assert str(e.value) == chain(get_index, ("_EvalProductMatrix", 275, "Error evaluating product matrix"), single)
    with pytest.raises(RuntimeError) as e:
        getattr(mod, f"product_matrix_array_{kind}")([a, a], column, [0, 1, 2, 3])
    assert str(e.value) == chain(get_index, ("_EvalProductMatrix", 342, "Error evaluating product matrix"), stacked)

    # No column, nothing to look up.
    assert getattr(mod, f"product_matrix_{kind}")(a, [], [0]).shape == (0, 0)
    ids = list(range(mod.ALGEBRA_DIM))
    masked = getattr(mod, f"product_matrix_{kind}_masked")(a, ids + [0], ids, ids)
    np.testing.assert_array_equal(masked, getattr(mod, f"product_matrix_{kind}")(mv(mod, {1: 1, 4: 2}), ids, ids))


@pytest.mark.parametrize("mod", mvtest.builds(mvtest.dim4))
def test_stored_id_20_example(mod):
    a = mv(mod, {0: 1, 20: 1})
    with pytest.raises(RuntimeError) as e:
        mod.product_matrix_gp(a, [1], [0, 1])
    assert str(e.value) == chain(("GetIndex", 188, "Corrupted CBladeMask instance"),
                                 ("_EvalProductMatrix", 275, "Error evaluating product matrix"),
                                 ("EvalProductMatrix_GP", 622, "Error evaluating product matrix geometric product"))
    assert mod.product_matrix_gp_masked(a, [0, 4], [1], [0, 1]).tolist() == [[0], [1]]


@pytest.mark.parametrize("offset", [0, 1, 100])
def test_id_lists_outside_the_algebra_are_rejected(mod, offset):
    bad = mod.ALGEBRA_DIM + offset
    a = mv(mod, {1: 1})
    calls = []
    for kind in KINDS:
        single = getattr(mod, f"product_matrix_{kind}")
        masked = getattr(mod, f"product_matrix_{kind}_masked")
        stacked = getattr(mod, f"product_matrix_array_{kind}")
        calls += [lambda: single(a, [bad], [0]), lambda: single(a, [0], [1, bad]),
                  lambda: masked(a, [bad], [0], [0]), lambda: masked(a, [0], [bad], [0]),
                  lambda: masked(a, [0], [0], [bad]), lambda: stacked([a], [bad], [0]),
                  lambda: stacked([a], [0], [bad])]
    for call in calls:
        with pytest.raises(ValueError, match="outside the valid range"):
            call()


def test_argument_conversion_errors(mod):
    with pytest.raises(TypeError):
        mod.product_matrix_gp(mv(mod, {1: 1}), [-1], [0])
    with pytest.raises(TypeError):
        mod.product_matrix_gp(None, [0], [0])
    with pytest.raises(TypeError):
        mod.product_matrix_gp(mv(mod), [0], [0], left_inv=None)


def test_keyword_call_and_defaults(mod):
    a = mv(mod, {1: 1, 3: 2})
    ids = list(range(mod.ALGEBRA_DIM))
    np.testing.assert_array_equal(
        mod.product_matrix_gp(a, row_ids=ids, col_ids=ids, right_inv="id"),
        mod.product_matrix_gp(a, ids, ids, True, "id", "id"),
    )


def test_integer_negation_wraps(whole):
    # Negating the most negative coefficient wraps to itself instead of overflowing.
    low = -(2**63)
    assert whole.product_matrix_gp(mv(whole, {3: low}), [0], [3], left_inv="rev").tolist() == [[low]]
    assert whole.product_matrix_gp(mv(whole, {1: low}), [2], [3], left_to_right=False).tolist() == [[low]]


def test_stacked_failure_order_follows_the_visit_order(mod):
    """Pattern blade 1 is missing from the second multivector and blade 20 lies
    beyond the algebra: whichever the builder meets first is reported."""
    a = mv(mod, {1: 1, 20: 1})
    lacking = mv(mod, {2: 1})
    get_value = ("GetValue", 266, "Invalid blade index")
    get_index = ("GetIndex", 188, "Corrupted CBladeMask instance")
    stacked = ("_EvalProductMatrix", 342, "Error evaluating product matrix")
    wrapper = WRAPPER_LINES["gp"][1]
    # Column e_1: blade 1 lands on the scalar, not a row; blade 20 fails the lookup.
    # Column e_2: blade 1 lands on row e_1 e_2 and is read before blade 20.
    for cols, first in [([1, 2], get_index), ([2], get_value)]:
        with pytest.raises(RuntimeError) as e:
            mod.product_matrix_array_gp([a, lacking], cols, [3])
        assert str(e.value) == chain(first, stacked, wrapper)
