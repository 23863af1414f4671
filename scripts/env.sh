# Sourced by the other scripts: finds Python 3.12 through pyenv, makes the
# project's virtual environment and installs what the build and tests need.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VENV="$ROOT/.venv"

find_python312() {
    local root
    if command -v pyenv >/dev/null 2>&1; then
        root="$(pyenv root)"
    else
        root="${PYENV_ROOT:-$HOME/.pyenv}"
    fi
    local candidate
    for candidate in "$root"/versions/3.12*/bin/python3.12; do
        [ -x "$candidate" ] && { echo "$candidate"; return 0; }
    done
    if command -v python3.12 >/dev/null 2>&1; then
        command -v python3.12
        return 0
    fi
    echo "Python 3.12 not found (looked in $root/versions and on PATH)" >&2
    return 1
}

# need_build_tools [gtest]: the compiler and GoogleTest, installed where apt can.
source "$ROOT/scripts/build_tools.sh"

PY312="$(find_python312)"
if [ ! -x "$VENV/bin/python" ] || ! "$VENV/bin/python" -c 'import sys; assert sys.version_info[:2] == (3, 12)' 2>/dev/null; then
    rm -rf "$VENV"
    "$PY312" -m venv "$VENV"
fi
PY="$VENV/bin/python"
# What the build and tests need, at the exact versions of the constraints
# file. Skip the install round trip when that set is already there.
REQ="$ROOT/scripts/requirements.txt"
CONSTRAINTS="$ROOT/scripts/constraints.txt"
STAMP="$VENV/.requirements.stamp"
if [ ! -f "$STAMP" ] || ! cat "$REQ" "$CONSTRAINTS" | cmp -s - "$STAMP"; then
    "$PY" -m pip install -q --disable-pip-version-check -r "$REQ" -c "$CONSTRAINTS"
    cat "$REQ" "$CONSTRAINTS" >"$STAMP"
fi
export PATH="$VENV/bin:$PATH"
