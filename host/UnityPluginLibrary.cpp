#include "UnityPluginLibrary.h"

#include <dlfcn.h>

// The library stays mapped (no dlclose): JUCE's statics inside it may still run at
// process exit, and Unity never unloads a native audio plug-in while the editor runs.
UnityPluginLibrary::~UnityPluginLibrary() = default;

std::unique_ptr<UnityPluginLibrary> UnityPluginLibrary::load (const juce::String& path, juce::String& error)
{
    if (! juce::File::isAbsolutePath (path) && ! path.containsChar ('/'))
    {
        error = "plug-in library path must name a file: " + path;
        return {};
    }

    if (! juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (path)).existsAsFile())
    {
        error = "plug-in library not found: " + path;
        return {};
    }

    void* handle = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        const char* reason = dlerror();
        error = "cannot load plug-in library " + path + ": " + (reason != nullptr ? reason : "unknown error");
        return {};
    }

    std::unique_ptr<UnityPluginLibrary> library (new UnityPluginLibrary());

    bool missing = false;

    const auto resolve = [&] (auto& fn, const char* name)
    {
        if (missing)
            return;

        fn = reinterpret_cast<std::remove_reference_t<decltype (fn)>> (dlsym (handle, name));

        if (fn == nullptr)
        {
            error = "plug-in library " + path + " lacks the entry point " + name;
            missing = true;
        }
    };

    resolve (library->getDefinitions, "UnityGetAudioEffectDefinitions");
    resolve (library->getRenderCallback, "getRenderCallback");
    resolve (library->initialiseTexture, "unityInitialiseTexture");
    resolve (library->mouseDown, "unityMouseDown");
    resolve (library->mouseDrag, "unityMouseDrag");
    resolve (library->mouseUp, "unityMouseUp");
    resolve (library->keyEvent, "unityKeyEvent");
    resolve (library->setScreenBounds, "unitySetScreenBounds");
    resolve (library->dispatchPendingMessages, "unityDispatchPendingMessages");

    if (missing)
        return {};

    UnityAudioEffectDefinition** definitions = nullptr;
    const int count = library->getDefinitions (&definitions);

    if (count < 1 || definitions == nullptr || definitions[0] == nullptr)
    {
        error = "plug-in library " + path + " defines no audio effect";
        return {};
    }

    library->effect = definitions[0];
    return library;
}

void UnityPluginLibrary::requestDefinitions()
{
    UnityAudioEffectDefinition** definitions = nullptr;

    if (getDefinitions (&definitions) >= 1 && definitions != nullptr && definitions[0] != nullptr)
        effect = definitions[0];
}
