"""Moving coefficients between DynMV objects and NumPy arrays, and blade_mask."""

import math

import numpy as np
import pytest

from mvtest import MODULE_NAMES, check_new_array, dtype_of, is_integer_build, load, mv, random_mv, rng


def test_to_matrix_takes_distinct_ids_in_ascending_order(mod):
    a = mv(mod, {1: 2, 3: 7, 5: 4})
    out = mod.to_matrix(a, [3, 1, 3, 6])
    check_new_array(mod, out, (3, 1))
    assert out[:, 0].tolist() == [2, 7, 0]


def test_to_matrix_copies_near_zero_values(real_mod):
    a = mv(real_mod, {2: 1e-15, 4: 0.0})
    assert real_mod.to_matrix(a, [4, 2])[:, 0].tolist() == [1e-15, 0.0]


def test_to_matrix_batch_rows_follow_ids_columns_follow_list(mod):
    a, b = mv(mod, {0: 1, 2: 3}), mv(mod, {2: 5, 7: 9})
    out = mod.to_matrix_batch([a, b], [2, 0])
    check_new_array(mod, out, (2, 2))
    assert out.tolist() == [[1, 0], [3, 5]]
    # Every listed id counts as a row; repeats leave the extra rows zero.
    assert mod.to_matrix_batch([a, b], [2, 2]).tolist() == [[3, 5], [0, 0]]


@pytest.mark.parametrize(
    "call",
    [
        lambda m, a: m.to_matrix(a, []),
        lambda m, a: m.to_matrix_batch([], [1, 2]),
        lambda m, a: m.to_matrix_batch([a, a], []),
    ],
    ids=["to_matrix no ids", "batch no mvs", "batch no ids"],
)
def test_empty_results_have_shape_0_0(mod, call):
    check_new_array(mod, call(mod, mv(mod, {1: 1})), (0, 0))


def test_from_matrix_maps_rows_to_ascending_ids_and_reads_column_0(mod):
    assert mod.from_matrix(np.array([[1], [2]], dtype=dtype_of(mod)), [5, 3]).to_dict() == {3: 1, 5: 2}
    wide = np.arange(1, 7, dtype=dtype_of(mod)).reshape(2, 3)
    assert mod.from_matrix(wide, [0, 6]).to_dict() == {0: 1, 6: 4}
    # Non-contiguous input is read through its strides.
    assert mod.from_matrix(wide.T[::2], [1, 2]).to_dict() == {1: 1, 2: 3}


@pytest.mark.parametrize(
    "arr",
    [np.array([[1], [2]], dtype=np.int32), [[1], [2]], ((1,), (2,)), np.array([[True], [2]], dtype=object)],
    ids=["int32 array", "nested list", "nested tuple", "object array"],
)
def test_from_matrix_casts_any_numeric_array_like(mod, arr):
    out = mod.from_matrix(arr, [0, 1]).to_dict()
    assert out == {0: 1, 1: 2}
    assert all(type(v) is (int if is_integer_build(mod) else float) for v in out.values())
    batch = mod.from_matrix_batch(arr, [0, 1])
    assert [x.to_dict() for x in batch] == [{0: 1, 1: 2}]


def test_integer_build_casts_floats_by_truncation(whole):
    assert whole.from_matrix(np.array([[1.7], [-2.9]]), [1, 2]).to_dict() == {1: 1, 2: -2}


@pytest.mark.parametrize("shape", [(2,), (2, 1, 1), ()])
@pytest.mark.parametrize("name", ["from_matrix", "from_matrix_batch"])
def test_arrays_without_two_axes_raise_value_error(mod, name, shape):
    with pytest.raises(ValueError, match="dimensions"):
        getattr(mod, name)(np.ones(shape), [0, 1])


@pytest.mark.parametrize("arr", ["abc", [[1], ["x"]], {"a": 1}])
def test_unconvertible_array_raises_type_error(mod, arr):
    with pytest.raises(TypeError):
        mod.from_matrix(arr, [0, 1])


@pytest.mark.parametrize("ids", [[1.5], [-1], [2**32], "ab", 3], ids=["float", "negative", "2**32", "str", "int"])
def test_ids_that_are_not_uint32_raise_type_error(mod, ids):
    a = mv(mod, {1: 1})
    for call in (lambda: mod.to_matrix(a, ids), lambda: mod.to_matrix_batch([a], ids),
                 lambda: mod.from_matrix([[1]], ids), lambda: mod.from_matrix_batch([[1]], ids)):
        with pytest.raises(TypeError):
            call()


@pytest.mark.parametrize("name", ["from_matrix", "from_matrix_batch"])
def test_row_count_must_match_id_count(mod, name):
    with pytest.raises(RuntimeError) as e:
        getattr(mod, name)(np.ones((3, 1)), [0, 1])
    assert str(e.value) == f"{name}: array rows != len(blade_ids)"


