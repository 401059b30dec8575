#!/usr/bin/env bash
# Builds the plug-in for Linux and for Windows (MinGW-w64 cross build), runs the Linux
# one through our Unity stand-in host on the built-in demo signal, and writes the
# processed audio and a picture of the editor into out/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTESSIVAR_BUILD_TESTS=OFF -DTESSIVAR_BUILD_BENCHMARKS=OFF \
      -DTESSIVAR_BUILD_SKIN_ART=OFF
cmake --build "$build" --target TessivarHost -j"$(nproc)"

host="$build/TessivarHost_artefacts/Release/tessivar-host"
mkdir -p out
"$host" info
"$host" process -o out/demo-processed.wav --set Input=12
"$host" render -o out/editor.png --demo --frames 120

# The Windows library, its stripped copy and the Windows host (run under wine by the tests).
windows=build/release-windows
cmake -S . -B "$windows" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DTESSIVAR_BUILD_TESTS=OFF
cmake --build "$windows" --target TessivarHost -j"$(nproc)"

echo "plug-in (Linux):   $build/Tessivar_artefacts/Release/Unity/audioplugin_Tessivar.so"
echo "plug-in (Windows): $windows/Tessivar_artefacts/Release/Unity/stripped/audioplugin_Tessivar.dll"
