"""Hostile-input machinery shared by the fuzz and memory tests.

The functions are found in the modules themselves and their parameter kinds in
the signature line pybind11 writes, so functions added later are covered too; a
parameter or result type this file does not know raises UnknownType. For every
call (run_call): only the exceptions of ALLOWED, no call slower than SLOW_CALL
(a call still running after HANG_LIMIT ends the process with a traceback), no
argument changed, no reference gained or lost on an argument, and a result of
the declared type that nothing else holds.

Arguments are drawn as recipes whose repr shows how to build them, so a failing
example printed by Hypothesis can be replayed by hand."""

import ast
import collections
import collections.abc
import faulthandler
import fractions
import functools
import math
import os
import re
import sys
import time
import types
import warnings

import numpy as np
import pytest
from hypothesis import strategies as st
from hypothesis.extra import numpy as npst

import mvtest

MODULES = {name: mvtest.load(name) for name in mvtest.MODULE_NAMES}


class CallerError(Exception):
    """Raised by the caller's own objects; passing it through is sound."""


ALLOWED = (TypeError, ValueError, IndexError, RuntimeError, OverflowError, MemoryError, CallerError)
# Methods that change the DynMV they are called on; the others change nothing.
MUTATORS = {"__init__", "set", "from_dict", "reset", "prune"}
SLOW_CALL = 5.0
HANG_LIMIT = 120.0
TRACE = bool(os.environ.get("MVEXT_FUZZ_TRACE"))


# ---- parameter and result types from the signature line ---------------------

INT, FLOAT, BOOL, STR, NONE = ("int",), ("float",), ("bool",), ("str",), ("none",)
ATOMS = {
    "int": INT,
    "typing.SupportsInt": INT,
    "typing.SupportsIndex": INT,
    "float": FLOAT,
    "typing.SupportsFloat": FLOAT,
    "bool": BOOL,
    "str": STR,
    "None": NONE,
}
SEQUENCES = {"collections.abc.Sequence", "typing.Sequence", "list"}
MAPPINGS = {"collections.abc.Mapping", "typing.Mapping", "dict"}
DTYPES = {"numpy.float64": "float64", "numpy.int64": "int64"}


class UnknownType(Exception):
    pass


def parse_type(text):
    """A kind tuple for an annotation pybind11 prints; UnknownType otherwise."""
    text = text.strip()
    alternatives = mvtest.split_top(text, "|")
    if len(alternatives) > 1:
        kinds = {parse_type(a) for a in alternatives}
        if kinds == {INT}:
            return INT
        if kinds == {INT, FLOAT}:
            return FLOAT
        raise UnknownType(text)
    if text in ATOMS:
        return ATOMS[text]
    if re.fullmatch(r"\w+\.DynMV", text):
        return ("mv",)
    head, bracket, rest = text.partition("[")
    if not bracket or not rest.endswith("]"):
        raise UnknownType(text)
    args = mvtest.split_top(rest[:-1])
    if head in SEQUENCES and len(args) == 1:
        return ("seq", parse_type(args[0]))
    if head in MAPPINGS and len(args) == 2:
        return ("map", parse_type(args[0]), parse_type(args[1]))
    if head == "tuple":
        return ("tuple", tuple(parse_type(a) for a in args))
    if head == "numpy.typing.NDArray" and args[0] in DTYPES:
        return ("array", DTYPES[args[0]])
    if head == "typing.Annotated" and args[0] == "numpy.typing.ArrayLike" and args[1] in DTYPES:
        return ("array", DTYPES[args[1]])
    raise UnknownType(text)


def callables(mod):
    """(name, function) of every module function in attribute order, then of
    every DynMV method."""
    out = [(n, f) for n, f in vars(mod).items() if callable(f) and not n.startswith("__") and f is not mod.DynMV]
    for n, f in vars(mod.DynMV).items():
        if callable(f) and (n == "__init__" or not n.startswith("_")):
            out.append(("DynMV." + n, f))
    return out


def signature_kinds(fn):
    """([(name, kind, default as shown or None)], result kind) of a function."""
    try:
        params, result = mvtest.parameters(fn)
        return [(name, parse_type(annotation), default) for name, annotation, default in params], parse_type(result)
    except UnknownType as e:
        raise UnknownType(f"{fn.__qualname__}: no strategy for {e}") from None


