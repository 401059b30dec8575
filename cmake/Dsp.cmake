# The compressor chain as a module of its own, with no plug-in code in it: the parameter
# table, the per-channel state, the chain and its plain per-sample form.
#
# Like JUCE's own modules it is an interface target whose sources compile into each
# final target that links it. JUCE's module code then comes into every binary exactly
# once (through that binary's own link of juce_dsp or of modules that include it), and
# our code is built with the same JUCE configuration as the JUCE code beside it.
file(GLOB TESSIVAR_DSP_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/dsp/*.cpp")

add_library(TessivarDsp INTERFACE)
target_sources(TessivarDsp INTERFACE ${TESSIVAR_DSP_SOURCES})
target_include_directories(TessivarDsp INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(TessivarDsp INTERFACE juce::juce_dsp)

# Google Highway's vector maths, header-only. Its headers are reached through a directory
# in the build tree that holds nothing but a link to them, so that no other header of the
# build machine comes in with them (the Windows cross-build must never see /usr/include).
set(TESSIVAR_HWY_HEADERS "/usr/include/hwy" CACHE PATH "Google Highway's header directory (the 'hwy' folder)")

if(NOT EXISTS "${TESSIVAR_HWY_HEADERS}/contrib/math/math-inl.h")
    message(FATAL_ERROR "Google Highway's headers are not in ${TESSIVAR_HWY_HEADERS} (Debian: libhwy-dev)")
endif()

set(_tessivar_hwy_include "${CMAKE_BINARY_DIR}/highway-include")
file(MAKE_DIRECTORY "${_tessivar_hwy_include}")
file(CREATE_LINK "${TESSIVAR_HWY_HEADERS}" "${_tessivar_hwy_include}/hwy" SYMBOLIC)
target_include_directories(TessivarDsp SYSTEM INTERFACE "${_tessivar_hwy_include}")

# The chain's arithmetic is rounded as written: no multiply-add is fused behind its back.
# The plain chain (built for the baseline instruction set) never fuses, while the AVX2
# form of the fast chain has FMA and would fuse, so its recurrences would round
# differently from the plain chain's on every sample.
set_source_files_properties(${TESSIVAR_DSP_SOURCES} PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
