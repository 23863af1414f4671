#!/usr/bin/env bash
# Builds the four modules and runs every test: the Python tests, the C++ tests
# in an optimised build (as the wheel is built) and in a build with
# AddressSanitizer and UBSan, and the Python tests against that build.
# The project's own code compiles with -Werror here.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ROOT"
apt_install g++ libgtest-dev

JOBS="$(nproc)"
CMAKE_PY=(-G Ninja -DPython_EXECUTABLE="$PY" -Dpybind11_DIR="$("$PY" -m pybind11 --cmakedir)")

echo "== build and install the modules"
"$PY" -m pip install -q --disable-pip-version-check --no-build-isolation \
    --config-settings=cmake.define.MVEXT_WERROR=ON .

echo "== Python tests"
MVEXT_EXPECT_DIR="$VENV" "$PY" -m pytest -q -p no:cacheprovider tests

# Some results (the NaN a sum of two NaN carries) differ only once the
# compiler optimises, so the C++ tests also run at the wheel's optimisation.
echo "== optimised build (Release) of the C++ tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMVEXT_BUILD_MODULES=OFF -DMVEXT_BUILD_TESTS=ON \
    -DMVEXT_WERROR=ON >/dev/null
cmake --build build/release -j "$JOBS"

echo "== C++ tests (optimised)"
ctest --test-dir build/release --output-on-failure -j "$JOBS"

echo "== sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer) with the C++ tests"
cmake -S . -B build/asan "${CMAKE_PY[@]}" -DCMAKE_BUILD_TYPE=Debug -DMVEXT_SANITIZE=ON -DMVEXT_BUILD_TESTS=ON \
    -DMVEXT_WERROR=ON >/dev/null
cmake --build build/asan -j "$JOBS"

echo "== C++ tests (sanitized, with leak detection)"
ctest --test-dir build/asan --output-on-failure -j "$JOBS"

echo "== Python tests against the sanitized modules"
# The interpreter does not link libstdc++; preloading it lets ASan find the
# real __cxa_throw for the modules' C++ exceptions. PYTHONMALLOC=malloc puts
# Python's own objects on malloc, so ASan also sees a freed one being read.
# The interpreter keeps objects alive to its exit, so leak detection is off
# here only. The fuzz tests take many examples here; --capture=sys leaves
# standard error to a sanitizer report, which would otherwise vanish with the
# process.
LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libstdc++.so)" ASAN_OPTIONS=detect_leaks=0 \
    PYTHONMALLOC=malloc MVEXT_HYPOTHESIS_PROFILE=thorough \
    PYTHONPATH="$ROOT/build/asan" MVEXT_EXPECT_DIR="$ROOT/build/asan" \
    "$PY" -m pytest -q -p no:cacheprovider --capture=sys tests
