# JUCE comes from Debian's juce-modules-source package (with juceaide).
find_package(JUCE CONFIG REQUIRED)

if(TESSIVAR_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

if(TESSIVAR_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()