def test_from_matrix_with_repeated_ids_reports_incompatible_mask(mod):
    with pytest.raises(RuntimeError) as e:
        mod.from_matrix([[1], [2]], [1, 1])
    assert str(e.value) == (
        "ToMultivector, line 199: Incompatible blade mask\n"
        "ToMultivector, line 216: Error converting multivector to matrix"
    )
    # The batch form reads the first rows only.
    assert [x.to_dict() for x in mod.from_matrix_batch([[1, 3], [2, 4]], [1, 1])] == [{1: 1}, {1: 3}]


def test_from_matrix_empty_and_columnless_arrays(mod):
    assert mod.from_matrix(np.ones((0, 1)), []).to_dict() == {}
    assert mod.from_matrix(np.ones((0, 0)), []).to_dict() == {}
    # Rows but no column 0 to read.
    with pytest.raises(ValueError, match="no columns"):
        mod.from_matrix(np.ones((2, 0)), [0, 1])
    assert mod.from_matrix_batch(np.ones((2, 0)), [0, 1]) == []
    assert [x.to_dict() for x in mod.from_matrix_batch(np.ones((0, 3)), [])] == [{}, {}, {}]


def test_from_matrix_prunes_but_batch_stores_every_nonzero(real_mod):
    col = [[1e-13], [0.0], [math.nan], [2.0]]
    ids = [0, 1, 2, 3]
    single = real_mod.from_matrix(col, ids).to_dict()
    assert sorted(single) == [2, 3] and math.isnan(single[2])
    [batch] = real_mod.from_matrix_batch(col, ids)
    got = batch.to_dict()
    assert sorted(got) == [0, 2, 3] and got[0] == 1e-13 and math.isnan(got[2])


def test_integer_build_drops_only_exact_zeros(whole):
    assert whole.from_matrix([[0], [1], [-1]], [0, 1, 2]).to_dict() == {1: 1, 2: -1}
    assert [x.to_dict() for x in whole.from_matrix_batch([[0, 5], [1, 0]], [3, 4])] == [{4: 1}, {3: 5}]


def test_blade_mask_lists_stored_ids(mod):
    a = mv(mod, {5: 1, 2: 0, 7: -3})
    assert mod.blade_mask(a) == [5, 7]
    assert mod.blade_mask(a, only_nonzero=False) == [2, 5, 7]
    assert mod.blade_mask(mod.DynMV()) == []


def test_blade_mask_tolerance_and_nan(real_mod):
    a = mv(real_mod, {1: 1e-12, 2: -1.5e-12, 3: math.nan})
    assert real_mod.blade_mask(a) == [2, 3]


def bad_id_calls(mod, bad):
    a = mv(mod, {1: 1})
    return [
        lambda: mod.to_matrix(a, [0, bad]),
        lambda: mod.to_matrix_batch([a], [bad, 0]),
        lambda: mod.from_matrix(np.ones((2, 1)), [0, bad]),
        lambda: mod.from_matrix_batch(np.ones((2, 1)), [bad, 0]),
    ]


@pytest.mark.parametrize("offset", [0, 16, 32, 2**32 - 1], ids=["ALGEBRA_DIM", "+16", "+32", "max"])
def test_ids_outside_the_algebra_raise_value_error(mod, offset):
    bad = min(mod.ALGEBRA_DIM + offset, 2**32 - 1)
    for call in bad_id_calls(mod, bad):
        with pytest.raises(ValueError) as e:
            call()
        assert str(e.value) == f"blade id {bad} is outside the valid range 0..{mod.ALGEBRA_DIM - 1}"


def test_stored_ids_outside_the_algebra(mod):
    a = mv(mod, {1: 2, 40: 3})
    # Only requested ids are read.
    assert mod.to_matrix(a, [1, 0])[:, 0].tolist() == [0, 2]
    assert mod.to_matrix_batch([a], [1])[:, 0].tolist() == [2]
    # A mask of the stored ids cannot hold 40.
    for only_nonzero in (True, False):
        with pytest.raises(ValueError, match="blade id 40 is outside the valid range"):
            mod.blade_mask(a, only_nonzero)
    assert a.to_dict() == {1: 2, 40: 3}


def test_results_do_not_share_memory_with_arguments(mod):
    arr = np.ones((2, 1), dtype=dtype_of(mod))
    b = mod.from_matrix(arr, [0, 1])
    arr[0, 0] = 7
    assert b.to_dict() == {0: 1, 1: 1}
    out = mod.to_matrix(b, [0])
    out[0, 0] = 9
    assert b.get(0) == 1


