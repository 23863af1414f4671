"""The documentation's examples run as doctests, and the reference documents
every registered function and DynMV method under its real signature.

Convention for the examples in docs/*.md: every example is a ```pycon block
whose first line imports the build it runs on,

    >>> import mvext_e3m0_real as ga

optionally followed by a comment naming further builds it holds for,

    >>> import mvext_e3m0_real as ga  # also mvext_e4m0_real mvext_e4m8_real

in which case the block runs once per named build, with the import line
rewritten. Each run starts from an empty namespace.
"""

import doctest
import pathlib
import re

import pytest

import mvtest

DOCS = pathlib.Path(__file__).resolve().parent.parent / "docs"
REFERENCE = DOCS / "reference.md"

FENCE = re.compile(r"^```(\w*)[ \t]*$")
IMPORT = re.compile(r"^>>> import (mvext_\w+) as (\w+)[ \t]*(?:#\s*also\s+(.*))?$")


def blocks(path):
    """(line number, language, lines) of every fenced block of a Markdown file."""
    out, lang, start, body = [], None, 0, []
    for number, line in enumerate(path.read_text().splitlines(), 1):
        m = FENCE.match(line)
        if m and lang is None:
            lang, start, body = m.group(1), number, []
        elif line.startswith("```") and lang is not None:
            out.append((start, lang, body))
            lang = None
        elif lang is not None:
            body.append(line)
    assert lang is None, f"{path.name}:{start}: unclosed code block"
    return out


def example_runs():
    """One pytest case per (example block, build it names)."""
    cases = []
    for path in sorted(DOCS.glob("*.md")):
        for start, lang, body in blocks(path):
            if lang != "pycon":
                continue
            where = f"{path.name}:{start}"
            m = IMPORT.match(body[0]) if body else None
            if m is None:
                cases.append(pytest.param(path, start, None, body, id=where))
                continue
            builds = [m.group(1)] + (m.group(3) or "").replace(",", " ").split()
            for build in builds:
                cases.append(pytest.param(path, start, build, body, id=f"{where}-{build}"))
    return cases


@pytest.mark.parametrize("path,start,build,body", example_runs())
def test_example(path, start, build, body):
    assert build is not None, f"{path.name}:{start}: a pycon block must begin with '>>> import mvext_... as name'"
    assert build in mvtest.MODULE_NAMES, f"{path.name}:{start}: unknown build {build}"
    alias = IMPORT.match(body[0]).group(2)
    text = "\n".join([f">>> import {build} as {alias}"] + body[1:]) + "\n"
    test = doctest.DocTestParser().get_doctest(text, {}, f"{path.name}:{start}[{build}]", str(path), start)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    failures = []
    runner.run(test, out=failures.append)
    assert runner.failures == 0, "".join(failures)


def test_every_example_is_a_tested_block():
    """A '>>>' line outside a pycon block would never run."""
    for path in sorted(DOCS.glob("*.md")):
        inside = {n for start, lang, body in blocks(path) if lang == "pycon"
                  for n in range(start, start + len(body) + 2)}
        stray = [n for n, line in enumerate(path.read_text().splitlines(), 1)
                 if line.lstrip().startswith(">>>") and n not in inside]
        assert not stray, f"{path.name}: '>>>' outside a pycon block at lines {stray}"


def anchor(heading):
    """The anchor a Markdown renderer gives a heading."""
    text = heading.lstrip("#").strip().lower()
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def test_links_between_pages_resolve():
    anchors = {path.name: {anchor(line) for line in path.read_text().splitlines() if line.startswith("#")}
               for path in DOCS.glob("*.md")}
    for path in sorted(DOCS.glob("*.md")):
        for target, fragment in re.findall(r"\]\(([\w.]*\.md)?(?:#([\w\-]+))?\)", path.read_text()):
            page = target or path.name
            assert page in anchors, f"{path.name}: link to missing page {page}"
            assert not fragment or fragment in anchors[page], f"{path.name}: no heading #{fragment} in {page}"


def signature(name, func, drop_self=False):
    """'name(a, b, flag=True)' from the bound function's own signature line."""
    params, _ = mvtest.parameters(func)
    args = [arg if default is None else f"{arg}={default}" for arg, _, default in params]
    if drop_self:
        assert args[0] == "self"
        args = args[1:]
    return f"{name}({', '.join(args)})"


def registered_signatures(mod):
    functions = [signature(k, v) for k, v in vars(mod).items()
                 if callable(v) and not k.startswith("_") and k != "DynMV"]
    methods = ["DynMV." + signature(k, v, drop_self=True) for k, v in vars(mod.DynMV).items()
               if callable(v) and not k.startswith("_")]
    return functions + methods


def test_reference_documents_every_registered_name(mod):
    # Each function and method has a heading that shows its signature as the
    # module reports it (argument names and defaults).
    headings = [line for line in REFERENCE.read_text().splitlines() if line.startswith("#")]
    documented = {sig for line in headings for sig in re.findall(r"`([^`]+\))`", line)}
    missing = [s for s in registered_signatures(mod) if s not in documented]
    assert not missing, f"{mod.__name__}: not in a heading of docs/reference.md: {missing}"
