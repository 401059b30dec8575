# Our stand-in for the Unity host: loads the built plug-in with dlopen and drives it.
# Its sources also go into the library-level test program, which drives the plug-in
# exactly as the host does; each of the two targets carries its own copy of JUCE.
file(GLOB TESSIVAR_HOST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/host/*.cpp")
list(FILTER TESSIVAR_HOST_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")

function(tessivar_add_host_code target)
    target_sources(${target} PRIVATE ${TESSIVAR_HOST_SOURCES})
    target_include_directories(${target} PRIVATE
        "${CMAKE_SOURCE_DIR}/host"
        "${JUCE_MODULES_DIR}")
    target_compile_definitions(${target} PRIVATE
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        # WAV and AIFF only: the host needs no compressed formats.
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        TESSIVAR_PLUGIN_PATH="${TESSIVAR_TARGET_PATH_PREFIX}$<TARGET_FILE:Tessivar_Unity>")
    target_link_libraries(${target} PRIVATE
        juce::juce_audio_formats
        juce::juce_graphics
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        ${CMAKE_DL_LIBS})
    add_dependencies(${target} Tessivar_Unity)
    tessivar_apply_sanitizers(${target})
endfunction()

juce_add_console_app(TessivarHost PRODUCT_NAME "tessivar-host")
target_sources(TessivarHost PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/host/main.cpp")
tessivar_add_host_code(TessivarHost)
juce_generate_juce_header(TessivarHost)
set_target_properties(TessivarHost PROPERTIES OUTPUT_NAME "tessivar-host")