def lookup(mod, name):
    obj = mod
    for part in name.split("."):
        obj = getattr(obj, part)
    return obj


# ---- recipes: hostile arguments with a repr that rebuilds them -------------

def build(x, built):
    """A fresh object from a recipe; plain values are used as they are."""
    if isinstance(x, Recipe):
        return x.build(built)
    if type(x) is list:
        return [build(e, built) for e in x]
    if type(x) is tuple:
        return tuple(build(e, built) for e in x)
    if type(x) is dict:
        return {build(k, built): build(v, built) for k, v in x.items()}
    return x


class Recipe:
    def __init__(self, *args):
        self.args = args

    def __repr__(self):
        return f"{type(self).__name__}({', '.join(map(repr, self.args))})"


SUBCLASSES = {name: type("SubMV", (mod.DynMV,), {}) for name, mod in MODULES.items()}


class MV(Recipe):
    """MV(module, {id: value}, how): a DynMV filled through from_dict or set;
    how is "dict", "set", "sub" (a Python subclass, filled through set)."""

    def build(self, built):
        name, coeffs, how = self.args
        cls = SUBCLASSES[name] if how == "sub" else MODULES[name].DynMV
        a = cls()
        if how == "dict":
            a.from_dict(dict(coeffs))
        else:
            for k, v in coeffs.items():
                a.set(k, v)
        return a


class Uninit(Recipe):
    """Uninit(module, subclass): a DynMV whose __init__ never ran."""

    def build(self, built):
        name, sub = self.args
        cls = SUBCLASSES[name] if sub else MODULES[name].DynMV
        return cls.__new__(cls)


class Same(Recipe):
    """Same(name): the very object built for the argument `name`."""

    def build(self, built):
        return built[self.args[0]]


class Many(Recipe):
    """Many(items, n): the dict items over entries k: 1 for k below n."""

    def build(self, built):
        items, n = self.args
        return {**{k: 1 for k in range(n)}, **build(items, built)}


class Repeat(Recipe):
    """Repeat(items, n): a list of n copies of the objects built from items."""

    def build(self, built):
        items, n = self.args
        return build(list(items), built) * n


class Wrap(Recipe):
    """Wrap(container kind, items): items in another kind of container."""

    def build(self, built):
        kind, items = self.args
        items = build(items, built)
        if kind == "tuple":
            return tuple(items)
        if kind == "range":
            return range(*items)
        if kind == "iter":
            return iter(items)
        if kind == "set":
            return set(items)
        if kind == "deque":
            return collections.deque(items)
        if kind == "lying":
            return LyingSequence(items)
        if kind == "raising":
            return RaisingSequence(items)
        if kind == "proxy":
            return types.MappingProxyType(items)
        if kind == "ordered":
            return collections.OrderedDict(items)
        if kind == "mapping":
            return PlainMapping(items)
        if kind == "pairs":
            return list(items.items())
        if kind.startswith("array:"):
            return np.array(items, dtype=kind[6:])
        raise AssertionError(kind)


class LyingSequence(collections.abc.Sequence):
    """A sequence whose length claims more items than indexing yields."""

    def __init__(self, items):
        self.items = items

    def __len__(self):
        return len(self.items) + 5

    def __getitem__(self, i):
        return self.items[i]


class RaisingSequence(LyingSequence):
    def __getitem__(self, i):
        if i >= len(self.items) // 2:
            raise CallerError("item")
        return self.items[i]


class PlainMapping(collections.abc.Mapping):
    def __init__(self, items):
        self.items = dict(items)

    def __getitem__(self, k):
        return self.items[k]

    def __iter__(self):
        return iter(self.items)

    def __len__(self):
        return len(self.items)


class Index(Recipe):
    """Index(v): an object that converts to an int only through __index__."""

    def build(self, built):
        return IndexLike(self.args[0])


class Floaty(Recipe):
    """Floaty(v): an object that converts to a float only through __float__."""

    def build(self, built):
        return FloatLike(self.args[0])


