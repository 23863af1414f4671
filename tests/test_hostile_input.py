"""Every module function and DynMV method of the four modules, driven with random
valid and hostile arguments (fuzzing.py says what each call must satisfy), and
the faults that such arguments have shown."""

import itertools
import os
import re

import pytest
from hypothesis import given, seed
from hypothesis import strategies as st

from fuzzing import (
    MODULES,
    UnknownType,
    callables,
    calls,
    canonical_call,
    check_result,
    invoke,
    lookup,
    run_call,
    signature_kinds,
)

CASES = [(m, q) for m, mod in MODULES.items() for q, _ in callables(mod)]
NOT_INITIALISED = "DynMV object is not initialised: DynMV.__init__() was not called"


@pytest.mark.parametrize("name, qualname", CASES, ids=[f"{m}.{q}" for m, q in CASES])
@seed(int(os.environ["MVEXT_FUZZ_SEED"]))
@given(data=st.data())
def test_hostile_calls(name, qualname, data):
    mod = MODULES[name]
    fn = lookup(mod, qualname)
    params, result_kind = signature_kinds(fn)
    call = data.draw(calls(mod, f"{name}.{qualname}", params), label="call")
    run_call(mod, qualname, fn, result_kind, call)


# ---- conversion that runs the caller's code ---------------------------------
# An id converts through its __index__, a coefficient through __float__ (or
# __index__), a sequence through its iterator: each may change the container
# being converted or the other arguments while the call converts them.

class Meddler:
    """An element whose conversion first runs `action(self)`."""

    def __init__(self, value, action=None):
        self.value, self.action = value, action

    def __index__(self):
        self.action(self)
        return int(self.value)

    def __float__(self):
        self.action(self)
        return float(self.value)

    __hash__ = object.__hash__


class MeddlingList(list):
    """A list whose iteration runs `action(self)` after the first item."""

    action = None

    def __iter__(self):
        for i, item in enumerate(list.__iter__(self)):
            yield item
            if i == 0:
                self.action(self)


def meddle(container, built, fresh):
    """What the meddler does to `container` or to the other arguments."""

    def clear(me):
        container.clear()

    def remove(me):
        if isinstance(container, dict):
            container.pop(me, None)
        elif me in container:
            container.remove(me)
        elif container:
            container.pop()

    def replace(me):
        if isinstance(container, dict):
            for k in list(container):
                container[k] = fresh()
        else:
            container[:] = [0] * len(container)

    def others(me):
        for o in built.values():
            if o is container:
                continue
            if isinstance(o, (list, dict)):
                o.clear()
            elif hasattr(o, "reset"):
                o.reset()

    return {"clear": clear, "remove": remove, "replace": replace, "others": others}


def container_cases():
    cases = []
    for name, qualname in CASES:
        try:
            params, _ = signature_kinds(lookup(MODULES[name], qualname))
        except UnknownType:
            continue  # test_hostile_calls fails for it
        for pname, kind, _ in params:
            if kind[0] == "seq":
                sides = ["element", "iteration"] if kind[1][0] in ("int", "float") else ["iteration"]
            elif kind[0] == "map":
                sides = ["key", "value"]
            else:
                continue
            for side in sides:
                cases.append(pytest.param(name, qualname, pname, side, id=f"{name}.{qualname}-{pname}-{side}"))
    return cases


@pytest.mark.parametrize("name, qualname, pname, side", container_cases())
def test_conversion_that_changes_the_arguments(name, qualname, pname, side):
    mod = MODULES[name]
    fn = lookup(mod, qualname)
    params, result_kind = signature_kinds(fn)
    kind = dict((p, k) for p, k, _ in params)[pname]

    def make():
        # A new object, not one of the interpreter's shared small ints.
        return int("1099511627777") if kind[-1] == ("int",) else float("1.5")

    for action in ["clear", "remove", "replace", "others"]:
        args, _, built = canonical_call(name, qualname, params).build()
        container = built[pname]
        if side == "iteration":
            container = MeddlingList(container)
        elif side == "key":
            # Values made here: the dict holds the only reference to them.
            container = {(Meddler(k) if i == 0 else k): make() for i, k in enumerate(container)}
        elif side == "value":
            container = {k: Meddler(v) for k, v in container.items()}
        else:
            container = list(container)
            container.insert(1, Meddler(container[1]))
        built[pname] = container
        args = [built[p] for p, _, _ in params]
        act = meddle(container, built, make)[action]
        if side == "iteration":
            container.action = act
        for item in list(container) + list(container.values() if isinstance(container, dict) else []):
            if isinstance(item, Meddler):
                item.action = act
        what = f"{name}.{qualname} with {side} of {pname} doing {action}"
        error, result = invoke(fn, args, {}, what)
        if error is None:
            check_result(result, result_kind, mod)


