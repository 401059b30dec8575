# Speed measurements (never timed tests).
file(GLOB TESSIVAR_ENGINE_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench/engine/*.cpp")

if(TESSIVAR_ENGINE_BENCH_SOURCES)
    add_executable(TessivarEngineBench ${TESSIVAR_ENGINE_BENCH_SOURCES})
    target_link_libraries(TessivarEngineBench PRIVATE benchmark::benchmark)
    tessivar_use_plugin_code(TessivarEngineBench)
endif()

file(GLOB TESSIVAR_LIBRARY_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench/library/*.cpp")

if(TESSIVAR_LIBRARY_BENCH_SOURCES)
    juce_add_console_app(TessivarLibraryBench PRODUCT_NAME "TessivarLibraryBench")
    # Loads the plug-in once, as the library-level tests do.
    target_sources(TessivarLibraryBench PRIVATE ${TESSIVAR_LIBRARY_BENCH_SOURCES}
        "${CMAKE_CURRENT_SOURCE_DIR}/tests/host/SharedPluginLibrary.cpp")
    target_include_directories(TessivarLibraryBench PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests/host")
    tessivar_add_host_code(TessivarLibraryBench)
    juce_generate_juce_header(TessivarLibraryBench)
    target_include_directories(TessivarLibraryBench PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    # The engine's peer (JUCE's compressor and limiter), timed beside the library.
    target_link_libraries(TessivarLibraryBench PRIVATE benchmark::benchmark juce::juce_dsp)
endif()
