"""need_build_tools (scripts/build_tools.sh) in the situations a fresh machine
can be in, with a fake cmake that finds what the fake apt-get has installed,
and an apt-get that only records its calls."""

import os
import pathlib
import subprocess
import textwrap

import pytest

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "scripts" / "build_tools.sh"
GCC12 = "GNU;12.2.0;/usr/bin/c++"

# What CMake reports of the compiler as "ID;VERSION;PATH" (empty: it finds
# none) until g++ is installed, when it finds GCC12 unless CXX names another.
# GoogleTest is found once libgtest-dev is installed.
FAKES = {
    "cmake": r"""
        if grep -qx g++ "$FAKE/installed" && [ -z "${CXX:-}" ]; then FAKE_CXX="$FAKE_GXX"; fi
        grep -qx libgtest-dev "$FAKE/installed" && FAKE_GTEST=TRUE
        [ -n "$FAKE_CXX" ] || { echo "CMake Error: No CMAKE_CXX_COMPILER could be found."; exit 1; }
        echo "-- probe-cxx;$FAKE_CXX"
        if grep -q 'find_package(GTest)' "$2/CMakeLists.txt"; then echo "-- probe-gtest;$FAKE_GTEST"; fi
        """,
    "apt-get": r"""
        echo "${FAKE_SUDO:+sudo }apt-get $*" >>"$FAKE/calls"
        if [ "$1" = install ]; then for a in "$@"; do echo "$a" >>"$FAKE/installed"; done; fi
        """,
    "sudo": 'FAKE_SUDO=1 exec "$@"',
    "id": 'echo "$FAKE_UID"',
}

UPDATE = "apt-get update -qq"


def install(*pkgs, sudo=False):
    return ("sudo " if sudo else "") + "apt-get install -y -qq " + " ".join(pkgs)


# (situation, CMake before any install, GoogleTest found, CXX, uid,
#  apt calls, exit status, expected in the output, not expected in it)
CASES = [
    ("no compiler", "", "FALSE", None, 0,
     [UPDATE, install("g++"), install("libgtest-dev")], 0,
     ["installing g++ with apt-get, as root", "installing libgtest-dev with apt-get, as root"], []),
    ("compiler too old", "GNU;9.4.0;/usr/bin/c++", "FALSE", None, 0,
     [UPDATE, install("g++"), install("libgtest-dev")], 0, ["installing g++", "installing libgtest-dev"], []),
    ("GoogleTest missing alone", GCC12, "FALSE", None, 1000,
     ["sudo " + UPDATE, install("libgtest-dev", sudo=True)], 0,
     ["installing libgtest-dev with apt-get, through sudo"], ["g++"]),
    ("everything present", GCC12, "TRUE", None, 0, [], 0, [], ["installing"]),
    # CMake's GoogleTest search fails with such a compiler, which says nothing of GoogleTest
    ("CXX an unusable compiler", ";;/usr/bin/true", "FALSE", "/usr/bin/true", 0, [], 1,
     ["found: an unidentified compiler at /usr/bin/true."], ["GoogleTest", "installing"]),
]


@pytest.fixture
def fakes(tmp_path):
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    for name, body in FAKES.items():
        path = bin_dir / name
        path.write_text("#!/bin/bash\n" + textwrap.dedent(body))
        path.chmod(0o755)
    (tmp_path / "installed").touch()
    return tmp_path


@pytest.mark.parametrize(
    "cmake_cxx,gtest,cxx,uid,calls,status,shown,not_shown", [c[1:] for c in CASES], ids=[c[0] for c in CASES]
)
def test_need_build_tools(fakes, cmake_cxx, gtest, cxx, uid, calls, status, shown, not_shown):
    env = {
        "PATH": f"{fakes / 'bin'}:/usr/bin:/bin",
        "HOME": str(fakes),
        "FAKE": str(fakes),
        "FAKE_CXX": cmake_cxx,
        "FAKE_GXX": GCC12,
        "FAKE_GTEST": gtest,
        "FAKE_UID": str(uid),
    }
    if cxx:
        env["CXX"] = cxx
    run = subprocess.run(
        ["bash", "-c", 'set -euo pipefail; source "$1"; need_build_tools gtest', "quick.sh", SCRIPT],
        env=env,
        capture_output=True,
        text=True,
    )
    out = run.stdout + run.stderr
    assert run.returncode == status, out
    recorded = (fakes / "calls").read_text().splitlines() if (fakes / "calls").exists() else []
    assert recorded == calls
    for text in shown:
        assert text in out
    for text in not_shown:
        assert text not in out
