# The plug-in: JUCE's Unity client around our processor and editor.

set(TESSIVAR_SKIN_IMAGES "")
file(GLOB TESSIVAR_SKIN_IMAGES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.png")

if(TESSIVAR_SKIN_IMAGES)
    juce_add_binary_data(TessivarSkin
        HEADER_NAME BinaryData.h
        NAMESPACE BinaryData
        SOURCES ${TESSIVAR_SKIN_IMAGES})
    set_target_properties(TessivarSkin PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # JUCE 7's rule for the byte arrays depends only on its list of file names, so an
    # existing build would keep compiling the old pixels of a repainted image.
    add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_TessivarSkin/JuceLibraryCode/BinaryData1.cpp"
        APPEND DEPENDS ${TESSIVAR_SKIN_IMAGES})
endif()

juce_add_plugin(Tessivar
    PRODUCT_NAME "Tessivar"
    COMPANY_NAME "Brisquel System"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Brsq
    PLUGIN_CODE Tsvr
    FORMATS Unity
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB TESSIVAR_ENGINE_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/engine/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp")

target_sources(Tessivar PRIVATE ${TESSIVAR_ENGINE_SOURCES})
# The image resampler's implementation is compiled here alone.
set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/ui/PrefilteredImage.cpp"
    PROPERTIES INCLUDE_DIRECTORIES "${TESSIVAR_STB_INCLUDE_DIR}")
juce_generate_juce_header(Tessivar)

# The version, for the code that shows it.
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/common/TessivarVersion.h.in"
    "${CMAKE_CURRENT_BINARY_DIR}/generated/TessivarVersion.h" @ONLY)

target_include_directories(Tessivar PUBLIC
    "${CMAKE_CURRENT_BINARY_DIR}/generated"
    "${CMAKE_CURRENT_SOURCE_DIR}"
    "${CMAKE_CURRENT_SOURCE_DIR}/common"
    "${CMAKE_CURRENT_SOURCE_DIR}/dsp"
    "${CMAKE_CURRENT_SOURCE_DIR}/engine"
    "${CMAKE_CURRENT_SOURCE_DIR}/ui")

target_compile_definitions(Tessivar PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    # The plug-in reads no audio files; leave the compressed codecs out.
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0)

target_link_libraries(Tessivar
    PRIVATE
        juce::juce_audio_utils
        TessivarDsp
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

if(TARGET TessivarSkin)
    target_link_libraries(Tessivar PUBLIC TessivarSkin)
endif()

# Under a Unity host on Linux nothing else pumps JUCE's message queue.
target_sources(Tessivar_Unity PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/platform/UnityMessagePump.cpp")

# JUCE's Unity client hands out parameter descriptions that point into freed memory,
# callbacks that take any index, instance IDs that can clash, and an audio path for two
# channels only. Its entry points are compiled under other names; ours export the original
# names, mend the definition, keep our own table of instances, route the editor exports
# through it and let the editor write its texture itself (platform/). Should this file name ever change, the entry points clash and
# the link fails.
set(_tessivar_juce_unity_renames
    UnityGetAudioEffectDefinitions=juceUnityGetAudioEffectDefinitions
    getRenderCallback=juceGetRenderCallback
    unityInitialiseTexture=juceUnityInitialiseTexture
    unityMouseDown=juceUnityMouseDown
    unityMouseDrag=juceUnityMouseDrag
    unityMouseUp=juceUnityMouseUp
    unityKeyEvent=juceUnityKeyEvent
    unitySetScreenBounds=juceUnitySetScreenBounds)
set_property(SOURCE "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_Unity.cpp"
    APPEND PROPERTY COMPILE_DEFINITIONS ${_tessivar_juce_unity_renames})
target_sources(Tessivar_Unity PRIVATE
    "${CMAKE_CURRENT_SOURCE_DIR}/platform/UnityEffectDefinition.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/platform/UnityEditorExports.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/platform/UnityEditorTexture.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/platform/UnityInstances.cpp")

# Our own editor script that drives the message pump, shipped beside the library.
add_custom_command(TARGET Tessivar_Unity POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E copy
        "${CMAKE_CURRENT_SOURCE_DIR}/platform/TessivarMessagePump.cs"
        "$<TARGET_FILE_DIR:Tessivar_Unity>"
    VERBATIM)

tessivar_apply_sanitizers(Tessivar)
tessivar_apply_sanitizers(Tessivar_Unity)

# A missing symbol must fail the link, not the host's dlopen.
target_link_options(Tessivar_Unity PRIVATE "LINKER:--no-undefined")

# What ships: the same library without its symbols, in stripped/ beside it.
function(tessivar_add_stripped_copy target)
    add_custom_command(TARGET ${target} PRE_LINK
        COMMAND "${CMAKE_COMMAND}" -E make_directory "$<TARGET_FILE_DIR:${target}>/stripped"
        VERBATIM)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_STRIP}" --strip-all -o
            "$<TARGET_FILE_DIR:${target}>/stripped/$<TARGET_FILE_NAME:${target}>"
            "$<TARGET_FILE:${target}>"
        VERBATIM)
