#!/usr/bin/env bash
# Cross-builds Google Benchmark (Debian's libbenchmark-dev on Linux) as a static library
# from Debian's source package, for the Windows build's benchmarks: there is no MinGW
# package of it. Needs a deb-src entry for the main archive, which
# scripts/install-deps.sh adds. Called by the Windows configure (cmake/Windows.cmake)
# only when benchmarks are enabled:
#
#   scripts/build-windows-benchmark.sh OUT_DIR
#
# leaves OUT_DIR/prefix/{include,lib} (with the CMake package config) and the stamp
# OUT_DIR/prefix/.complete.
set -euo pipefail

out="$(mkdir -p "$1" && cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
src="$out/src"
prefix="$out/prefix"
jobs="${TESSIVAR_JOBS:-6}"

rm -rf "$src" "$prefix"
mkdir -p "$src" "$prefix"

(cd "$src" && apt-get source -qq benchmark >"$out/apt-source.log" 2>&1) || {
    cat "$out/apt-source.log" >&2
    echo "build-windows-benchmark: apt-get source failed; is a deb-src entry present (scripts/install-deps.sh)?" >&2
    exit 1
}

dir="$(echo "$src"/benchmark-*/)"
version="$(basename "$dir")"
version="${version#benchmark-}"
log="$out/benchmark.log"
# Only the library: its own tests would need GoogleTest, and warnings the MinGW compiler
# raises in it are not ours to fail on. Debian's package reads no git tags for the
# library's version; its own build passes the upstream version, as here.
cmake -S "$dir" -B "$src/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DGIT_VERSION="$version" \
    -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
    -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_INSTALL_DOCS=OFF >"$log" 2>&1 &&
    cmake --build "$src/build" -j"$jobs" >>"$log" 2>&1 &&
    cmake --install "$src/build" >>"$log" 2>&1 ||
    { tail -n 40 "$log" >&2; echo "build-windows-benchmark: benchmark failed" >&2; exit 1; }

touch "$prefix/.complete"
echo "build-windows-benchmark: static Google Benchmark in $prefix"
