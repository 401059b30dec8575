#!/usr/bin/env bash
# Builds the plug-in for Linux and for Windows (MinGW-w64 cross build), runs the Linux
# one through our Unity stand-in host on the built-in demo signal, writes the processed
# audio and a picture of the editor into out/, and lays out dist/Assets, the folder a
# Unity user copies over a project's Assets.
#
# It prints one line per step with its time; what the tools say goes to one log file per
# step under build/logs/. A failed step names its log and shows its last lines.
set -euo pipefail
cd "$(dirname "$0")/.."

logs=build/logs
linux=build/release
windows=build/release-windows
jobs="$(nproc)"
unity_dir=Tessivar_artefacts/Release/Unity
host="$linux/TessivarHost_artefacts/Release/tessivar-host"
rm -rf "$logs"
mkdir -p "$logs" out
start=$SECONDS

# step TITLE LOG COMMAND...: runs COMMAND with its output in build/logs/LOG.log.
step() {
    local title="$1" log="$logs/$2.log" began=$SECONDS status=0
    shift 2
    printf '%-24s' "$title"
    "$@" >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        printf 'FAILED after %d s (exit %d); the last lines of %s:\n' $((SECONDS - began)) "$status" "$log"
        tail -n 30 "$log" | sed 's/^/    /'
        exit "$status"
    fi
    local warnings
    warnings="$(grep -c ": warning: " "$log" || true)"
    if [ "$warnings" -gt 0 ]; then
        printf '%4d s  (%d compiler warnings in %s)\n' $((SECONDS - began)) "$warnings" "$log"
    else
        printf '%4d s\n' $((SECONDS - began))
    fi
}

build() {
    local dir="$1"
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTESSIVAR_BUILD_TESTS=OFF -DTESSIVAR_BUILD_BENCHMARKS=OFF \
        -DTESSIVAR_BUILD_SKIN_ART=OFF "$@" &&
        cmake --build "$dir" --target TessivarHost -j"$jobs"
}

process_demo() {
    "$host" info && "$host" process -o out/demo-processed.wav --set Input=12
}

lay_out_dist() {
    rm -rf dist &&
        mkdir -p dist/Assets/Plugins/x86_64 dist/Assets/Editor &&
        cp "$linux/$unity_dir/stripped/audioplugin_Tessivar.so" \
            "$windows/$unity_dir/stripped/audioplugin_Tessivar.dll" dist/Assets/Plugins/x86_64/ &&
        cp "$linux/$unity_dir/audioplugin_Tessivar_UnityScript.cs" "$linux/$unity_dir/TessivarMessagePump.cs" \
            dist/Assets/Editor/ &&
        find dist -type f | sort
}

step "installing packages" install-packages scripts/install-deps.sh
step "building Linux" build-linux build "$linux"
# The Windows library, its stripped copy and the Windows host (run under wine by the tests).
step "building Windows" build-windows build "$windows" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
step "processing the demo" process-demo process_demo
step "rendering the editor" render-editor "$host" render -o out/editor.png --demo --frames 120
step "laying out dist" dist lay_out_dist

size() { printf '%.1f MB' "$(echo "$(stat -c %s "$1") / 1000000" | bc -l)"; }

echo
echo "Written:"
echo "  out/demo-processed.wav   the demo signal through the plug-in, Input +12 dB"
echo "  out/editor.png           the editor, 120 frames into the demo playing"
echo "  $linux/$unity_dir/audioplugin_Tessivar.so ($(size "$linux/$unity_dir/audioplugin_Tessivar.so"); stripped/: $(size "$linux/$unity_dir/stripped/audioplugin_Tessivar.so"))"
echo "  $windows/$unity_dir/audioplugin_Tessivar.dll ($(size "$windows/$unity_dir/audioplugin_Tessivar.dll"); stripped/: $(size "$windows/$unity_dir/stripped/audioplugin_Tessivar.dll"))"
echo "  $logs/: what the tools said, one log per step"
echo "The processed demo: $(grep -h "^peak in" "$logs/process-demo.log"); $(grep -h "^largest gain reduction" "$logs/process-demo.log" | sed 's/ seen//')"
echo "For a Unity project, copy dist/Assets over the project's Assets:"
(cd dist && find Assets -type f | sort | sed 's/^/  /')
echo "Done in $((SECONDS - start)) s."
