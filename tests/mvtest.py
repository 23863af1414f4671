"""Shared test helpers: the four modules, random multivectors, and a
brute-force reference algebra written from the definitions."""

import importlib
import math
import random

import numpy as np
import pytest

MODULE_NAMES = ["mvext_e4m0_real", "mvext_e4m8_real", "mvext_e3m0_real", "mvext_e3m0_whole"]
REAL_MODULE_NAMES = MODULE_NAMES[:3]


def load(name):
    return importlib.import_module(name)


def is_integer_build(mod):
    return mod.__name__.endswith("_whole")


# Which builds a case of a table applies to.
def every(mod):
    return True


def real(mod):
    return not is_integer_build(mod)


def mask8(mod):
    return mod.SIGNATURE == 8


def dim3(mod):
    return mod.VECTOR_SPACE_DIM == 3


def dim4(mod):
    return mod.VECTOR_SPACE_DIM == 4


def builds(applies):
    """The modules `applies` selects, as pytest parameters named after them."""
    return [pytest.param(load(name), id=name) for name in MODULE_NAMES if applies(load(name))]


def per_build(rows, at=0):
    """pytest parameters (module, *row without its selector) for each row and
    each build that the row's selector (item `at`) applies to, so that no case
    runs where it has no meaning."""
    return [
        pytest.param(load(name), *row[:at], *row[at + 1 :], id=f"{name}-{i}")
        for i, row in enumerate(rows)
        for name in MODULE_NAMES
        if row[at](load(name))
    ]


def dtype_of(mod):
    return np.int64 if is_integer_build(mod) else np.float64


def check_new_array(mod, arr, shape):
    """A fresh, owned, writeable C-contiguous array of the build's dtype."""
    assert isinstance(arr, np.ndarray)
    assert arr.shape == shape
    assert arr.dtype == dtype_of(mod)
    assert arr.flags["C_CONTIGUOUS"] and arr.flags["OWNDATA"] and arr.flags["WRITEABLE"]


def mv(mod, coeffs=None):
    """A DynMV of `mod` holding `coeffs` ({id: value})."""
    a = mod.DynMV()
    if coeffs:
        a.from_dict(dict(coeffs))
    return a


def random_coeffs(mod, rng, count=None, lo=-3, hi=3):
    """{id: value} over `count` distinct valid ids (all ids when None)."""
    ids = list(range(mod.ALGEBRA_DIM))
    if count is not None:
        ids = sorted(rng.sample(ids, count))
    if is_integer_build(mod):
        return {i: rng.choice([v for v in range(lo, hi + 1) if v != 0]) for i in ids}
    return {i: rng.uniform(lo, hi) for i in ids}


def random_mv(mod, rng, count=None):
    return mv(mod, random_coeffs(mod, rng, count))


def rng(seed=1234):
    return random.Random(seed)


def close(a, b, tol=1e-9):
    """Dicts {id: value} equal within `tol`, absent ids counting as 0."""
    for k in set(a) | set(b):
        x, y = a.get(k, 0), b.get(k, 0)
        if isinstance(x, float) and math.isnan(x) or isinstance(y, float) and math.isnan(y):
            if not (isinstance(x, float) and isinstance(y, float) and math.isnan(x) and math.isnan(y)):
                return False
            continue
        if abs(x - y) > tol * max(1.0, abs(x), abs(y)):
            return False
    return True


# --- brute-force reference, from the definitions -----------------------------

def factors(blade):
    return [i for i in range(32) if blade >> i & 1]


def blade_gp(a, b, sig):
    """(sign, id) of e_a e_b: count the transpositions that sort the factors,
    then square each shared basis vector."""
    seq = factors(a) + factors(b)
    sign = 0
    # bubble sort, counting swaps
    seq = list(seq)
    for i in range(len(seq)):
        for j in range(len(seq) - 1 - i):
            if seq[j] > seq[j + 1]:
                seq[j], seq[j + 1] = seq[j + 1], seq[j]
                sign ^= 1
    for v in set(factors(a)) & set(factors(b)):
        if sig >> v & 1:
            sign ^= 1
    return sign, a ^ b


def grade(blade):
    return bin(blade).count("1")


def ref_product(kind, A, B, sig):
    """Reference gp/ip/op of dicts, no tolerance."""
    out = {}
    for i, x in A.items():
        for j, y in B.items():
            if kind == "ip" and (i == 0 or j == 0 or (i & j) not in (i, j)):
                continue
            if kind == "op" and i & j:
                continue
            s, k = blade_gp(i, j, sig)
            out[k] = out.get(k, 0) + (-x * y if s else x * y)
    return out


def ref_reverse(A):
    return {k: (-v if (grade(k) // 2) % 2 else v) for k, v in A.items()}


def ref_conjugate(A, sig):
    return {k: (-v if ((grade(k) // 2) + grade(k & sig)) % 2 else v) for k, v in A.items()}


def split_top(text, sep=","):
    """`text` split at each `sep` outside brackets, parts stripped."""
    parts, depth, start = [], 0, 0
    for i, ch in enumerate(text):
        depth += ch in "[(" and 1 or ch in "])" and -1 or 0
        if ch == sep and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
    parts.append(text[start:].strip())
    return parts


def parameters(fn):
    """([(name, annotation, default as shown or None)], result annotation) of a
    bound function, read from the signature line pybind11 puts first in __doc__."""
    head = fn.__doc__.partition("\n")[0]
    params = head[head.index("(") + 1 : head.rindex(") -> ")]
    out = []
    for part in split_top(params) if params.strip() else []:
        name, _, rest = part.partition(":")
        annotation, _, default = rest.partition(" = ")
        out.append((name.strip(), annotation.strip(), default or None))
    return out, head[head.rindex(") -> ") + 5 :].strip()


def chain(*sites):
    """The library's error text for (function, line, message) sites, innermost first."""
    return "\n".join(f"{f}, line {n}: {m}" for f, n, m in sites)


def wrap64(v):
    """v reduced into the signed 64-bit range, as two's complement wraps it."""
    return (v + 2**63) % 2**64 - 2**63
