# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
# The posix-threads variant: JUCE uses std::thread and std::mutex.
#
#   cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSIVAR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSIVAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSIVAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSIVAR_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TESSIVAR_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TESSIVAR_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_STRIP ${TESSIVAR_MINGW_TRIPLE}-strip CACHE FILEPATH "")

# Headers and libraries come from the MinGW sysroot only, never from /usr/include or
# /usr/lib; programs (juceaide, wine) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TESSIVAR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's JUCE: its CMake config (and the Linux juceaide it names) lives outside the
# sysroot, so it is named directly.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "Debian's JUCE CMake config")
