#!/usr/bin/env bash
# Runs a cross-built Windows program under wine64 in a prefix of its own (inside the
# build tree, so nothing depends on the user's home):
#
#   scripts/wine-run.sh PREFIX_DIR PROGRAM.exe [ARGS...]
#
# The first call sets the prefix up (slow: wine initialises it), maps the "Bitstream
# Vera" faces JUCE asks for to DejaVu, and starts a wineserver that stays up for a while
# after its last client, so later calls neither pay the start-up again nor get their
# output pipe held open by the background processes wine starts with its first command.
set -euo pipefail

prefix="$1"
shift

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine="$(command -v wine64 || command -v wine)"
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"

mkdir -p "$prefix"
export WINEPREFIX="$(cd "$prefix" && pwd)"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs: nothing here needs .NET or a browser engine.
export WINEDLLOVERRIDES="mscoree,mshtml=d"

# Debian's wine has no preloader to reserve the low addresses Windows programs expect, so
# now and then address-space randomisation puts something where wine must map its shared
# user data and the process dies at start ("failed to map the shared user data"). Without
# randomisation (inherited by every process wine starts) the layout leaves them free.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
    norandom=(setarch "$(uname -m)" -R)
fi

(
    flock 9
    # A wine session is bound to the X display (or none) it started with: its desktop
    # process draws through it. A server left from a call on another display (the build
    # lists tests without one) is replaced.
    display="${DISPLAY:-}"
    status=0
    "$wineserver" -p120 </dev/null >/dev/null 2>&1 9>&- || status=$?
    if [ "$status" -ne 0 ] && [ "$(cat "$WINEPREFIX/.tessivar-display" 2>/dev/null || echo none)" != "$display" ]; then
        "$wineserver" -k 9>&- || true
        "$wineserver" -w 9>&- || true
        status=0
        "$wineserver" -p120 </dev/null >/dev/null 2>&1 9>&- || status=$?
    fi
    printf '%s' "$display" >"$WINEPREFIX/.tessivar-display"

    if [ ! -f "$WINEPREFIX/.tessivar-ready" ]; then
        "${norandom[@]}" "$wine" wineboot --init </dev/null >"$WINEPREFIX/wineboot.log" 2>&1 9>&-
        fonts='HKCU\Software\Wine\Fonts\Replacements'
        for face in "Sans" "Sans Mono" "Serif"; do
            "${norandom[@]}" "$wine" reg add "$fonts" /v "Bitstream Vera $face" /t REG_SZ /d "DejaVu $face" /f \
                </dev/null >>"$WINEPREFIX/wineboot.log" 2>&1 9>&-
        done
        touch "$WINEPREFIX/.tessivar-ready"
    elif [ "$status" -eq 0 ]; then
        # A new server: its services and desktop start with the first command after it,
        # so let that be a throw-away one, away from the caller's output pipe.
        "${norandom[@]}" "$wine" wineboot </dev/null >/dev/null 2>&1 9>&- || true
    fi
) 9>"$WINEPREFIX.lock"

exec "${norandom[@]}" "$wine" "$@"
