# Sanitizer builds.
#
# TESSIVAR_SANITIZE lists the sanitizers every target of ours is built with:
#   "address;undefined"        memory errors, leaks and undefined behaviour (gcc or clang)
#   "thread"                   data races (gcc or clang)
#   "fuzzer-no-link;address"   the plug-in code of the fuzz build (clang only)
# Every report stops the program: nothing recovers, so a test that passes saw none.
#
# Debug builds keep JUCE's jasserts and leak detectors live. They only log; built with
# TESSIVAR_FATAL_LEAK_DETECTOR, a program run with the environment variable of the same
# name set aborts instead when JUCE's leak detector sees a leak or a dangling deletion
# (at exit, where it counts what is left). It stays off for the unit-test program:
# GoogleTest keeps copies of its parameter tables, some holding JUCE objects, alive
# past the leak detector's count at exit.

option(TESSIVAR_FATAL_LEAK_DETECTOR "Let JUCE's leak detector abort the program (Debug builds)" OFF)

if(NOT TESSIVAR_SANITIZE STREQUAL "" AND NOT TARGET tessivar_sanitizer_flags)
    add_library(tessivar_sanitizer_flags INTERFACE)

    set(flags "")
    foreach(s IN LISTS TESSIVAR_SANITIZE)
        list(APPEND flags "-fsanitize=${s}")
    endforeach()
    list(APPEND flags -fno-omit-frame-pointer -fno-sanitize-recover=all -g)

    target_compile_options(tessivar_sanitizer_flags INTERFACE
        ${flags}
        # JUCE's Debug flags say -O0; linked after them, this wins and keeps the
        # instrumented test runs fast enough to render hundreds of frames.
        $<$<CONFIG:Debug>:-O1>)

    # -fsanitize=fuzzer-no-link only instruments; nothing of it is linked.
    set(link_flags "")
    foreach(s IN LISTS TESSIVAR_SANITIZE)
        if(NOT s STREQUAL "fuzzer-no-link")
            list(APPEND link_flags "-fsanitize=${s}")
        endif()
    endforeach()
    target_link_options(tessivar_sanitizer_flags INTERFACE ${link_flags})
endif()

function(tessivar_apply_sanitizers target)
    if(TARGET tessivar_sanitizer_flags)
        target_link_libraries(${target} PRIVATE tessivar_sanitizer_flags)
    endif()

    if(TESSIVAR_FATAL_LEAK_DETECTOR)
        # JUCE logs every failed assertion through this hook; the leak detector's are
        # the ones that must not pass unnoticed, and the others stay logged only
        # (several are JUCE's own range checks that our bad-value tests trip on purpose).
        target_compile_definitions(${target} PRIVATE
            "JUCE_LOG_CURRENT_ASSERTION=juce::logAssertion(__FILE__,__LINE__),(__builtin_strstr(__FILE__,\"juce_LeakedObjectDetector\")!=nullptr&&std::getenv(\"TESSIVAR_FATAL_LEAK_DETECTOR\")!=nullptr?__builtin_abort():(void)0)")
    endif()
endfunction()