class Raiser(Recipe):
    """Raiser(): an object whose every conversion raises the caller's error."""

    def build(self, built):
        return RaisingNumber()


class IndexLike:
    def __init__(self, v):
        self.v = v

    def __index__(self):
        return self.v


class FloatLike:
    def __init__(self, v):
        self.v = v

    def __float__(self):
        return self.v


class RaisingNumber:
    def __index__(self):
        raise CallerError("__index__")

    def __float__(self):
        raise CallerError("__float__")

    def __int__(self):
        raise CallerError("__int__")

    def __iter__(self):
        raise CallerError("__iter__")

    def __len__(self):
        raise CallerError("__len__")

    def __bool__(self):
        raise CallerError("__bool__")


class Arr(Recipe):
    """Arr(values, layout, readonly): a NumPy array holding `values` laid out
    as "C", "F", "strided" (every second element of a larger array),
    "reversed" (negative strides) or "broadcast" (zero strides)."""

    def build(self, built):
        values, layout, readonly = self.args
        a = np.array(values, copy=True)
        if layout == "F":
            a = np.asfortranarray(a)
        elif layout == "strided" and 0 < a.ndim <= 4:
            big = np.zeros(tuple(2 * s for s in a.shape), dtype=a.dtype)
            big[(slice(None, None, 2),) * a.ndim] = a
            a = big[(slice(None, None, 2),) * a.ndim]
        elif layout == "reversed" and a.ndim:
            a = a[::-1].copy()[::-1]
        elif layout == "broadcast" and a.size:
            a = np.broadcast_to(a.flat[0], a.shape)
        if readonly and a.flags.writeable:
            a.setflags(write=False)
        return a


class Call:
    """items: (parameter name, recipe, passed by keyword) in parameter order."""

    def __init__(self, qualname, items):
        self.qualname, self.items = qualname, items

    def __repr__(self):
        parts = [repr(v) for _, v, kw in self.items if not kw] + [f"{n}={v!r}" for n, v, kw in self.items if kw]
        return f"{self.qualname}({', '.join(parts)})"

    def build(self):
        """(positional arguments, keyword arguments, {name: object})"""
        built, args, kwargs = {}, [], {}
        for name, recipe, keyword in self.items:
            built[name] = build(recipe, built)
            if keyword:
                kwargs[name] = built[name]
            else:
                args.append(built[name])
        return args, kwargs, built


# ---- strategies ----------------------------------------------------------

ID_EDGES = [31, 32, 2**31 - 1, 2**31, 2**32 - 1]
INT_EDGES = [0, 1, 2, -1, 2**32, 2**63 - 1, -(2**63), 2**63, 2**64, -(2**31), 10**30, -(10**30), 2**32 - 1]
FLOAT_EDGES = [
    math.nan, math.inf, -math.inf, -0.0, 0.0, 1e-13, -1e-13, 5e-324, 1e154, 1.7976931348623157e308,
    -1.7976931348623157e308,
]
STR_EDGES = ["", "REV", " rev", "rev\0", "x" * 10000, "é", "\ud800", b"rev", bytearray(b"conj"), np.str_("rev")]
NAMES = ["id", "rev", "conj", "gp", "ip", "op"]
MODULI = [0, 1, 2, 3, 7, 10, 2**31, 2**32 - 1]
ARRAY_DTYPES = [
    "float64", "float32", "float16", "int64", "int32", "int8", "uint64", "uint8", "bool", "complex128",
    "longdouble", "datetime64[s]", "U3", "S2", "object",
]


def one_in(draw, k):
    # Hypothesis starts from, and shrinks towards, the smallest choices, so
    # the rare branch is the largest one and the plain case stays first.
    return draw(st.integers(0, k - 1)) == k - 1


# Strategies are made once per argument tuple (functools.cache): making them
# costs more than drawing from them.


@functools.cache
def ids(name):
    return st.integers(0, MODULES[name].ALGEBRA_DIM - 1)


@functools.cache
def id_edges(name):
    """Ids just past the algebra or the mask word, or the largest."""
    return st.sampled_from([MODULES[name].ALGEBRA_DIM] + ID_EDGES)