# ---- faults: each test expects the documented behaviour ---------------------

@pytest.mark.parametrize("name", MODULES)
def test_from_dict_key_that_clears_the_dict(name):
    mod = MODULES[name]
    integer = name.endswith("_whole")

    class Key:
        def __init__(self, d):
            self.d = d

        def __index__(self):
            self.d.clear()
            return 1

        __hash__ = object.__hash__

    d = {}
    d[Key(d)] = int("123456789012") if integer else float("1.5")  # the dict holds the only reference
    a = mod.DynMV()
    a.from_dict(d)
    assert a.to_dict() == {1: 123456789012 if integer else 1.5}


@pytest.mark.parametrize("first, second", list(itertools.permutations(MODULES, 2)))
def test_half_initialised_object_of_two_modules(first, second):
    A, B = MODULES[first], MODULES[second]

    class Both(A.DynMV, B.DynMV):
        pass

    x = Both.__new__(Both)
    A.DynMV.__init__(x)
    A.DynMV.set(x, 1, 2)
    for qualname, fn in callables(B):
        params, _ = signature_kinds(fn)
        if not params or params[0][1] != ("mv",) or qualname == "DynMV.__init__":
            continue
        args, _, _ = canonical_call(second, qualname, params).build()
        with pytest.raises(ValueError, match=re.escape(NOT_INITIALISED)):
            fn(x, *args[1:])
    assert A.DynMV.to_dict(x) == {1: 2} and A.gp(x, x).to_dict() == {0: 4}


def test_object_of_two_modules_initialised_as_both():
    A, B = MODULES["mvext_e4m0_real"], MODULES["mvext_e3m0_whole"]

    class Both(A.DynMV, B.DynMV):
        def __init__(self):
            A.DynMV.__init__(self)
            B.DynMV.__init__(self)

    x = Both()
    A.DynMV.set(x, 15, 0.5)
    B.DynMV.set(x, 7, 3)
    assert A.DynMV.to_dict(x) == {15: 0.5} and B.DynMV.to_dict(x) == {7: 3}
    assert A.gp(x, x).to_dict() == {0: 0.25} and B.gp(x, x).to_dict() == {0: -9}


# ---- the checks themselves ---------------------------------------------------

KEPT = []


def faulty(kind):
    """A function with a pybind11 signature line that breaks one rule."""

    def fn(a, ids):
        if kind == "raises KeyError":
            raise KeyError(1)
        if kind == "changes the DynMV":
            a.set(1, 9)
        if kind == "changes the list":
            ids.append(0)
        if kind == "keeps a reference":
            KEPT.append(a)
        if kind == "returns the wrong type":
            return 1.0
        return a if kind == "returns its argument" else type(a)()

    fn.__doc__ = "fn(a: mvext_e3m0_real.DynMV, ids: list[int]) -> mvext_e3m0_real.DynMV\n"
    return fn


@pytest.mark.parametrize(
    "kind",
    ["raises KeyError", "changes the DynMV", "changes the list", "keeps a reference", "returns the wrong type",
     "returns its argument"],
)
def test_the_checks_catch_a_faulty_function(kind):
    fn = faulty(kind)
    params, result_kind = signature_kinds(fn)
    call = canonical_call("mvext_e3m0_real", "fn", params)
    with pytest.raises((AssertionError, pytest.fail.Exception)):
        run_call(MODULES["mvext_e3m0_real"], "fn", fn, result_kind, call)
    KEPT.clear()
    run_call(MODULES["mvext_e3m0_real"], "fn", faulty("none"), result_kind, call)
