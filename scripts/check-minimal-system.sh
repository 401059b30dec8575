#!/usr/bin/env bash
# Loads the Linux library in a minimal Debian 12 system (debootstrap --variant=minbase:
# no libpng, libjpeg, FreeType, fonts or fontconfig), through the host built beside it,
# and checks that it reads the same definition, processes the demo signal to the same
# bytes and renders an editor frame, as outside; then, with a font and fontconfig's
# font list added, that the editor frame equals the one outside too. Run as root:
#
#   scripts/check-minimal-system.sh BUILD_DIR [CACHE_DIR]
#
# The system is made once into CACHE_DIR (default build/minimal-bookworm) from the
# Debian mirror this machine's apt sources name, and kept for later runs.
set -euo pipefail

build="$(cd "$1" && pwd)"
cache="${2:-build/minimal-bookworm}"
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"
root="$cache/root"
work="$build/minimal-system"
host="$build/TessivarHost_artefacts/Release/tessivar-host"
library="$build/Tessivar_artefacts/Release/Unity/audioplugin_Tessivar.so"
suite=bookworm
# The font the editor is drawn with outside, and fontconfig's font list, through which
# JUCE finds the font directories.
font_packages=(fonts-dejavu-core fontconfig-config)

fail() { echo "minimal system: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap and chroot)"
[ -x "$host" ] && [ -f "$library" ] || fail "no host and library in $build"

# The machine's own Debian mirror for the suite: deb822 sources first, then one-line ones.
mirror() {
    local uri=""
    if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
        uri="$(awk -v RS= -v suite="$suite" '
            /(^|\n)Types:([^\n]* )?deb( |\n|$)/ && $0 ~ "(^|\n)Suites:([^\n]* )?" suite "( |\n|$)" {
                if (match($0, /(^|\n)URIs: *[^ \n]+/)) {
                    s = substr($0, RSTART, RLENGTH); sub(/.*URIs: */, "", s); print s; exit
                }
            }' /etc/apt/sources.list.d/*.sources)"
    fi
    if [ -z "$uri" ]; then
        uri="$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            awk -v suite="$suite" '$1 == "deb" { i = 2; if ($i ~ /^\[/) while ($i !~ /\]$/) i++; if ($i ~ /^\[/ || $i ~ /\]$/) i++;
                                 if ($(i + 1) == suite) { print $i; exit } }')"
    fi
    [ -n "$uri" ] || fail "no deb entry for $suite in this machine's apt sources"
    echo "$uri"
}

if [ ! -f "$cache/.complete" ]; then
    rm -rf "$root" "$cache"/*.deb
    url="$(mirror)"
    echo "minimal system: debootstrap --variant=minbase $suite from $url into $root"
    debootstrap --variant=minbase "$suite" "$root" "$url" >"$cache/debootstrap.log" 2>&1 ||
        { tail -n 20 "$cache/debootstrap.log" >&2; fail "debootstrap failed (log: $cache/debootstrap.log)"; }
    # The font packages, from the same archive through this machine's apt.
    (cd "$cache" && apt-get download -qq "${font_packages[@]}" >"$cache/download.log" 2>&1) ||
        { cat "$cache/download.log" >&2; fail "could not download ${font_packages[*]}"; }
    touch "$cache/.complete"
fi

in_root() { chroot "$root" "$@"; }

# A run cut short may have left the fonts in; what the first checks need is a system
# without them.
for p in "${font_packages[@]}"; do
    if in_root dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "installed"; then
        in_root dpkg --purge "$p" >/dev/null
    fi
done
for p in libpng16-16 libjpeg62-turbo libfreetype6 fontconfig-config; do
    if in_root dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "installed"; then
        fail "the minimal system has $p installed; remove $cache to make it anew"
    fi
done
[ ! -e "$root/usr/share/fonts" ] || fail "the minimal system has fonts in /usr/share/fonts"

rm -rf "$work" "$root/opt/tessivar"
mkdir -p "$work/outside" "$work/inside" "$root/opt/tessivar"
cp "$host" "$library" "$root/opt/tessivar/"

# Runs one host command outside (on the build's files) and inside (on their copies);
# each side's text goes into NAME.txt and the file the command writes, if any, into NAME
# in that side's folder.
both() {
    local name="$1" writes="$2" command="$3"
    shift 3
    local outside=() inside=()
    if [ "$writes" = writes ]; then
        outside=(-o "$work/outside/$name")
        inside=(-o "/opt/tessivar/$name")
    fi
    "$host" "$command" "$@" --plugin "$library" "${outside[@]}" >"$work/outside/$name.txt" 2>&1 ||
        { cat "$work/outside/$name.txt" >&2; fail "$command failed outside"; }
    in_root /opt/tessivar/tessivar-host "$command" "$@" --plugin /opt/tessivar/audioplugin_Tessivar.so \
        "${inside[@]}" >"$work/inside/$name.txt" 2>&1 ||
        { cat "$work/inside/$name.txt" >&2; fail "$command failed in the minimal system"; }
    if [ "$writes" = writes ]; then
        mv "$root/opt/tessivar/$name" "$work/inside/$name"
    fi
}

same() {
    cmp -s "$work/outside/$1" "$work/inside/$1" ||
        fail "$2 differs between outside and the minimal system ($work/outside/$1, $work/inside/$1)"
    echo "minimal system: $2 is the same as outside"
}

both definition - info
same definition.txt "the effect definition"

both demo.wav writes process --set Input=12 --set Ratio="All Buttons In"
same demo.wav "the processed demo signal"

# Without a font every text of the editor is blank, but the frame is drawn.
both editor-no-fonts.png writes render --frames 3
[ -s "$work/inside/editor-no-fonts.png" ] || fail "no editor frame rendered in the minimal system"
if cmp -s "$work/outside/editor-no-fonts.png" "$work/inside/editor-no-fonts.png"; then
    echo "minimal system: without fonts, the editor frame is the same as outside"
else
    echo "minimal system: without fonts, an editor frame is rendered (its texts blank)"
fi

debs=()
for p in "${font_packages[@]}"; do
    deb="$(echo "$cache/${p}"_*.deb)"
    [ -f "$deb" ] || fail "no $p package in $cache"
    cp "$deb" "$root/tmp/"
    debs+=("/tmp/$(basename "$deb")")
done
in_root dpkg -i "${debs[@]}" >"$work/fonts-install.log" 2>&1 ||
    { cat "$work/fonts-install.log" >&2; fail "could not install ${font_packages[*]}"; }
status=0
both editor.png writes render --frames 3 || status=$?
in_root dpkg --purge "${font_packages[@]}" >/dev/null
rm -f "${debs[@]/#/$root}"
[ "$status" -eq 0 ] || exit "$status"
same editor.png "with ${font_packages[*]}, the editor frame"