def mostly(valid, hostile, k=5):
    """`valid`, and `hostile` one time in k."""

    @st.composite
    def draw_value(draw):
        return draw(hostile) if one_in(draw, k) else draw(valid)

    return draw_value()


@functools.cache
def coefficients(name):
    if mvtest.is_integer_build(MODULES[name]):
        edges = [2**63 - 1, -(2**63), 2**31, -(2**31), 2**32 - 1]
        return mostly(st.integers(-5, 5), st.one_of(st.sampled_from(edges), st.integers(-(2**63), 2**63 - 1)), 4)
    return mostly(st.integers(-5, 5).map(float), st.one_of(st.sampled_from(FLOAT_EDGES), st.floats()), 4)


@functools.cache
def multivectors(name, other=False):
    """MV recipes of module `name` (of another module when `other` is set)."""
    names = [n for n in MODULES if n != name] if other else [name]

    @st.composite
    def draw_mv(draw):
        target = draw(st.sampled_from(names))
        dim = MODULES[target].ALGEBRA_DIM
        keys = ids(target)
        if one_in(draw, 8):
            keys = st.one_of(keys, id_edges(target))
        coeffs = draw(st.dictionaries(keys, coefficients(target), max_size=dim + 2))
        return MV(target, coeffs, draw(st.sampled_from(["dict", "set", "sub"])))

    return draw_mv()


@functools.cache
def int_values(name):
    dim = MODULES[name].ALGEBRA_DIM
    return mostly(
        st.one_of(st.integers(0, dim - 1), st.integers(1, 16)),
        st.one_of(
            st.sampled_from(INT_EDGES + ID_EDGES + [dim]),
            st.integers(),
            st.builds(Index, st.integers(-2, dim)),
            st.sampled_from([np.int64(3), np.uint32(2**32 - 1), np.uint64(2**64 - 1), np.int8(-1), True]),
        ),
    )


@functools.cache
def float_values():
    return mostly(
        st.one_of(st.floats(-10, 10), st.integers(-3, 3)),
        st.one_of(
            st.sampled_from(FLOAT_EDGES),
            st.floats(),
            st.sampled_from([10**400, 2**53 + 1, np.float32("nan"), np.float16(65504), np.longdouble(1e300)]),
            st.just(fractions.Fraction(1, 3)),
            st.builds(Floaty, st.sampled_from([1.5, math.nan, -0.0])),
        ),
    )


@functools.cache
def str_values():
    return mostly(st.sampled_from(NAMES), st.one_of(st.sampled_from(STR_EDGES), st.text(max_size=8)))


@functools.cache
def bool_values():
    return mostly(st.booleans(), st.sampled_from([np.bool_(True), 0, 1, 2, None, "True"]))


@functools.cache
def sequences(valid, hostile, n):
    """Lists of valid values (sometimes mixed with hostile ones), of the
    call's length n when it suits, sometimes long, sometimes in another
    container."""
    mixed = st.one_of(valid, hostile)

    @st.composite
    def draw_seq(draw):
        elem = mixed if one_in(draw, 5) else valid
        choice = draw(st.integers(0, 9))
        if choice < 5:
            items = draw(st.lists(elem, min_size=n, max_size=n))
        elif choice < 6:
            items = draw(st.lists(elem, max_size=8))
        elif choice < 7:
            items = draw(st.lists(elem, min_size=1, max_size=3))
            return Repeat(items, draw(st.sampled_from([1, 200, 2000])))
        else:
            items = draw(st.lists(elem, max_size=6))
        kind = "list"
        if one_in(draw, 4):
            kind = draw(st.sampled_from(["tuple", "iter", "set", "deque", "lying", "raising"]))
        if kind == "set" and not all(type(v) in (int, float, str, bytes, bool) for v in items):
            kind = "list"
        return items if kind == "list" else Wrap(kind, items)

    return draw_seq()


