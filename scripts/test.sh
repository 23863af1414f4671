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

# Python is not built with the sanitizers, so their runtime is preloaded: the
# one of the compiler that built the modules, which is CMake's cached choice
# (CXX changes it only in a fresh build directory). GCC's modules load
# libasan.so and libubsan.so themselves; Clang's leave the runtime (ASan and
# UBSan in one library) to the executable.
ASAN_CXX="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build/asan/CMakeCache.txt)"
if "$ASAN_CXX" --version 2>/dev/null | grep -q clang; then
    runtimes=("libclang_rt.asan-$(uname -m).so" libclang_rt.asan.so)
else
    runtimes=(libasan.so)
fi
ASAN_RUNTIME=""
for name in "${runtimes[@]}"; do
    # -print-file-name gives the name back unchanged when it finds no file.
    path="$("$ASAN_CXX" -print-file-name="$name")"
    [ "$path" != "$name" ] && [ -f "$path" ] && { ASAN_RUNTIME="$path"; break; }
done
if [ -z "$ASAN_RUNTIME" ]; then
    {
        echo "${0##*/}: $ASAN_CXX has no AddressSanitizer runtime (${runtimes[*]}) for the sanitized build."
        echo "  Install it: on Debian, Clang N's is in libclang-rt-N-dev (which clang only recommends),"
        echo "  GCC N's in libgcc-N-dev (which g++ brings)."
    } >&2
    exit 1
fi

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
LD_PRELOAD="$ASAN_RUNTIME $("$ASAN_CXX" -print-file-name=libstdc++.so)" ASAN_OPTIONS=detect_leaks=0 \
    PYTHONMALLOC=malloc MVEXT_HYPOTHESIS_PROFILE=thorough \
    PYTHONPATH="$ROOT/build/asan" MVEXT_EXPECT_DIR="$ROOT/build/asan" \
    "$PY" -m pytest -q -p no:cacheprovider --capture=sys tests