endfunction()

# Unity finds the plug-in by this exact file name.
set_target_properties(Tessivar_Unity PROPERTIES PREFIX "" OUTPUT_NAME "audioplugin_Tessivar")

# The library exports the entry points that Unity and the shipped scripts look up and
# nothing else: one list for both platforms. On Linux it becomes a version script, so that
# no other symbol of ours (the skin's byte arrays, template copies) can take the place of
# a same-named one of another plug-in in the host's process, or be taken by it.
set(TESSIVAR_UNITY_EXPORTS_DEF "${CMAKE_CURRENT_SOURCE_DIR}/platform/audioplugin_Tessivar.def")

if(WIN32)
    # audioplugin_Tessivar.dll, its exports named by a .def file, and a stripped copy.
    tessivar_windows_plugin_library(Tessivar_Unity)
else()
    file(READ "${TESSIVAR_UNITY_EXPORTS_DEF}" _tessivar_def)
    string(REGEX REPLACE ";[^\n]*" "" _tessivar_def "${_tessivar_def}")
    string(REGEX REPLACE ".*EXPORTS" "" _tessivar_def "${_tessivar_def}")
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" _tessivar_exports "${_tessivar_def}")
    set(TESSIVAR_UNITY_EXPORTS ${_tessivar_exports})
    list(JOIN _tessivar_exports ";\n    " _tessivar_exports)
    set(_tessivar_version_script "{\n  global:\n    ${_tessivar_exports};\n  local:\n    *;\n};\n")
    set(TESSIVAR_UNITY_VERSION_SCRIPT "${CMAKE_CURRENT_BINARY_DIR}/audioplugin_Tessivar.map")
    file(CONFIGURE OUTPUT "${TESSIVAR_UNITY_VERSION_SCRIPT}" CONTENT "${_tessivar_version_script}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TESSIVAR_UNITY_EXPORTS_DEF}")
    target_link_options(Tessivar_Unity PRIVATE "LINKER:--version-script=${TESSIVAR_UNITY_VERSION_SCRIPT}")
    set_property(TARGET Tessivar_Unity APPEND PROPERTY LINK_DEPENDS "${TESSIVAR_UNITY_VERSION_SCRIPT}")

    # The C++ runtime is linked in, so that the library asks nothing of the host's
    # libstdc++ (an older one, or one the host process brought along); the version script
    # keeps its symbols local. libgcc_s stays shared: every system has it. Sanitizer
    # builds keep the shared runtime their interceptors are made for; they do not ship.
    # The linker drops what nothing calls: libstdc++'s locale code drags in
    # std::random_device, whose arc4random would raise the glibc the library asks for
    # to 2.36, beyond Ubuntu 22.04's.
    if(TESSIVAR_SANITIZE STREQUAL "")
        target_link_options(Tessivar_Unity PRIVATE -static-libstdc++ "LINKER:--gc-sections")
    endif()
    tessivar_add_stripped_copy(Tessivar_Unity)
endif()

# Tests and benchmarks compile against the plug-in's own headers with the same JUCE
# configuration, and link its shared code rather than a copy.
function(tessivar_use_plugin_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Tessivar,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Tessivar,COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE Tessivar)
endfunction()

# JUCE 7's generated GUI script imports the library by product name, but Unity loads it
# as audioplugin_Tessivar; point the script's imports at the file that ships.
get_target_property(_tessivar_generated_dir Tessivar JUCE_GENERATED_SOURCES_DIRECTORY)
set(_tessivar_gui_script "${_tessivar_generated_dir}/audioplugin_Tessivar_UnityScript.cs")
if(EXISTS "${_tessivar_gui_script}")
    file(READ "${_tessivar_gui_script}" _tessivar_script_text)
    string(REPLACE "[DllImport(\"Tessivar\")]" "[DllImport(\"audioplugin_Tessivar\")]"
        _tessivar_script_text "${_tessivar_script_text}")
    file(WRITE "${_tessivar_gui_script}" "${_tessivar_script_text}")
endif()