@functools.cache
def id_sequences(name, n):
    dim = MODULES[name].ALGEBRA_DIM
    plain = sequences(ids(name), st.one_of(id_edges(name), int_values(name)), n)

    @st.composite
    def draw_ids(draw):
        seq = draw(plain)
        if type(seq) is list and one_in(draw, 10):
            # NumPy arrays and ranges of ids.
            kind = draw(st.sampled_from(["array:int64", "array:uint32", "array:float64", "range"]))
            if kind == "range":
                return Wrap("range", [0, draw(st.integers(0, dim + 2))])
            if all(type(v) is int and 0 <= v < 2**32 for v in seq):
                return Wrap(kind, seq)
        return seq

    return draw_ids()


@functools.cache
def mappings(name, key, value, hostile_value):
    dim = MODULES[name].ALGEBRA_DIM
    mixed = st.one_of(value, hostile_value)

    @st.composite
    def draw_map(draw):
        items = draw(st.dictionaries(key, mixed if one_in(draw, 5) else value, max_size=dim + 2))
        kind = "dict"
        if one_in(draw, 4):
            kind = draw(st.sampled_from(["proxy", "ordered", "mapping", "pairs", "big"]))
        if kind == "dict":
            return items
        return Many(items, 3000) if kind == "big" else Wrap(kind, items)

    return draw_map()


@functools.cache
def arrays(dtype, n):
    """Arrays of the build's dtype and shape (n, k) mostly; every number of
    axes, dtype and layout otherwise."""

    @st.composite
    def draw_array(draw):
        if not draw(st.booleans()):
            shape = (n, draw(st.integers(0, 3)))
            values = draw(npst.arrays(dtype, shape, elements=st.integers(-5, 5)))
        else:
            ndim = draw(st.sampled_from([0, 1, 2, 2, 2, 3, 4, 32]))
            if ndim == 32:
                shape = (1,) * 32
            else:
                shape = tuple(draw(st.lists(st.integers(0, 5), min_size=ndim, max_size=ndim)))
                if ndim >= 2 and not draw(st.booleans()):
                    shape = (n,) + shape[1:]
            kind = draw(st.sampled_from([dtype] * 4 + ARRAY_DTYPES))
            if kind == "object":
                elements = st.one_of(st.none(), st.integers(), st.floats(), st.text(max_size=2))
                values = draw(npst.arrays(object, shape, elements=elements))
            else:
                values = draw(npst.arrays(kind, shape))
        layout = draw(st.sampled_from(["C", "C", "F", "strided", "reversed", "broadcast"]))
        return Arr(values, layout, draw(st.booleans()))

    return draw_array()


@functools.cache
def wrong(name, n):
    """Values of other kinds."""
    mod = MODULES[name]
    return st.one_of(
        st.sampled_from([None, object(), "x", b"\x01", 1.5j, (), {}, mod.DynMV, Ellipsis, 2.5, -1]),
        st.builds(Uninit, st.just(name), st.booleans()),
        multivectors(name, other=True),
        st.just(Raiser()),
        st.lists(multivectors(name), max_size=2),
        arrays("float64", n),
        st.dictionaries(st.integers(0, 3), st.floats(), max_size=2),
    )


@functools.cache
def kind_values(name, kind, n):
    """Valid and hostile values of one parameter kind."""
    tag = kind[0]
    if tag == "mv":
        return multivectors(name)
    if kind == INT:
        return int_values(name)
    if kind == FLOAT:
        return float_values()
    if kind == BOOL:
        return bool_values()
    if kind == STR:
        return str_values()
    if tag == "seq":
        if kind[1] == INT:
            return id_sequences(name, n)
        return sequences(kind_values(name, kind[1], n), wrong(name, n), n)
    if tag == "map":
        key = st.one_of(ids(name), ids(name), ids(name), id_edges(name)) if kind[1] == INT else kind_values(name, kind[1], n)
        value = coefficients(name) if kind[2] in (INT, FLOAT) else kind_values(name, kind[2], n)
        return mappings(name, key, value, st.one_of(kind_values(name, kind[2], n), wrong(name, n)))
    if tag == "array":
        return arrays(kind[1], n)
    raise UnknownType(kind)


