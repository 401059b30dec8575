#pragma once

#include <juce_core/juce_core.h>

#include <juce_audio_plugin_client/Unity/juce_UnityPluginInterface.h>

#include <memory>

// One loaded plug-in library and its exported entry points, resolved the way Unity
// resolves them: by name, after dlopen (LoadLibrary on Windows).
class UnityPluginLibrary
{
public:
    using DispatchFn = void (*)();
    using GetDefinitionsFn = int (*) (UnityAudioEffectDefinition***);
    using GetRenderCallbackFn = renderCallback (*)();
    using InitialiseTextureFn = void (*) (int, void*, int, int);
    using MouseFn = void (*) (int, float, float, UnityEventModifiers, int);
    using MouseUpFn = void (*) (int, float, float, UnityEventModifiers);
    using KeyFn = void (*) (int, int, UnityEventModifiers, const char*);
    using ScreenBoundsFn = void (*) (int, float, float, float, float);

    ~UnityPluginLibrary();

    // Loads the library and resolves every export; on failure returns null and sets error.
    static std::unique_ptr<UnityPluginLibrary> load (const juce::String& path, juce::String& error);

    // The first (and only) effect definition, asked for once per load as Unity does.
    UnityAudioEffectDefinition& definition() const { return *effect; }

    // Asks for the definitions again, as a host may at any time.
    void requestDefinitions();

    int liveInstances = 0;

    GetRenderCallbackFn getRenderCallback = nullptr;
    InitialiseTextureFn initialiseTexture = nullptr;
    MouseFn mouseDown = nullptr;
    MouseFn mouseDrag = nullptr;
    MouseUpFn mouseUp = nullptr;
    KeyFn keyEvent = nullptr;
    ScreenBoundsFn setScreenBounds = nullptr;
    DispatchFn dispatchPendingMessages = nullptr;

private:
    UnityPluginLibrary() = default;

    GetDefinitionsFn getDefinitions = nullptr;
    UnityAudioEffectDefinition* effect = nullptr;
};

// The part of a frame that is the Unity editor's, not the plug-in's: on Windows the
// editor's message loop dispatches this thread's Windows messages, JUCE's among them;
// on Linux there is none (the plug-in's pump export stands in for it).
void runHostMessageLoop();
