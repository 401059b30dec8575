#include "UnityPluginLibrary.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

// The library stays mapped (no dlclose or FreeLibrary): JUCE's statics inside it may
// still run at process exit, and Unity never unloads a native audio plug-in while the
// editor runs.
UnityPluginLibrary::~UnityPluginLibrary() = default;

namespace
{
#if JUCE_WINDOWS
using LibraryHandle = HMODULE;

LibraryHandle openLibrary (const juce::String& fullPath, juce::String& reason)
{
    // The altered search path lets the library's own folder satisfy its imports, as
    // Unity's loader does for a plug-in folder.
    auto handle = LoadLibraryExW (fullPath.toWideCharPointer(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);

    if (handle == nullptr)
    {
        const auto code = GetLastError();
        wchar_t* text = nullptr;
        FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                        nullptr, code, 0, reinterpret_cast<wchar_t*> (&text), 0, nullptr);
        reason = (text != nullptr ? juce::String (text).trim() : juce::String ("error")) + " (" + juce::String ((int) code) + ")";
        LocalFree (text);
    }

    return handle;
}

void* findSymbol (LibraryHandle handle, const char* name)
{
    return reinterpret_cast<void*> (GetProcAddress (handle, name));
}
#else
using LibraryHandle = void*;

LibraryHandle openLibrary (const juce::String& fullPath, juce::String& reason)
{
    void* handle = dlopen (fullPath.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        const char* text = dlerror();
        reason = text != nullptr ? text : "unknown error";
    }

    return handle;
}

void* findSymbol (LibraryHandle handle, const char* name)
{
    return dlsym (handle, name);
}
#endif
} // namespace

std::unique_ptr<UnityPluginLibrary> UnityPluginLibrary::load (const juce::String& path, juce::String& error)
{
    // A bare file name would send the loader searching the system's library folders.
   #if JUCE_WINDOWS
    const char* separators = "/\\";
   #else
    const char* separators = "/";
   #endif

    if (! juce::File::isAbsolutePath (path) && ! path.containsAnyOf (separators))
    {
        error = "plug-in library path must name a file: " + path;
        return {};
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

    if (! file.existsAsFile())
    {
        error = "plug-in library not found: " + path;
        return {};
    }

    juce::String reason;
    const auto handle = openLibrary (file.getFullPathName(), reason);

    if (handle == nullptr)
    {
        error = "cannot load plug-in library " + path + ": " + reason;
        return {};
    }

    std::unique_ptr<UnityPluginLibrary> library (new UnityPluginLibrary());

    bool missing = false;

    const auto resolve = [&] (auto& fn, const char* name)
    {
        if (missing)
            return;

        fn = reinterpret_cast<std::remove_reference_t<decltype (fn)>> (findSymbol (handle, name));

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

void runHostMessageLoop()
{
   #if JUCE_WINDOWS
    // What the Unity editor's own message loop does between frames on Windows: JUCE's
    // messages arrive in this thread's queue. Bounded, like the Linux pump.
    MSG message;

    for (int i = 0; i < 1000 && PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
   #endif
}