@st.composite
def calls(draw, mod, qualname, params):
    name = mod.__name__
    # One size shared by the id lists and array rows of a call, so that the
    # lengths often agree and the call gets past its first checks.
    n = draw(st.integers(0, mod.ALGEBRA_DIM + 2))
    items, mvs = [], []
    # Mostly one argument of another kind at most, so that calls get deep.
    wrong_at = draw(st.integers(0, len(params) - 1)) if one_in(draw, 3) else -1
    keywords_from = draw(st.integers(1, len(params))) if one_in(draw, 4) else len(params)
    by_keyword = False
    for i, (pname, kind, default) in enumerate(params):
        by_keyword = by_keyword or i >= keywords_from
        if default is not None and one_in(draw, 4):
            by_keyword = True  # once one is left out, later ones go by keyword
            continue
        if i == wrong_at or one_in(draw, 30):
            value = draw(wrong(name, n))
        elif kind == ("mv",) and mvs and one_in(draw, 4):
            value = Same(draw(st.sampled_from(mvs)))  # the same object twice
        elif kind == INT and pname.startswith("mod") and one_in(draw, 2):
            value = draw(st.sampled_from(MODULI))
        else:
            value = draw(kind_values(name, kind, n))
        if kind == ("mv",):
            mvs.append(pname)
        items.append((pname, value, by_keyword))
    if one_in(draw, 50):
        items.append(("no_such_argument", 1, draw(st.booleans())))
    return Call(qualname, items)


# ---- the checks ------------------------------------------------------------

def dynmv_base(obj):
    for m in MODULES.values():
        if isinstance(obj, m.DynMV):
            return m.DynMV
    return None


def exact(v):
    """Float values compared bit for bit (NaN equal to itself, -0.0 not 0.0)."""
    return v.hex() if type(v) is float else v


def snapshot(obj):
    base = dynmv_base(obj)
    if base is not None:
        try:
            return ("mv", [(k, exact(v)) for k, v in base.to_dict(obj).items()])
        except ValueError:
            return ("uninitialised",)
    if isinstance(obj, np.ndarray):
        return ("array", obj.dtype.str, obj.shape, obj.strides, obj.flags.writeable, obj.tobytes())
    if isinstance(obj, (list, tuple, collections.deque)):
        return (type(obj), [id(e) for e in obj])
    if isinstance(obj, (dict, collections.OrderedDict)):
        return (type(obj), [(id(k), id(v)) for k, v in obj.items()])
    if isinstance(obj, (set, frozenset)):
        return (type(obj), sorted(id(e) for e in obj))
    if isinstance(obj, (LyingSequence, PlainMapping)):
        return snapshot(obj.items)
    if isinstance(obj, bytearray):
        return bytes(obj)
    return ("object", id(obj))


def watched(values):
    """Every argument object and every object inside a container argument."""
    seen, out = set(), []

    def visit(o):
        if id(o) in seen:
            return
        seen.add(id(o))
        out.append(o)
        if isinstance(o, (list, tuple, set, frozenset, collections.deque)):
            for e in o:
                visit(e)
        elif isinstance(o, dict):
            for k, v in o.items():
                visit(k)
                visit(v)
        elif isinstance(o, (LyingSequence, PlainMapping)):
            visit(o.items)

    for v in values:
        visit(v)
    return out


FRESH = (
    tuple(m.DynMV for m in MODULES.values())
    + (list, tuple, dict, set, collections.deque, np.ndarray, LyingSequence, PlainMapping)
    + (IndexLike, FloatLike, RaisingNumber)
)
OWNED = ("mv", "seq", "tuple", "map", "array")  # kinds whose results must be new objects


def other_owners(container, key):
    """References to container[key] beyond the container's own; kept out of
    assert expressions, whose rewriting holds intermediate values."""
    count = sys.getrefcount(container[key]) - 2
    return 0 if count > 2**30 else count  # immortal objects


