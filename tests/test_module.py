"""Import, constants, class settings and registration order of the modules."""

import glob
import os
import subprocess
import sys
import textwrap

import pytest

import mvtest

CONSTANTS = {
    "mvext_e4m0_real": (4, 16, 0, 15),
    "mvext_e4m8_real": (4, 16, 8, 15),
    "mvext_e3m0_real": (3, 8, 0, 7),
    "mvext_e3m0_whole": (3, 8, 0, 7),
}

REAL_ORDER = """gp op ip inv add sub neg scale rev vp conj grade_proj scalar complement dual ldual
magnitude_sq magnitude is_zero is_scalar grades is_grade sp project_to gp_rev gp_conj ip_rev ip_conj
op_rev op_conj blade_inverse blade_pseudo_inverse blade_factorize join meet blade_factorize_versor
blade_project blade_project_vec blade_reject blade_reject_vec product_blade_mask_gp_a
product_blade_mask_ip_a product_blade_mask_op_a product_blade_mask_inv_gp product_blade_mask_inv_ip
product_blade_mask_inv_op blade_mask product_blade_mask_gp product_blade_mask_ip product_blade_mask_op
to_matrix to_matrix_batch from_matrix from_matrix_batch product_matrix_gp product_matrix_ip
product_matrix_op product_matrix_gp_masked product_matrix_ip_masked product_matrix_op_masked
product_matrix_array_gp product_matrix_array_ip product_matrix_array_op product_matrix_rev
product_matrix_conj product_tensor_gp product_tensor_ip product_tensor_op""".split()

WHOLE_ORDER = """gp gp_mod op op_mod ip ip_mod inv add sub neg scale rev vp conj grade_proj scalar
complement dual ldual magnitude_sq magnitude is_zero is_scalar grades is_grade sp project_to gp_rev
gp_conj ip_rev ip_conj op_rev op_conj blade_inverse blade_pseudo_inverse blade_factorize join meet
blade_factorize_versor blade_project blade_project_vec blade_reject blade_reject_vec
product_blade_mask_gp_a product_blade_mask_ip_a product_blade_mask_op_a product_blade_mask_inv_gp
product_blade_mask_inv_ip product_blade_mask_inv_op reduce blade_mask product_blade_mask_gp
product_blade_mask_ip product_blade_mask_op to_matrix to_matrix_batch from_matrix from_matrix_batch
product_matrix_gp product_matrix_ip product_matrix_op product_matrix_gp_masked
product_matrix_ip_masked product_matrix_op_masked product_matrix_array_gp product_matrix_array_ip
product_matrix_array_op product_matrix_rev product_matrix_conj solve_mod product_tensor_gp
product_tensor_ip product_tensor_op""".split()


def own_attributes(mod):
    return [k for k in vars(mod) if not (k.startswith("__") and k.endswith("__"))]


def test_constants_and_docstring(mod):
    names = ("VECTOR_SPACE_DIM", "ALGEBRA_DIM", "SIGNATURE", "PSEUDOSCALAR_ID")
    assert tuple(getattr(mod, n) for n in names) == CONSTANTS[mod.__name__]
    assert all(type(getattr(mod, n)) is int for n in names)
    assert mod.__doc__ is None


def test_attribute_order(mod):
    attrs = own_attributes(mod)
    assert attrs[:5] == ["VECTOR_SPACE_DIM", "ALGEBRA_DIM", "SIGNATURE", "PSEUDOSCALAR_ID", "DynMV"]
    functions = attrs[5:]
    order = WHOLE_ORDER if mvtest.is_integer_build(mod) else REAL_ORDER
    assert set(functions) <= set(order), set(functions) - set(order)
    assert functions == order, set(order) - set(functions)
    for f in functions:
        assert getattr(mod, f).__doc__.strip(), f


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
