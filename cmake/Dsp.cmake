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
