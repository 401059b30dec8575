#!/usr/bin/env bash
# Installs what is missing, builds everything from scratch and runs the whole test suite;
# then the same code again under the sanitizers, and the state-restore fuzzer.
#
#   1. Release build, every test (with the check of what the shipped Linux library
#      needs from the system, label release).
#   1b. The Linux library in a minimal Debian 12 system (debootstrap, cached in
#      build/minimal-bookworm; needs root): same definition, audio and editor frame as
#      outside (scripts/check-minimal-system.sh).
#   2. AddressSanitizer + UndefinedBehaviorSanitizer (gcc, Debug: JUCE's assertions and
#      leak detector live), the unit, chain and library tests.
#   3. ThreadSanitizer (gcc), the library tests: the audio thread against the host's
#      main thread.
#   4. libFuzzer on the state restore (clang + AddressSanitizer), for a bounded time.
#   5. Windows: the plug-in, host and tests cross-built with MinGW-w64, the suite run under
#      wine64 (in an X server of its own), then the cross-build checks against stage 1's
#      Linux build (scripts/check-windows-build.py).
#
# Any sanitizer report, leak, JUCE leak-detector hit or fuzzer finding fails the run.
# TESSIVAR_FUZZ_SECONDS sets the fuzzing time (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
stage_times=()

scripts/install-deps.sh

build=build/test
rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

stage_times+=("release build and tests: $((SECONDS - start)) s")

jobs="$(nproc)"
root="$(pwd)"

# 1b. What a Unity editor's machine may lack: the library loaded in a minimal system.
stage=$SECONDS
scripts/check-minimal-system.sh "$build" build/minimal-bookworm
stage_times+=("minimal Debian system: $((SECONDS - stage)) s")

# Only what the tests need: no benchmarks, no skin painter; the static libraries built by
# stage 1's configure serve every Linux build.
configure_flavour() {
    local dir="$1"
    shift
    rm -rf "$dir"
    cmake -S . -B "$dir" -DTESSIVAR_BUILD_BENCHMARKS=OFF -DTESSIVAR_BUILD_SKIN_ART=OFF \
        -DTESSIVAR_LINUX_DEPS_DIR="$root/$build/linux-deps" "$@" >"$dir.configure.log" 2>&1 ||
        { cat "$dir.configure.log"; return 1; }
}

# A sanitizer's suppressions, where we have any (each names a framework function and why).
suppressions() {
    local file="$root/scripts/sanitizers/$1.supp"
    [ -f "$file" ] && printf ':suppressions=%s' "$file" || true
}

# Runs a sanitizer build's tests; every test's output goes into a JUnit file, from which
# the JUCE assertions that fired (logged, not fatal, in Debug builds) are listed.
run_ctest() {
    local dir="$1" name="$2"
    shift 2
    local status=0
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --test-output-size-passed 200000 \
        --output-junit "$root/$dir/$name.xml" "$@" || status=$?

    if grep -q "JUCE Assertion failure\|Leaked objects detected" "$dir/$name.xml" 2>/dev/null; then
        echo "JUCE assertions and leak-detector lines logged by the $name tests (count, where):"
        grep -o "JUCE Assertion failure in [^ <&]*\|Leaked objects detected: [^&<]*" "$dir/$name.xml" |
            sort | uniq -c | sort -rn
    fi

    return "$status"
}

# 2. Memory errors, leaks and undefined behaviour.
stage=$SECONDS
asan=build/asan
configure_flavour "$asan" -DCMAKE_BUILD_TYPE=Debug -DTESSIVAR_SANITIZE="address;undefined" \
    -DTESSIVAR_FATAL_LEAK_DETECTOR=ON
