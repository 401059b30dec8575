# Unit tests: link the same shared plug-in code that the Unity library is built from.
file(GLOB TESSIVAR_UNIT_TEST_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/engine/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/ui/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/common/*.cpp")

add_executable(TessivarTests
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/TestMain.cpp"
    ${TESSIVAR_UNIT_TEST_SOURCES})
target_include_directories(TessivarTests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
target_link_libraries(TessivarTests PRIVATE Tessivar GTest::gtest)
tessivar_use_plugin_code(TessivarTests)
tessivar_apply_sanitizers(TessivarTests)
gtest_discover_tests(TessivarTests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS unit)

# Library-level tests: load the built Unity library with dlopen, as Unity does.
file(GLOB TESSIVAR_HOST_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/host/*.cpp")

juce_add_console_app(TessivarHostTests PRODUCT_NAME "TessivarHostTests")
target_sources(TessivarHostTests PRIVATE
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/HostTestMain.cpp"
    ${TESSIVAR_HOST_TEST_SOURCES})
target_include_directories(TessivarHostTests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
tessivar_add_host_code(TessivarHostTests)
juce_generate_juce_header(TessivarHostTests)
target_compile_definitions(TessivarHostTests PRIVATE TESSIVAR_HOST_PATH="${TESSIVAR_TARGET_PATH_PREFIX}$<TARGET_FILE:TessivarHost>")
target_link_libraries(TessivarHostTests PRIVATE GTest::gtest)
add_dependencies(TessivarHostTests TessivarHost)
gtest_discover_tests(TessivarHostTests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS library)

# The Linux library exports its entry points and nothing else (the DLL's table is checked
# against the same list after the cross build).
if(TESSIVAR_UNITY_VERSION_SCRIPT)
    add_test(NAME UnityLibrary.ExportsExactlyItsEntryPoints
        COMMAND "${CMAKE_COMMAND}" -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:Tessivar_Unity>
            "-DEXPECTED=${TESSIVAR_UNITY_EXPORTS}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/CheckExports.cmake")
    set_tests_properties(UnityLibrary.ExportsExactlyItsEntryPoints PROPERTIES LABELS library)
endif()

# What the shipped Linux library asks of the system it is loaded on: glibc's own
# libraries, libgcc_s and libz, and glibc 2.35 (Ubuntu 22.04) at most. Sanitizer builds
# link their runtimes and do not ship, so only a plain build checks it; the test command
# runs it in its Release stage.
if(TESSIVAR_UNITY_VERSION_SCRIPT AND TESSIVAR_SANITIZE STREQUAL "")
    set(TESSIVAR_LINUX_SYSTEM_LIBRARIES
        libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 ld-linux-x86-64.so.2
        libgcc_s.so.1 libz.so.1)
    add_test(NAME UnityLibrary.NeedsOnlyWhatEverySupportedSystemHas
        COMMAND "${CMAKE_COMMAND}" -DOBJDUMP=${CMAKE_OBJDUMP} -DLIBRARY=$<TARGET_FILE:Tessivar_Unity>
            "-DALLOWED=${TESSIVAR_LINUX_SYSTEM_LIBRARIES}" -DGLIBC_FLOOR=2.35
            -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/CheckLibraryNeeds.cmake")
    set_tests_properties(UnityLibrary.NeedsOnlyWhatEverySupportedSystemHas PROPERTIES LABELS release)
endif()

# The committed skin is exactly what the art program paints.
if(TARGET TessivarSkinArt)
    add_test(NAME SkinArt.RepaintsEveryResourceByteForByte
        COMMAND "${CMAKE_COMMAND}" -DPAINTER=$<TARGET_FILE:TessivarSkinArt>
            -DRESOURCES=${CMAKE_CURRENT_SOURCE_DIR}/resources -DOUT=${CMAKE_CURRENT_BINARY_DIR}/skin-repaint
            -P "${CMAKE_CURRENT_SOURCE_DIR}/tools/skinart/CheckRepaint.cmake")
    set_tests_properties(SkinArt.RepaintsEveryResourceByteForByte PROPERTIES LABELS skin)
endif()

# Tests of the compressor chain: the dsp module alone, with no plug-in code.
file(GLOB TESSIVAR_DSP_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/dsp/*.cpp")

juce_add_console_app(TessivarDspTests PRODUCT_NAME "TessivarDspTests")
target_sources(TessivarDspTests PRIVATE ${TESSIVAR_DSP_TEST_SOURCES})
target_include_directories(TessivarDspTests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
target_compile_definitions(TessivarDspTests PRIVATE JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0 JUCE_USE_CURL=0)
target_link_libraries(TessivarDspTests PRIVATE
    TessivarDsp
    GTest::gtest_main
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)
juce_generate_juce_header(TessivarDspTests)
tessivar_apply_sanitizers(TessivarDspTests)
gtest_discover_tests(TessivarDspTests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS dsp)
