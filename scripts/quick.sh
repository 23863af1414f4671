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
CLANG_FORMAT="$VENV/bin/clang-format"
# A tool that cannot run or read .clang-format would fail on every file,
# which must not read as every file needing formatting.
if ! err="$("$CLANG_FORMAT" --dump-config 2>&1 >/dev/null)"; then
    printf '%s: %s does not run or cannot read .clang-format:\n%s\n' "${0##*/}" "$CLANG_FORMAT" "$err" >&2
    exit 1
fi
# A file needs formatting when clang-format exits 1 with its violation
# diagnostics; any other failure is the tool's own and stops the check.
listed="$(find include python modules tests/cpp \( -name '*.h' -o -name '*.cpp' \) -print0 |
    xargs -0 -n 1 -P "$JOBS" sh -c '
        err="$("$0" --dry-run --Werror "$1" 2>&1 >/dev/null)" && exit 0
        rc=$?
        if [ "$rc" = 1 ] && printf "%s" "$err" | grep -q -- "-Wclang-format-violations"; then
            echo "$1"
            exit 0
        fi
        printf "%s: clang-format failed (exit %s):\n%s\n" "$1" "$rc" "$err" >&2
        exit 1' "$CLANG_FORMAT" |
    sort)" || {
    echo "${0##*/}: the format check could not run; clang-format's errors are above" >&2
    exit 1
}
unformatted=()
[ -n "$listed" ] && mapfile -t unformatted <<<"$listed"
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