cmake --build "$asan" --target TessivarTests TessivarDspTests TessivarHostTests -j"$jobs"
(
    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1$(suppressions ubsan)"
    export LSAN_OPTIONS="report_objects=1$(suppressions lsan)"
    run_ctest "$asan" unit -L "^(unit|dsp)$"
    # The plug-in library's own leak detector counts what the library left at exit.
    # JUCE's Unity client frees its parameter table, which it allocates with calloc,
    # through a unique_ptr's delete (juce::AudioProcessorUnityWrapper::declareParameters);
    # AddressSanitizer cannot suppress that by function, so this one check is off for
    # the library run (the unit-test run above keeps it on for all of our code). The
    # command-line tests compare the host's exact output, which a Debug build of JUCE
    # prefixes with its banner; they run in the Release stage.
    ASAN_OPTIONS="$ASAN_OPTIONS:alloc_dealloc_mismatch=0" TESSIVAR_FATAL_LEAK_DETECTOR=1 \
        run_ctest "$asan" library -L library -E "^HostCommandLine\."
)
stage_times+=("address + undefined sanitizers: $((SECONDS - stage)) s")

# 3. Data races between the audio thread and the host's main thread (the other library
#    tests render hundreds of frames, far too slow under this sanitizer for what they add).
stage=$SECONDS
tsan=build/tsan
configure_flavour "$tsan" -DCMAKE_BUILD_TYPE=Release -DTESSIVAR_SANITIZE=thread
cmake --build "$tsan" --target TessivarHostTests -j"$jobs"
(
    export TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:second_deadlock_stack=1$(suppressions tsan)"
    run_ctest "$tsan" library -L library -R "^HostThreads\."
)
stage_times+=("thread sanitizer: $((SECONDS - stage)) s")

# 4. Arbitrary bytes into the state restore.
stage=$SECONDS
fuzz=build/fuzz
CC=clang CXX=clang++ configure_flavour "$fuzz" -DCMAKE_BUILD_TYPE=Release -DTESSIVAR_BUILD_TESTS=OFF \
    -DTESSIVAR_BUILD_FUZZERS=ON -DTESSIVAR_SANITIZE="fuzzer-no-link;address"
cmake --build "$fuzz" --target TessivarStateFuzzer -j"$jobs"
(
    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
    fuzzer="$fuzz/TessivarStateFuzzer"
    mkdir -p "$fuzz/findings"
    "$fuzzer" --write-seeds "$fuzz/corpus"
    # Inputs up to 256 kB from the start (no slow growth of the length limit), so deep,
    # wide and long blocks are reached within the minute.
    if ! "$fuzzer" -max_total_time="${TESSIVAR_FUZZ_SECONDS:-60}" -max_len=262144 -len_control=0 -timeout=20 \
        -rss_limit_mb=4096 -dict=fuzz/StateBlock.dict -print_final_stats=1 -artifact_prefix="$fuzz/findings/" \
        "$fuzz/corpus" >"$fuzz/fuzz.log" 2>&1; then
        tail -n 60 "$fuzz/fuzz.log"
        echo "the state-restore fuzzer found a failing block; it is in $fuzz/findings/:" >&2
        ls -l "$fuzz/findings" >&2
        exit 1
    fi
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|^largest input run|cov: .* ft: " "$fuzz/fuzz.log" | tail -n 4
)
stage_times+=("state-restore fuzzing: $((SECONDS - stage)) s")

# 5. The Windows build, under wine.
stage=$SECONDS
win=build/test-windows
configure_flavour "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release
cmake --build "$win" -j"$jobs"
stage_times+=("windows cross build: $((SECONDS - stage)) s")
stage=$SECONDS
(
    # One X server for the whole run (mouse events and a second live editor need one),
    # and the prefix's server and services up before CTest starts, so no test's output
    # pipe is held by them.
    wine_status=0
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
        set -e
        scripts/wine-run.sh "$1/wine-prefix" cmd /c exit </dev/null >/dev/null 2>&1
        ctest --test-dir "$1" --output-on-failure -j"$2"
        /usr/bin/env python3 scripts/check-windows-build.py build/test "$1"
    ' windows-tests "$win" "$jobs" || wine_status=$?
    WINEPREFIX="$root/$win/wine-prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
    exit "$wine_status"
)
stage_times+=("windows tests under wine and cross-build checks: $((SECONDS - stage)) s")

echo
echo "stage times:"
printf '  %s\n' "${stage_times[@]}"
echo "  total: $((SECONDS - start)) s"
