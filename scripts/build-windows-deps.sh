#!/usr/bin/env bash
# Cross-builds, as static libraries from Debian's own source packages, what the Windows
# build links and has no MinGW package: the image libraries JUCE links, libpng and
# libjpeg-turbo (zlib has one: libz-mingw-w64-dev), and, with benchmarks on, Google
# Benchmark (Debian's libbenchmark-dev on Linux). Needs a deb-src entry for the main
# archive, which scripts/install-deps.sh adds. Called by the Windows configure
# (cmake/Windows.cmake):
#
#   scripts/build-windows-deps.sh OUT_DIR [images|benchmark]
#
# leaves OUT_DIR/prefix/{include,lib} and the stamp OUT_DIR/prefix/.complete.
set -euo pipefail

out="$(mkdir -p "$1" && cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
src="$out/src"
prefix="$out/prefix"
jobs="${TESSIVAR_JOBS:-6}"
what="${2:-images}"

case "$what" in
    images) packages=(libpng1.6 libjpeg-turbo) ;;
    benchmark) packages=(benchmark) ;;
    *) echo "build-windows-deps: unknown set '$what' (images or benchmark)" >&2; exit 2 ;;
esac

rm -rf "$src" "$prefix"
mkdir -p "$src" "$prefix"

(cd "$src" && apt-get source -qq "${packages[@]}" >"$out/apt-source.log" 2>&1) || {
    cat "$out/apt-source.log" >&2
    echo "build-windows-deps: apt-get source failed; is a deb-src entry present (scripts/install-deps.sh)?" >&2
    exit 1
}

cross_build() {
    local name="$1" dir="$2"
    shift 2
    cmake -S "$dir" -B "$src/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" >"$out/$name.log" 2>&1 &&
        cmake --build "$src/build-$name" -j"$jobs" >>"$out/$name.log" 2>&1 &&
        cmake --install "$src/build-$name" >>"$out/$name.log" 2>&1 ||
        { tail -n 40 "$out/$name.log" >&2; echo "build-windows-deps: $name failed" >&2; return 1; }
}

if [ "$what" = benchmark ]; then
    # Only the library: its own tests would need GoogleTest, and warnings the MinGW
    # compiler raises in it are not ours to fail on. Debian's package reads no git tags
    # for the library's version; its own build passes the upstream version, as here.
    dir="$(echo "$src"/benchmark-*/)"
    version="$(basename "$dir")"
    cross_build benchmark "$dir" -DBUILD_SHARED_LIBS=OFF -DGIT_VERSION="${version#benchmark-}" \
        -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
        -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_INSTALL_DOCS=OFF
    touch "$prefix/.complete"
    echo "build-windows-deps: static Google Benchmark in $prefix"
    exit 0
fi

# zlib is the sysroot's static libz.a.
cross_build png "$(echo "$src"/libpng1.6-*/)" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -Dld-version-script=OFF

# No SIMD: it needs nasm, and the plug-in decodes no JPEG on any hot path.
cross_build jpeg "$(echo "$src"/libjpeg-turbo-*/)" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_CRT_DLL=ON

# JUCE's JPEG reader defines JPEG_INTERNALS, so jpeglib.h pulls in jpegint.h, which the
# upstream install leaves out.
cp "$(echo "$src"/libjpeg-turbo-*/)jpegint.h" "$prefix/include/"

# jconfig.h skips its `boolean` typedef when windows.h (rpcndr.h) came first, as it does
# in JUCE's build, where jpeglib.h is included inside a namespace that must then declare
# `boolean` itself. The same typedef again is harmless, so make it unconditional.
sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* always: JUCE includes this inside its own namespace */|' \
    "$prefix/include/jconfig.h"
grep -q "^typedef unsigned char boolean;" "$prefix/include/jconfig.h" ||
    { echo "build-windows-deps: jconfig.h has no boolean typedef to keep" >&2; exit 1; }

touch "$prefix/.complete"
echo "build-windows-deps: static libpng and libjpeg-turbo in $prefix"
