#!/usr/bin/env bash
# The everyday loop: builds and installs the four modules (incrementally),
# runs the Python tests against them and the C++ tests in an optimised build.
# The project's own code compiles with -Werror here.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ROOT"
need_build_tools gtest

JOBS="$(nproc)"

# By the pinned clang-format: other versions lay out some constructs
# (requires clauses among them) differently.
echo "== C++ formatting"
mapfile -t unformatted < <(find include python modules tests/cpp \( -name '*.h' -o -name '*.cpp' \) -print0 |
    xargs -0 -n 1 -P "$JOBS" sh -c '"$0" --dry-run --Werror "$1" 2>/dev/null || echo "$1"' "$VENV/bin/clang-format" |
    sort)
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "these files need clang-format: ${unformatted[*]}" >&2
    echo "format them with: .venv/bin/clang-format -i ${unformatted[*]}" >&2
    exit 1
fi

echo "== build and install the modules"
"$PY" -m pip install -q --disable-pip-version-check --no-build-isolation \
    --config-settings=cmake.define.MVEXT_WERROR=ON .

echo "== Python tests"
MVEXT_EXPECT_DIR="$VENV" "$PY" -m pytest -q -p no:cacheprovider tests

# Some results (the NaN a sum of two NaN carries) differ only once the
# compiler optimises, so the C++ tests run at the wheel's optimisation too.
echo "== optimised build (Release) of the C++ tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMVEXT_BUILD_MODULES=OFF -DMVEXT_BUILD_TESTS=ON \
    -DMVEXT_WERROR=ON >/dev/null
cmake --build build/release -j "$JOBS"

echo "== C++ tests (optimised)"
ctest --test-dir build/release --output-on-failure -j "$JOBS"
