// The editor entry points that Unity's GUI script calls, each with the ID that our "ID"
// answer gave it (platform/UnityInstances.h). JUCE's own ones are compiled under other
// names (cmake/Plugin.cmake): they look the ID up in JUCE's table without checking it,
// and that table can hold a second instance under the same key. Ours find the instance
// by our ID, ignore an ID that no live instance holds, and hand JUCE's export the key
// that JUCE's table holds for this instance alone.
//
// The texture's two, the render event and the texture hand-over, are in
// UnityEditorTexture.cpp.

#include <JuceHeader.h>

#include "juce_audio_plugin_client/Unity/juce_UnityPluginInterface.h"

#include "platform/UnityInstances.h"

// JUCE's exports under their compiled names; not among the library's exports.
extern "C"
{
void UNITY_INTERFACE_API juceUnityMouseDown (int id, float x, float y, UnityEventModifiers mods, int button);
void UNITY_INTERFACE_API juceUnityMouseDrag (int id, float x, float y, UnityEventModifiers mods, int button);
void UNITY_INTERFACE_API juceUnityMouseUp (int id, float x, float y, UnityEventModifiers mods);
void UNITY_INTERFACE_API juceUnityKeyEvent (int id, int code, UnityEventModifiers mods, const char* name);
void UNITY_INTERFACE_API juceUnitySetScreenBounds (int id, float x, float y, float w, float h);
}

namespace
{
using tessivar::unity::findLiveInstance;
} // namespace

extern "C" UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API unityMouseDown (int id, float x, float y, UnityEventModifiers mods,
                                                                           int button)
{
    if (auto* instance = findLiveInstance (id))
        juceUnityMouseDown (instance->juceKey, x, y, mods, button);
}

extern "C" UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API unityMouseDrag (int id, float x, float y, UnityEventModifiers mods,
                                                                           int button)
{
    if (auto* instance = findLiveInstance (id))
        juceUnityMouseDrag (instance->juceKey, x, y, mods, button);
}

extern "C" UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API unityMouseUp (int id, float x, float y, UnityEventModifiers mods)
{
    if (auto* instance = findLiveInstance (id))
        juceUnityMouseUp (instance->juceKey, x, y, mods);
}

extern "C" UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API unityKeyEvent (int id, int code, UnityEventModifiers mods,
                                                                          const char* name)
{
    // JUCE builds a juce::String from the name; a null one would be read.
    if (auto* instance = findLiveInstance (id))
        juceUnityKeyEvent (instance->juceKey, code, mods, name != nullptr ? name : "");
}

extern "C" UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API unitySetScreenBounds (int id, float x, float y, float w, float h)
{
    if (auto* instance = findLiveInstance (id))
        juceUnitySetScreenBounds (instance->juceKey, x, y, w, h);
}
