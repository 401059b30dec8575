#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages (run as root).
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    juce-modules-source juce-tools
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    fonts-dejavu-core fonts-urw-base35 libpng-dev
    libstb-dev
    libhwy-dev
    # The Windows build: MinGW-w64 (posix threads), its zlib, the source packages of
    # libpng and libjpeg-turbo (dpkg-dev unpacks them), wine64 and an X server for the
    # tests.
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine64 xvfb xauth python3
    # The Linux library's static libpng, libjpeg-turbo and FreeType are built from their
    # source packages too (dpkg-dev, the deb-src entry below); the test command loads the
    # library in a minimal Debian system that debootstrap makes.
    debootstrap
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "install-deps: these packages are missing, run as root: ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# scripts/build-deps.sh fetches Debian's libpng, libjpeg-turbo and FreeType sources with
# apt-get source, which needs deb-src entries: the machine's main archive, as sources
# (not the security archive, whose mirror here serves no sources).
if ! apt-get source --print-uris -qq libpng1.6 >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "install-deps: no deb-src entry for libpng1.6; run as root to add one" >&2
        exit 1
    fi
    list=/etc/apt/sources.list.d/tessivar-deb-src
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        awk -v RS= -v ORS='\n\n' '!/security/' /etc/apt/sources.list.d/debian.sources |
            sed 's/^Types: deb$/Types: deb-src/' >"$list.sources"
    else
        grep -h '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            grep -v security | sed 's/^deb /deb-src /' >"$list.list"
    fi
    apt-get update -qq
fi
