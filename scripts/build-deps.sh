#!/usr/bin/env bash
# Builds, as static libraries from Debian's own source packages, what the plug-in links
# and must not ask of the system it is loaded on:
#
#   linux:   libpng, libjpeg-turbo and FreeType, position-independent, for linking into
#            the Unity library (which then needs from the system only glibc, libgcc_s and
#            libz, none of which an end user lacks).
#   windows: cross-built with MinGW-w64, libpng and libjpeg-turbo (zlib has a MinGW
#            package, libz-mingw-w64-dev; JUCE renders text through Windows there), and,
#            with benchmarks on, Google Benchmark (Debian's libbenchmark-dev on Linux).
#
# Needs a deb-src entry for the main archive, which scripts/install-deps.sh adds. Called
# by the configure (cmake/Dependencies.cmake for Linux, cmake/Windows.cmake):
#
#   scripts/build-deps.sh OUT_DIR linux|windows [images|benchmark]
#
# leaves OUT_DIR/prefix/{include,lib} and the stamp OUT_DIR/prefix/.complete; each
# library's build output is in OUT_DIR/NAME.log.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: scripts/build-deps.sh OUT_DIR linux|windows [images|benchmark]" >&2
    exit 2
fi

out="$(mkdir -p "$1" && cd "$1" && pwd)"
target="$2"
what="${3:-images}"
root="$(cd "$(dirname "$0")/.." && pwd)"
src="$out/src"
prefix="$out/prefix"
jobs="${TESSIVAR_JOBS:-6}"

case "$target" in
    linux) target_flags=() ;;
    windows) target_flags=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake") ;;
    *) echo "build-deps: unknown target '$target' (linux or windows)" >&2; exit 2 ;;
esac

case "$target:$what" in
    linux:images) packages=(libpng1.6 libjpeg-turbo freetype) ;;
    windows:images) packages=(libpng1.6 libjpeg-turbo) ;;
    windows:benchmark) packages=(benchmark) ;;
    *) echo "build-deps: unknown set '$what' for $target" >&2; exit 2 ;;
esac

rm -rf "$src" "$prefix"
mkdir -p "$src" "$prefix"

(cd "$src" && apt-get source -qq "${packages[@]}" >"$out/apt-source.log" 2>&1) || {
    tail -n 20 "$out/apt-source.log" >&2
    echo "build-deps: apt-get source failed (log: $out/apt-source.log); is a deb-src entry present (scripts/install-deps.sh)?" >&2
    exit 1
}

build() {
    local name="$1" dir="$2"
    shift 2
    cmake -S "$dir" -B "$src/build-$name" "${target_flags[@]}" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" >"$out/$name.log" 2>&1 &&
        cmake --build "$src/build-$name" -j"$jobs" >>"$out/$name.log" 2>&1 &&
        cmake --install "$src/build-$name" >>"$out/$name.log" 2>&1 ||
        { tail -n 40 "$out/$name.log" >&2; echo "build-deps: $name failed (log: $out/$name.log)" >&2; return 1; }
}

if [ "$what" = benchmark ]; then
    # Only the library: its own tests would need GoogleTest, and warnings the MinGW
    # compiler raises in it are not ours to fail on. Debian's package reads no git tags
    # for the library's version; its own build passes the upstream version, as here.
    dir="$(echo "$src"/benchmark-*/)"
    version="$(basename "$dir")"
    build benchmark "$dir" -DGIT_VERSION="${version#benchmark-}" \
        -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
        -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_INSTALL_DOCS=OFF
    touch "$prefix/.complete"
    echo "build-deps: static Google Benchmark for $target in $prefix"
    exit 0
fi

# zlib stays the system's (Linux: libz.so.1, on every system; Windows: the sysroot's
# static libz.a).
build png "$(echo "$src"/libpng1.6-*/)" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -Dld-version-script=OFF

# No SIMD: it needs nasm, and the plug-in decodes no JPEG on any hot path. The jpeg6.2
# interface, as Debian's libjpeg62-turbo, which JUCE is built against.
jpeg_flags=(-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF)
[ "$target" = windows ] && jpeg_flags+=(-DWITH_CRT_DLL=ON)
build jpeg "$(echo "$src"/libjpeg-turbo-*/)" "${jpeg_flags[@]}"

# JUCE's JPEG reader defines JPEG_INTERNALS, so jpeglib.h pulls in jpegint.h, which the
# upstream install leaves out.
cp "$(echo "$src"/libjpeg-turbo-*/)jpegint.h" "$prefix/include/"

if [ "$target" = windows ]; then
    # jconfig.h skips its `boolean` typedef when windows.h (rpcndr.h) came first, as it
    # does in JUCE's build, where jpeglib.h is included inside a namespace that must then
    # declare `boolean` itself. The same typedef again is harmless, so make it
    # unconditional.
    sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* always: JUCE includes this inside its own namespace */|' \
        "$prefix/include/jconfig.h"
    grep -q "^typedef unsigned char boolean;" "$prefix/include/jconfig.h" ||
        { echo "build-deps: jconfig.h has no boolean typedef to keep" >&2; exit 1; }
    touch "$prefix/.complete"
    echo "build-deps: static libpng and libjpeg-turbo for windows in $prefix"
    exit 0
fi

# JUCE takes only outlines from FreeType (its own rasteriser fills them), so none of
# FreeType's optional codecs is needed; compressed fonts go through the system zlib.
build freetype "$(echo "$src"/freetype-*/)" \
    -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON

touch "$prefix/.complete"
echo "build-deps: static PIC libpng, libjpeg-turbo and FreeType for linux in $prefix"