def check_result(value, kind, mod, where="result"):
    """The result has its declared type, and what it holds is new."""
    tag = kind[0]
    if tag == "mv":
        assert type(value) is mod.DynMV, where
        mod.DynMV.to_dict(value)
    elif tag in ("int", "float", "bool", "str"):
        assert type(value) is {"int": int, "float": float, "bool": bool, "str": str}[tag], where
    elif tag == "none":
        assert value is None, where
    elif tag in ("seq", "tuple"):
        assert type(value) is (list if tag == "seq" else tuple), where
        items = kind[1] if tag == "tuple" else [kind[1]] * len(value)
        assert len(value) == len(items), where
        for i, k in enumerate(items):
            check_result(value[i], k, mod, f"{where}[{i}]")
            if k[0] in OWNED:
                assert other_owners(value, i) == 0, f"{where}[{i}] has other owners"
    elif tag == "map":
        assert type(value) is dict, where
        for k, v in value.items():
            check_result(k, kind[1], mod, f"{where} key")
            check_result(v, kind[2], mod, f"{where}[{k}]")
    elif tag == "array":
        assert type(value) is np.ndarray and value.dtype == np.dtype(kind[1]), where
        assert value.flags.c_contiguous and value.flags.owndata and value.flags.writeable, where
    else:
        raise UnknownType(kind)


def invoke(fn, args, kwargs, what):
    """fn(*args, **kwargs) under the time limits: (exception type or None, result).
    Any exception outside ALLOWED fails the test."""
    if TRACE:
        print("call", what, file=sys.__stderr__, flush=True)
    faulthandler.dump_traceback_later(HANG_LIMIT, exit=True, file=sys.__stderr__)
    start = time.perf_counter()
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")  # NumPy's casting warnings
            return None, fn(*args, **kwargs)
    except ALLOWED as e:
        return type(e), None
    except Exception as e:
        pytest.fail(f"{what} raised {type(e).__name__}: {e}")
    finally:
        faulthandler.cancel_dump_traceback_later()
        elapsed = time.perf_counter() - start
        assert elapsed < SLOW_CALL, f"{what} took {elapsed:.1f} s"


def run_call(mod, qualname, fn, result_kind, call):
    """One call with every check of this module."""
    args, kwargs, built = call.build()
    objects = watched(built.values())
    # A method that changes its own object may change `self`, but only when it succeeds.
    self_obj = built.get("self") if qualname.split(".")[-1] in MUTATORS else None
    before = [snapshot(o) for o in objects]
    # Only objects made for this call: values shared with Hypothesis lose
    # references whenever the collector frees its old data.
    counted = [o for o in objects if isinstance(o, FRESH)]
    counts = [sys.getrefcount(o) for o in counted]
    error, result = invoke(fn, args, kwargs, call)
    after_counts = [sys.getrefcount(o) for o in counted]
    for o, c0, c1 in zip(counted, counts, after_counts):
        assert c0 == c1, f"{call}: a reference to an argument {type(o).__name__} was {'gained' if c1 > c0 else 'lost'}"
    for o, s0 in zip(objects, before):
        if o is self_obj and error is None:
            continue
        assert snapshot(o) == s0, f"{call} changed an argument {type(o).__name__}"
    if error is None:
        owners = sys.getrefcount(result) - 1  # less the argument of getrefcount
        if result_kind[0] in OWNED:
            assert owners == 1 or owners > 2**30, f"{call}: the result has other owners"
        check_result(result, result_kind, mod)


# ---- plain valid calls -------------------------------------------------------

def canonical(name, kind, default):
    """A plain valid argument of one kind: the parameter's default when it has
    one; ids, rows and DynMV entries over the whole algebra."""
    if default is not None:
        return ast.literal_eval(default)
    mod = MODULES[name]
    dim = mod.ALGEBRA_DIM
    one = 1 if mvtest.is_integer_build(mod) else 1.0
    tag = kind[0]
    if tag == "mv":
        return MV(name, {0: 2 * one, 1: 3 * one, dim - 1: one}, "dict")
    if kind in (INT, FLOAT, BOOL, STR):
        return {INT: 3, FLOAT: 1.5, BOOL: True, STR: "rev"}[kind]
    if tag == "seq":
        return list(range(dim)) if kind[1] == INT else [canonical(name, kind[1], None)] * 2
    if tag == "map":
        return {1: 2 * one, 3: one}
    if tag == "array":
        return Arr(np.arange(2 * dim, dtype=kind[1]).reshape(dim, 2) % 5, "C", False)
    raise UnknownType(kind)


def canonical_call(name, qualname, params):
    return Call(f"{name}.{qualname}", [(p, canonical(name, kind, default), False) for p, kind, default in params])
