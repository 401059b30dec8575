# What only the Windows (MinGW-w64 cross) build needs. Included after JUCE is found.

if(NOT MINGW)
    message(FATAL_ERROR "The Windows build is a MinGW-w64 cross build: configure with "
        "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake")
endif()

# Everything static: the DLL and the programs import only Windows system DLLs, so a
# Unity user copies one file and nothing else.
add_link_options(-static -static-libgcc -static-libstdc++)

# Debian's JUCE links the system zlib, libpng and libjpeg, and on Linux only. zlib is
# the sysroot's (libz-mingw-w64-dev, found by -lz under -static); libpng and
# libjpeg-turbo are cross-built from Debian's source packages into the build tree.
set(TESSIVAR_WINDOWS_DEPS_DIR "${CMAKE_BINARY_DIR}/windows-deps" CACHE PATH
    "Where the cross-built libpng, libjpeg-turbo and Google Benchmark go")
set(_tessivar_deps_prefix "${TESSIVAR_WINDOWS_DEPS_DIR}/prefix")

tessivar_build_deps(windows images "libpng and libjpeg-turbo" "${TESSIVAR_WINDOWS_DEPS_DIR}")

foreach(_lib png16 jpeg)
    add_library(tessivar_windows_${_lib} STATIC IMPORTED)
    set_target_properties(tessivar_windows_${_lib} PROPERTIES
        IMPORTED_LOCATION "${_tessivar_deps_prefix}/lib/lib${_lib}.a"
        INTERFACE_INCLUDE_DIRECTORIES "${_tessivar_deps_prefix}/include")
endforeach()
set_property(TARGET tessivar_windows_png16 APPEND PROPERTY INTERFACE_LINK_LIBRARIES z)

target_link_libraries(juce_graphics INTERFACE tessivar_windows_png16 tessivar_windows_jpeg)

# Google Benchmark has no MinGW package either: with benchmarks on, it is cross-built as
# a static library from Debian's source package, beside the image libraries.
if(TESSIVAR_BUILD_BENCHMARKS)
    tessivar_build_deps(windows benchmark "Google Benchmark" "${TESSIVAR_WINDOWS_DEPS_DIR}/benchmark")
    find_package(benchmark CONFIG REQUIRED PATHS "${TESSIVAR_WINDOWS_DEPS_DIR}/benchmark/prefix"
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endif()

# Unity finds the plug-in's entry points by name. JUCE 7 marks them dllexport for MSVC
# only; under MinGW the linker would then export every global symbol, so the
# module-definition file (TESSIVAR_UNITY_EXPORTS_DEF) names exactly the ones to export.
function(tessivar_windows_plugin_library target)
    target_sources(${target} PRIVATE "${TESSIVAR_UNITY_EXPORTS_DEF}")
    set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "" SUFFIX ".dll")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${TESSIVAR_UNITY_EXPORTS_DEF}")

    tessivar_add_stripped_copy(${target})
endfunction()

# Build-tree paths compiled into the host and the tests, as the Windows programs see
# them under wine (its Z: drive is the build machine's root).
set(TESSIVAR_TARGET_PATH_PREFIX "Z:")

# Programs cross-built here run under wine: CTest and gtest discovery go through this.
set(TESSIVAR_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "The wine prefix the Windows programs run in")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh;${TESSIVAR_WINE_PREFIX}")
