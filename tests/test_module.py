"""Import, constants, class settings and registration order of the modules."""

import glob
import os
import subprocess
import sys
import textwrap

import pytest

import mvtest
import registrations

CONSTANTS = {
    "mvext_e4m0_real": (4, 16, 0, 15),
    "mvext_e4m8_real": (4, 16, 8, 15),
    "mvext_e3m0_real": (3, 8, 0, 7),
    "mvext_e3m0_whole": (3, 8, 0, 7),
}

def own_attributes(mod):
    return [k for k in vars(mod) if not (k.startswith("__") and k.endswith("__"))]


def test_constants_and_docstring(mod):
    names = ("VECTOR_SPACE_DIM", "ALGEBRA_DIM", "SIGNATURE", "PSEUDOSCALAR_ID")
    assert tuple(getattr(mod, n) for n in names) == CONSTANTS[mod.__name__]
    assert all(type(getattr(mod, n)) is int for n in names)
    assert mod.__doc__ is None


def registered(mod):
    """[(name, signature line, docstring)] of every module function and DynMV
    method, in registration order."""
    found = [(name, getattr(mod, name)) for name in own_attributes(mod)[5:]]
    found += [("DynMV." + k, v) for k, v in vars(mod.DynMV).items() if k == "__init__" or not k.startswith("_")]
    return [(name, fn.__doc__.partition("\n")[0], fn.__doc__.partition("\n")[2].strip()) for name, fn in found]


def test_registrations(mod):
    # Order, argument names and defaults, the build's types, docstrings: one table for all four builds.
    assert own_attributes(mod)[:5] == ["VECTOR_SPACE_DIM", "ALGEBRA_DIM", "SIGNATURE", "PSEUDOSCALAR_ID", "DynMV"]
    assert registered(mod) == registrations.expected(mod)


def test_reimport_returns_the_first_module(mod):
    name = mod.__name__
    cls = mod.DynMV
    import importlib

    assert importlib.import_module(name) is mod
    del sys.modules[name]
    again = importlib.import_module(name)
    assert again is mod and again.DynMV is cls
    assert sys.modules[name] is mod


def test_all_four_in_one_interpreter_have_distinct_classes():
    mods = [mvtest.load(n) for n in mvtest.MODULE_NAMES]
    assert len({id(m.DynMV) for m in mods}) == 4
    a = mods[0].DynMV()
    with pytest.raises(TypeError):
        mods[2].DynMV.set(a, 1, 1.0)
    with pytest.raises(TypeError):
        mods[2].gp(a, a)


def test_class_settings(mod):
    assert mod.DynMV.__doc__ is None
    with pytest.raises(TypeError):
        mod.DynMV(1)
    a = mod.DynMV()
    with pytest.raises(AttributeError):
        a.color = "red"

    class Sub(mod.DynMV):
        def first(self):
            return next(iter(self.to_dict()), None)

    s = Sub()
    s.set(5, 2)
    s.set(3, 1)
    assert s.first() == 3 and isinstance(s, mod.DynMV)
    s.note = "subclasses have a dictionary"
    assert mod.gp(s, s).blade_count() >= 1


def other_interpreters():
    root = os.environ.get("PYENV_ROOT", os.path.expanduser("~/.pyenv"))
    found = []
    for pattern in ("3.11*", "3.13*", "3.10*"):
        for exe in sorted(glob.glob(os.path.join(root, "versions", pattern, "bin", "python3"))):
            found.append(exe)
    return found[:2]


@pytest.mark.parametrize("name", ["mvext_e4m0_real", "mvext_e3m0_whole"])
def test_other_interpreter_version_is_refused(name):
    exes = other_interpreters()
    if not exes:
        pytest.skip("no Python other than 3.12 under pyenv")
    path = mvtest.load(name).__file__
    script = textwrap.dedent(
        f"""
        import importlib.util, os, sys
        sys.setdlopenflags(os.RTLD_LAZY)
        spec = importlib.util.spec_from_file_location({name!r}, {path!r})
        try:
            importlib.util.module_from_spec(spec)
        except ImportError as e:
            print(e)
        else:
            print("imported")
        """
    )
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    for exe in exes:
        out = subprocess.run([exe, "-c", script], capture_output=True, text=True, env=env, timeout=60)
        version = subprocess.run(
            [exe, "-c", "import sys; print(sys.version)"], capture_output=True, text=True, env=env
        ).stdout.strip()
        assert out.stdout.strip() == (
            "Python version mismatch: module was compiled for Python 3.12, but the interpreter "
            f"version is incompatible: {version}."
        ), out.stderr


@pytest.mark.parametrize("name", mvtest.MODULE_NAMES)
def test_subinterpreters_are_refused(name):
    interpreters = pytest.importorskip("_xxsubinterpreters")
    sub = interpreters.create()
    try:
        with pytest.raises(interpreters.RunFailedError, match="does not support loading in subinterpreters"):
            interpreters.run_string(sub, f"import {name}")
    finally:
        interpreters.destroy(sub)
