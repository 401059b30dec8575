# JUCE comes from Debian's juce-modules-source package (with juceaide).
find_package(JUCE CONFIG REQUIRED)

# JUCE's headers are system headers to us: what our warning flags find inside them is
# JUCE's, not ours. Every JUCE module's include directory is the modules folder itself;
# marked on the modules, it reaches each target that links one as -isystem.
get_property(_tessivar_juce_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
foreach(_target IN LISTS _tessivar_juce_targets)
    if(_target MATCHES "^juce_[a-z0-9_]+$")
        get_target_property(_dirs ${_target} INTERFACE_INCLUDE_DIRECTORIES)
        if(_dirs)
            set_property(TARGET ${_target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${_dirs})
        endif()
    endif()
endforeach()

# JUCE's module sources (juce_core.cpp and the like, which include the module's own
# implementation files) compile inside each of our targets, with our warning flags, and
# -isystem does not cover them: a source file is no system header. What GCC finds in
# them (its -Wdangling-pointer on ListenerList's iterator, inlined into JUCE's broadcasters,
# over a hundred times a build) is JUCE's to answer, so they compile silently.
file(GLOB _tessivar_juce_module_sources "${JUCE_MODULES_DIR}/juce_*/juce_*.cpp" "${JUCE_MODULES_DIR}/juce_*/juce_*.mm")
set_property(SOURCE ${_tessivar_juce_module_sources} APPEND PROPERTY COMPILE_OPTIONS -w)

# Runs scripts/build-deps.sh for one set of libraries of one target platform, unless its
# stamp is there from an earlier configure (or from a directory shared between builds).
function(tessivar_build_deps platform what description out_dir)
    if(NOT EXISTS "${out_dir}/prefix/.complete")
        message(STATUS "Building ${description} for ${platform} into ${out_dir}")
        execute_process(
            COMMAND "${CMAKE_SOURCE_DIR}/scripts/build-deps.sh" "${out_dir}" ${platform} ${what}
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "scripts/build-deps.sh ${out_dir} ${platform} ${what} failed (${result})")
        endif()
    endif()
endfunction()

# On Linux, Debian's JUCE links the system's libpng, libjpeg and FreeType through
# pkg-config, which a Unity editor's machine may lack or have under another soname
# (Ubuntu's libjpeg is libjpeg.so.8). They are linked in statically instead, built
# position-independent from Debian's own sources; libz stays the system's. JUCE's two
# pkg-config targets (its image libraries, and juce_graphics' FreeType) are pointed at
# them, so that every target links the same copies.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(TESSIVAR_LINUX_DEPS_DIR "${CMAKE_BINARY_DIR}/linux-deps" CACHE PATH
        "Where the static PIC libpng, libjpeg-turbo and FreeType are built (may be shared between build dirs)")
    tessivar_build_deps(linux images "libpng, libjpeg-turbo and FreeType" "${TESSIVAR_LINUX_DEPS_DIR}")
    set(_prefix "${TESSIVAR_LINUX_DEPS_DIR}/prefix")

    find_package(ZLIB REQUIRED)
    foreach(_pair "png16;png16" "jpeg;jpeg" "freetype;freetype")
        list(GET _pair 0 _name)
        list(GET _pair 1 _file)
        add_library(tessivar_static_${_name} STATIC IMPORTED)
        set_target_properties(tessivar_static_${_name} PROPERTIES
            IMPORTED_LOCATION "${_prefix}/lib/lib${_file}.a"
            INTERFACE_INCLUDE_DIRECTORIES "${_prefix}/include")
    endforeach()
    set_property(TARGET tessivar_static_png16 APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
    set_property(TARGET tessivar_static_freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
    set_property(TARGET tessivar_static_freetype APPEND PROPERTY
        INTERFACE_INCLUDE_DIRECTORIES "${_prefix}/include/freetype2")

    foreach(_pair "pkgconfig_JUCE_IMG_LINUX_DEPS;tessivar_static_png16;tessivar_static_jpeg"
                  "pkgconfig_juce_graphics_LINUX_DEPS;tessivar_static_freetype")
        list(POP_FRONT _pair _juce_target)
        if(NOT TARGET ${_juce_target})
            message(FATAL_ERROR "JUCE's CMake has no target ${_juce_target} to point at the static libraries")
        endif()
        set_target_properties(${_juce_target} PROPERTIES
            INTERFACE_INCLUDE_DIRECTORIES ""
            INTERFACE_LINK_LIBRARIES "${_pair}"
            INTERFACE_LINK_OPTIONS ""
            INTERFACE_COMPILE_OPTIONS "")
    endforeach()
endif()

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
