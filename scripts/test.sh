#!/usr/bin/env bash
# Runs every test: the everyday loop (scripts/quick.sh: the Python tests and
# the optimised C++ tests), then the C++ tests and the Python tests again
# against a build with AddressSanitizer and UBSan.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ROOT"

bash scripts/quick.sh

JOBS="$(nproc)"
CMAKE_PY=(-G Ninja -DPython_EXECUTABLE="$PY" -Dpybind11_DIR="$("$PY" -m pybind11 --cmakedir)")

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
# The interpreter keeps objects alive until it exits, so leak detection is off
# for this run only. The fuzz tests take many examples here; --capture=sys
# leaves standard error to a sanitizer report, which would otherwise vanish
# with the process.
LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libstdc++.so)" ASAN_OPTIONS=detect_leaks=0 \
    PYTHONMALLOC=malloc MVEXT_HYPOTHESIS_PROFILE=thorough \
    PYTHONPATH="$ROOT/build/asan" MVEXT_EXPECT_DIR="$ROOT/build/asan" \
    "$PY" -m pytest -q -p no:cacheprovider --capture=sys tests
