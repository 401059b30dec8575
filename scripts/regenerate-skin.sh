#!/usr/bin/env bash
# Repaints the skin: builds the painting program in tools/skinart and lets it rewrite
# every resources/*.png. The output is deterministic, so an unchanged program gives
# byte-identical files. Needs libpng-dev, fonts-urw-base35 and fonts-dejavu-core.
#
#   scripts/regenerate-skin.sh            # build dir build/skinart
#   BUILD_DIR=/tmp/b scripts/regenerate-skin.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build/skinart}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DTESSIVAR_BUILD_SKIN_ART=ON -DTESSIVAR_BUILD_TESTS=OFF -DTESSIVAR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target regenerate-skin -j"$(nproc)"
