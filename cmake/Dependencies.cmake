# JUCE comes from Debian's juce-modules-source package (with juceaide).
find_package(JUCE CONFIG REQUIRED)

if(TESSIVAR_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

if(TESSIVAR_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()

# stb_image_resize (Debian's libstb-dev), header-only; its directory holds only stb's
# headers, and a cross-build finds it on the build machine.
find_path(TESSIVAR_STB_INCLUDE_DIR stb_image_resize.h PATH_SUFFIXES stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
