# libFuzzer programs. They need clang, and the plug-in code instrumented for them:
#   CC=clang CXX=clang++ cmake -DTESSIVAR_BUILD_FUZZERS=ON \
#       -DTESSIVAR_SANITIZE="fuzzer-no-link;address" ...
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TESSIVAR_BUILD_FUZZERS needs clang: configure with CC=clang CXX=clang++")
endif()

if(NOT "fuzzer-no-link" IN_LIST TESSIVAR_SANITIZE)
    message(FATAL_ERROR "TESSIVAR_BUILD_FUZZERS needs TESSIVAR_SANITIZE to hold fuzzer-no-link (and address)")
endif()

# Arbitrary bytes into setStateInformation.
add_executable(TessivarStateFuzzer "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/StateFuzzer.cpp")
tessivar_use_plugin_code(TessivarStateFuzzer)
tessivar_apply_sanitizers(TessivarStateFuzzer)
target_compile_options(TessivarStateFuzzer PRIVATE -fsanitize=fuzzer)
target_link_options(TessivarStateFuzzer PRIVATE -fsanitize=fuzzer)
