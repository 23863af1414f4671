# Sourced by env.sh (and by the probe's test): makes sure the build has what it
# needs besides Python, as CMake finds it: a C++ compiler that CMakeLists.txt
# accepts and, with "gtest", GoogleTest for the C++ tests. Where apt-get is
# there (as root or through sudo) it installs the Debian packages for what is
# missing first. Uses the cmake on PATH.

# The minimum versions are CMakeLists.txt's own.
cmake_minimum_of() { sed -n "s/^set(MVEXT_MIN_$1 \([0-9]*\))\$/\1/p" "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt"; }
MIN_GNU="$(cmake_minimum_of GNU)" MIN_CLANG="$(cmake_minimum_of Clang)" MIN_APPLECLANG="$(cmake_minimum_of AppleClang)"

# Stops the calling script unless the compiler (and, asked with "gtest",
# GoogleTest) is there, once apt has installed what it can.
need_build_tools() {
    local want_gtest=0
    [ "${1:-}" = gtest ] && want_gtest=1
    probe_build_tools "$want_gtest"
    [ "$CXX_OK" = 1 ] && [ "$GTEST_OK" != 0 ] && return 0

    local sudo="" pkgs=()
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    if command -v apt-get >/dev/null 2>&1 && { [ -z "$sudo" ] || command -v sudo >/dev/null 2>&1; }; then
        # A compiler named by CXX is the user's choice; g++ would not replace it.
        [ "$CXX_OK" = 0 ] && [ -z "${CXX:-}" ] && pkgs+=(g++)
        [ "$GTEST_OK" = 0 ] && pkgs+=(libgtest-dev)
    fi
    if [ ${#pkgs[@]} -gt 0 ]; then
        local apt_updated=0
        apt_install "$sudo" "${pkgs[@]}"
        probe_build_tools "$want_gtest"
        # GoogleTest is judged only with a usable compiler: for a g++ just
        # installed, that is now.
        if [ "${pkgs[0]}" = g++ ] && [ "$GTEST_OK" = 0 ]; then
            apt_install "$sudo" libgtest-dev
            probe_build_tools "$want_gtest"
        fi
        [ "$CXX_OK" = 1 ] && [ "$GTEST_OK" != 0 ] && return 0
    fi

    {
        echo "${0##*/}: missing for the build:"
        if [ "$CXX_OK" = 0 ]; then
            local found="none"
            [ -n "${CXX:-}" ] && found="CXX=$CXX, which CMake cannot use"
            [ -n "$FOUND_CXX" ] && found="$FOUND_CXX"
            echo "  - a C++ compiler, GCC >= $MIN_GNU or Clang >= $MIN_CLANG (Apple Clang >= $MIN_APPLECLANG); found: $found."
            echo "    Install g++ >= $MIN_GNU or clang >= $MIN_CLANG, and set CXX to it if another comes first (e.g. CXX=clang++)."
        fi
        if [ "$GTEST_OK" = 0 ]; then
            echo "  - GoogleTest for the C++ tests; CMake's find_package(GTest) finds none."
            echo "    Install it (Debian: libgtest-dev), or build and install it and set GTest_DIR to the"
            echo "    directory of its GTestConfig.cmake or CMAKE_PREFIX_PATH to its install prefix."
        fi
    } >&2
    exit 1
}

# apt_install SUDO PACKAGE...: says what it installs and how, then installs
# it; the package lists are updated once per need_build_tools (its
# apt_updated). When apt fails (no network, other package names), the probe
# that follows still says what is missing.
apt_install() {
    local sudo="$1" how="as root"
    shift
    [ -n "$sudo" ] && how="through sudo"
    echo "${0##*/}: installing $* with apt-get, $how"
    if [ "$apt_updated" = 0 ]; then
        $sudo apt-get update -qq || return 0
        apt_updated=1
    fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$@" >/dev/null || true
}

# Configures a throwaway project, in a fresh directory since a cache would
# keep a compiler or GoogleTest that has gone, and sets CXX_OK (1 or 0),
# FOUND_CXX ("ID VERSION at PATH", empty when CMake has no working compiler)
# and, asked with 1, GTEST_OK (1 or 0). GTEST_OK stays empty unless CXX_OK is
# 1: CMake's search for GoogleTest needs a working compiler and would call it
# missing with one such as /usr/bin/true.
probe_build_tools() {
    local want_gtest="$1" dir out line id version path min=""
    dir="$(mktemp -d)"
    {
        echo 'cmake_minimum_required(VERSION 3.24)'
        echo 'project(probe LANGUAGES CXX)'
        echo 'message(STATUS "probe-cxx;${CMAKE_CXX_COMPILER_ID};${CMAKE_CXX_COMPILER_VERSION};${CMAKE_CXX_COMPILER}")'
        if [ "$want_gtest" = 1 ]; then
            echo 'find_package(GTest)'
            echo 'message(STATUS "probe-gtest;${GTest_FOUND}")'
        fi
    } >"$dir/CMakeLists.txt"
    out="$(cmake -S "$dir" -B "$dir/build" -G Ninja 2>&1 || true)"
    rm -rf "$dir"
    CXX_OK=0 FOUND_CXX="" GTEST_OK=""
    line="$(grep -o 'probe-cxx;.*' <<<"$out" || true)"
    [ -n "$line" ] || return 0
    IFS=';' read -r _ id version path <<<"$line"
    # CMake leaves ID and version empty for a compiler it cannot identify.
    FOUND_CXX="${id:-an unidentified compiler}${version:+ $version}${path:+ at $path}"
    case "$id" in
        GNU) min=$MIN_GNU ;;
        Clang) min=$MIN_CLANG ;;
        AppleClang) min=$MIN_APPLECLANG ;;
    esac
    [ -n "$min" ] && [ "${version%%.*}" -ge "$min" ] 2>/dev/null && CXX_OK=1
    if [ "$want_gtest" = 1 ] && [ "$CXX_OK" = 1 ]; then
        GTEST_OK=0
        grep -q 'probe-gtest;TRUE' <<<"$out" && GTEST_OK=1
    fi
    return 0
}
