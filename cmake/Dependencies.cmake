# JUCE comes from Debian's juce-modules-source package (with juceaide).
find_package(JUCE CONFIG REQUIRED)

if(TESSIVAR_BUILD_TESTS)
    if(CMAKE_CROSSCOMPILING)
        # Debian ships GoogleTest's sources for builds like this one.
        set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
        add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
    else()
        find_package(GTest REQUIRED)
    endif()
    include(GoogleTest)
endif()

# The Windows build cross-builds its own (cmake/Windows.cmake).
if(TESSIVAR_BUILD_BENCHMARKS AND NOT WIN32)
    find_package(benchmark REQUIRED)
endif()

# stb_image_resize (Debian's libstb-dev), header-only; its directory holds only stb's
# headers, and a cross-build finds it on the build machine.
find_path(TESSIVAR_STB_INCLUDE_DIR stb_image_resize.h PATH_SUFFIXES stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
