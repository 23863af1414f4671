"""Many calls of every function, valid ones and ones that raise, leave the
process's memory flat: no Python object (counted by the interpreter's block
allocator) and no C++ allocation (counted by malloc) outlives a call, and the
resident set stays put."""

import ctypes
import gc
import os
import sys

import pytest

from fuzzing import ALLOWED, MODULES, MV, Uninit, callables, canonical_call, signature_kinds

ROUNDS = 100  # a leak of one object per call leaves this many
WARM_UP = 20
LEAKED_BYTES = 16 * ROUNDS
RSS_MARGIN = 2 << 20


class MallInfo2(ctypes.Structure):
    _fields_ = [
        (field, ctypes.c_size_t)
        for field in ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks",
                      "keepcost")
    ]


LIBC = ctypes.CDLL(None)
if hasattr(LIBC, "mallinfo2"):
    LIBC.mallinfo2.restype = MallInfo2


def heap_bytes():
    """Bytes that malloc has handed out and not got back (C++ new included)."""
    info = LIBC.mallinfo2()
    return info.uordblks + info.hblkhd


def sanitized():
    with open("/proc/self/maps") as maps:
        text = maps.read()
    # GCC's runtime or Clang's
    return "/libasan.so" in text or "/libclang_rt.asan" in text


def rss():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def variants(name, qualname, params):
    """The plain valid call, then calls that fail: a wrong type, an
    uninitialised DynMV, an id outside the algebra (stored or listed)."""
    call = canonical_call(name, qualname, params)
    yield call.items
    dim = MODULES[name].ALGEBRA_DIM
    for i, (pname, kind, _) in enumerate(call.items):
        kind = params[i][1]
        if kind == ("mv",):
            others = [(pname, Uninit(name, False), False), (pname, MV(name, {2**32 - 1: 1, 1: 2}, "dict"), False)]
        elif kind == ("seq", ("int",)):
            others = [(pname, [0, dim], False)]
        else:
            others = []
        for other in [(pname, None, False)] + others:
            yield call.items[:i] + [other] + call.items[i + 1 :]


def prepared_calls(name):
    """{function name: [(call as text, function, arguments) of every variant]},
    built once: mutators change only their own object, so the arguments can be
    used again."""
    out = {}
    for qualname, fn in callables(MODULES[name]):
        params, _ = signature_kinds(fn)
        for items in variants(name, qualname, params):
            call = canonical_call(name, qualname, params)
            call.items = items
            args, _, _ = call.build()
            out.setdefault(qualname, []).append((repr(call), fn, args))
    return out


def run(calls, rounds):
    for _ in range(rounds):
        for _, fn, args in calls:
            try:
                fn(*args)
            except ALLOWED:
                pass


def fill_free_lists():
    """Fill the interpreter's free lists (their sizes in CPython 3.12), so that
    blocks they keep for reuse cannot look like leaked objects."""
    keep = [tuple(range(i, i + k)) for k in range(1, 21) for i in range(2000)]
    keep += [[i] for i in range(100)] + [{i: i} for i in range(100)] + [i + 0.5 for i in range(200)]
    del keep


@pytest.mark.skipif(sanitized(), reason="AddressSanitizer's quarantine and shadow memory keep the resident set growing")
@pytest.mark.skipif(not hasattr(LIBC, "mallinfo2"), reason="needs glibc 2.33 or later")
@pytest.mark.parametrize("name", MODULES)
def test_memory_stays_flat(name):
    groups = prepared_calls(name)
    calls = [c for group in groups.values() for c in group]
    run(calls, WARM_UP)
    gc.collect()
    gc.disable()  # the error messages show arguments, and NumPy's repr of them leaves cycles
    try:
        fill_free_lists()
        for qualname, group in groups.items():
            # A leak grows in both windows; a cache or free list filling once does not.
            blocks, heap = [], []
            for _ in range(2):
                gc.collect(0)
                blocks0, heap0 = sys.getallocatedblocks(), heap_bytes()
                run(group, ROUNDS)
                gc.collect(0)
                blocks.append(sys.getallocatedblocks() - blocks0)
                heap.append(heap_bytes() - heap0)
            assert min(blocks) < ROUNDS // 2, f"{name}.{qualname} leaks Python objects: {blocks} blocks"
            assert min(heap) < LEAKED_BYTES, f"{name}.{qualname} leaks memory: {heap} bytes"
        start = rss()
        run(calls, ROUNDS)
        assert rss() - start < RSS_MARGIN, f"{name}: the resident set grew by {(rss() - start) >> 10} KiB"
    finally:
        gc.enable()
