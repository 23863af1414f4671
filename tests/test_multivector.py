"""DynMV: storage, conversion and pruning."""

import math

import pytest

import mvtest


def test_new_multivector_is_empty(mod):
    a = mod.DynMV()
    assert a.blade_count() == 0 and a.to_dict() == {}
    zero = 0 if mvtest.is_integer_build(mod) else 0.0
    for k in (0, 1, mod.PSEUDOSCALAR_ID, 1000):
        assert a.get(k) == zero and type(a.get(k)) is type(zero)


def test_set_get_overwrite_and_zero_entries(mod):
    a = mod.DynMV()
    a.set(3, 0)
    assert a.blade_count() == 1 and a.to_dict() == {3: 0}
    a.set(3, 5)
    a.set(1, 2)
    assert a.blade_count() == 2 and a.get(3) == 5
    assert list(a.to_dict()) == [1, 3]
    a.prune()
    assert a.to_dict() == {1: 2, 3: 5}
    a.reset()
    assert a.to_dict() == {}


def test_ids_beyond_the_algebra_are_stored(mod):
    a = mod.DynMV()
    a.set(20, 1)
    a.set(4294967295, 2)
    assert a.to_dict() == {20: 1, 4294967295: 2}


@pytest.mark.parametrize("blade_id", [-1, 4294967296, 1.5, "1", None])
def test_bad_blade_id_is_type_error(mod, blade_id):
    a = mvtest.mv(mod, {2: 7})
    with pytest.raises(TypeError):
        a.set(blade_id, 1)
    with pytest.raises(TypeError):
        a.get(blade_id)
    assert a.to_dict() == {2: 7}


def test_prune_tolerance_is_inclusive_and_keeps_nan(real_mod):
    a = mvtest.mv(real_mod, {1: 1e-12, 2: -1e-12, 3: 5e-13, 4: 1.5e-12, 5: -2e-12, 6: math.nan, 7: 0.0})
    a.prune()
    d = a.to_dict()
    assert sorted(d) == [4, 5, 6] and d[4] == 1.5e-12 and d[5] == -2e-12 and math.isnan(d[6])


def test_integer_prune_removes_only_exact_zeros(whole):
    a = mvtest.mv(whole, {1: 0, 2: 1, 3: -1})
    a.prune()
    assert a.to_dict() == {2: 1, 3: -1}


def test_from_dict_replaces_everything_in_ascending_order(mod):
    a = mvtest.mv(mod, {2: 7})
    a.from_dict({5: 1, 1: 2})
    assert a.to_dict() == {1: 2, 5: 1} and list(a.to_dict()) == [1, 5]
    a.from_dict({})
    assert a.to_dict() == {}


class Mapping:
    """A mapping that is not a dict."""

    def __init__(self, d):
        self.d = d

    def __getitem__(self, k):
        return self.d[k]

    def __iter__(self):
        return iter(self.d)

    def __len__(self):
        return len(self.d)

    def keys(self):
        return self.d.keys()

    def items(self):
        return self.d.items()


def test_from_dict_accepts_other_mappings(mod):
    import collections.abc

    collections.abc.Mapping.register(Mapping)
    a = mod.DynMV()
    a.from_dict(Mapping({4: 3}))
    assert a.to_dict() == {4: 3}


@pytest.mark.parametrize("bad", [{1: "x"}, {-1: 1}, {2**32: 1}, {1.0: 1}, {1: None}, [(1, 2)]])
def test_failed_from_dict_leaves_multivector_unchanged(mod, bad):
    a = mvtest.mv(mod, {2: 7})
    with pytest.raises(TypeError):
        a.from_dict(bad)
    assert a.to_dict() == {2: 7}


def test_integer_build_types(whole):
    a = whole.DynMV()
    with pytest.raises(TypeError):
        a.set(1, 2.5)
    with pytest.raises(TypeError):
        a.from_dict({1: 2.0})
    with pytest.raises(TypeError):
        a.set(1, 2**63)
    a.set(1, -(2**63))
    a.set(2, 3)
    d = a.to_dict()
    assert d == {1: -(2**63), 2: 3} and all(type(v) is int for v in d.values())


def test_double_build_converts_numbers(real_mod):
    import fractions

    a = real_mod.DynMV()
    a.set(1, 2)
    a.set(2, fractions.Fraction(1, 4))
    assert a.to_dict() == {1: 2.0, 2: 0.25} and type(a.get(1)) is float


def test_uninitialised_instance_is_refused(mod):
    class Sub(mod.DynMV):
        pass

    for cls in (mod.DynMV, Sub):
        raw = cls.__new__(cls)
        calls = [
            lambda: raw.to_dict(),
            lambda: raw.set(1, 1),
            lambda: raw.prune(),
            lambda: mod.neg(raw),
            lambda: mod.gp(mvtest.mv(mod, {1: 1}), raw),
        ]
        for call in calls:
            with pytest.raises(ValueError, match=r"^DynMV object is not initialised: DynMV.__init__\(\) was not called$"):
                call()
        raw.__init__()
        assert raw.to_dict() == {}