def test_round_trip_over_random_multivectors(mod):
    r = rng(2024)
    ids = list(range(mod.ALGEBRA_DIM))
    for _ in range(25):
        a = random_mv(mod, r, r.randint(0, mod.ALGEBRA_DIM))
        if not is_integer_build(mod):
            a.set(r.randrange(mod.ALGEBRA_DIM), 1e-14)  # near zero: pruned on the way back
        r.shuffle(ids)
        expected = {k: v for k, v in a.to_dict().items() if is_integer_build(mod) or abs(v) > 1e-12}
        assert mod.from_matrix(mod.to_matrix(a, ids), ids).to_dict() == expected

    mvs = [random_mv(mod, r, r.randint(0, mod.ALGEBRA_DIM)) for _ in range(5)]
    back = mod.from_matrix_batch(mod.to_matrix_batch(mvs, ids), sorted(ids))
    assert [x.to_dict() for x in back] == [x.to_dict() for x in mvs]


def test_arguments_by_keyword(mod):
    a = mv(mod, {1: 1, 2: 0})
    assert mod.blade_mask(a=a) == [1]
    assert mod.to_matrix(a=a, blade_ids=[1]).tolist() == [[1]]
    assert mod.to_matrix_batch(mvs=[a], blade_ids=[1]).tolist() == [[1]]
    assert mod.from_matrix(arr=[[3]], blade_ids=[4]).to_dict() == {4: 3}
    assert [x.to_dict() for x in mod.from_matrix_batch(arr=[[3]], blade_ids=[4])] == [{4: 3}]


@pytest.mark.parametrize(
    "make",
    [list, tuple, lambda xs: (x for x in xs), lambda xs: type("Seq", (list,), {})(xs)],
    ids=["list", "tuple", "generator", "list subclass"],
)
def test_batch_functions_take_any_sequence_of_dynmv(mod, make):
    class Sub(mod.DynMV):
        pass

    s = Sub()
    s.from_dict({0: 5, 2: 7})
    mvs = [mv(mod, {0: 1, 2: 3}), s, mv(mod, {0: 2, 1: 9, 2: 4})]
    assert mod.to_matrix_batch(make(mvs), [0, 2]).tolist() == [[1, 5, 2], [3, 7, 4]]
    assert mod.product_matrix_array_gp(make(mvs), [0], [0, 2]).tolist() == [[1], [3], [5], [7], [2], [4]]


@pytest.mark.parametrize("name", ["to_matrix_batch", "product_matrix_array_gp"])
def test_batch_functions_refuse_bad_elements(mod, name):
    call = getattr(mod, name)
    ids = ([1],) if name == "to_matrix_batch" else ([1], [1])
    good = mv(mod, {1: 1})
    other = next(load(n) for n in MODULE_NAMES if n != mod.__name__)
    for bad in (1, None, "x", other.DynMV()):
        with pytest.raises(TypeError):
            call([good, bad], *ids)
    with pytest.raises(ValueError, match="not initialised"):
        call([good, mod.DynMV.__new__(mod.DynMV)], *ids)



# The list is taken as its items when `mvs` converts; an id converting later
# runs the change. Each case: (change(mvs, d), coefficients the result shows).
A, B, C, D = ({0: 1, 1: 2, 3: 3}, {0: 4, 1: 5, 3: 6}, {0: 7, 1: 8, 3: 9}, {0: -1, 1: -2, 3: -3})
LIST_CHANGES = {
    "shrink": (lambda mvs, d: mvs.__delitem__(slice(1, None)), [A, B, C]),
    "clear": (lambda mvs, d: mvs.clear(), [A, B, C]),
    "grow": (lambda mvs, d: mvs.append(d), [A, B, C]),
    # The list holds the only reference to the item it drops.
    "replace": (lambda mvs, d: mvs.__setitem__(1, d), [A, B, C]),
    # Items are read in place: a change to one is seen.
    "change an item": (lambda mvs, d: mvs[1].from_dict(D), [A, D, C]),
}
BATCH_CALLS = {
    "to_matrix_batch": lambda mod, mvs, i: mod.to_matrix_batch(mvs, [0, i, 3]),
    **{
        f"product_matrix_array_{k}": lambda mod, mvs, i, k=k: getattr(mod, f"product_matrix_array_{k}")(
            mvs, [0, i, 2], [0, 1, 2, 3]
        )
        for k in ("gp", "ip", "op")
    },
}


@pytest.mark.parametrize("call", BATCH_CALLS.values(), ids=BATCH_CALLS.keys())
@pytest.mark.parametrize("change, seen", LIST_CHANGES.values(), ids=LIST_CHANGES.keys())
def test_batch_list_changed_while_ids_convert(mod, call, change, seen):
    class Id:
        def __index__(self):
            change(mvs, d)
            return 1

    mvs, d = [mv(mod, A), mv(mod, B), mv(mod, C)], mv(mod, D)
    got = call(mod, mvs, Id())
    want = call(mod, [mv(mod, x) for x in seen], 1)
    assert got.shape == want.shape and got.tolist() == want.tolist()
