// The library's getRenderCallback and unityInitialiseTexture: the editor writes Unity's
// texture itself.
//
// JUCE's Unity client answers every render event by painting the whole editor into the
// texture and then swapping red and blue over all of it. Our editor keeps its picture in
// the texture's own bytes and writes only the spans that changed since its last write into
// the same texture (TessivarAudioProcessorEditor::writeHostTexture); the bytes come out as
// JUCE's paint would leave them. A texture handed over anew (the GUI script makes one on
// every resize or move) gets a whole frame first.
//
// The render event may come on Unity's render thread: there it only posts the frame, and
// the painting runs on the message thread, where JUCE's own path paints too. Anything the
// editor does not write itself (another size than the texture's, an editor that is not
// ours) goes to JUCE's path, which still holds the texture.

#include <JuceHeader.h>

#include "juce_audio_plugin_client/Unity/juce_UnityPluginInterface.h"

#include "TessivarAudioProcessorEditor.h"
#include "platform/UnityInstances.h"

#include <map>
#include <mutex>

// JUCE's export under its compiled name; not among the library's exports.
extern "C" void UNITY_INTERFACE_API juceUnityInitialiseTexture (int id, void* textureHandle, int w, int h);

namespace
{
using tessivar::unity::LiveInstance;

// The texture the host last handed an instance, by our instance ID.
struct HostTexture
{
    juce::uint8* pixels = nullptr;
    int width = 0, height = 0;
    bool wholeFrame = true;    // the texture holds none of our bytes yet
    bool framePosted = false;  // a frame is on its way to the message thread
};

std::mutex texturesLock;
std::map<int, HostTexture> textures;

// JUCE's own path: its peer paints the whole editor into the texture and swaps red and
// blue, when its async update runs on the message thread.
void paintThroughJuce (LiveInstance& instance)
{
    if (instance.repaintTrigger != nullptr)
        instance.repaintTrigger->triggerAsyncUpdate();
}

// Message thread.
void paintFrame (int id)
{
    HostTexture texture;

    {
        const std::lock_guard<std::mutex> lock (texturesLock);
        const auto found = textures.find (id);

        if (found == textures.end())
            return;

        found->second.framePosted = false;
        texture = found->second;
    }

    auto* instance = tessivar::unity::findLiveInstance (id);

    if (instance == nullptr)
        return;

    auto* editor = dynamic_cast<TessivarAudioProcessorEditor*> (instance->editor);

    if (editor != nullptr
        && editor->writeHostTexture (texture.pixels, texture.width, texture.height, texture.wholeFrame))
    {
        const std::lock_guard<std::mutex> lock (texturesLock);
        const auto found = textures.find (id);

        // Unless another texture was handed over meanwhile, this one now holds a frame.
        if (found != textures.end() && found->second.pixels == texture.pixels)
            found->second.wholeFrame = false;

        return;
    }

    {
        // JUCE's peer paints all of the texture its own way; the editor's next write
        // starts from a whole frame again.
        const std::lock_guard<std::mutex> lock (texturesLock);

        if (const auto found = textures.find (id); found != textures.end() && found->second.pixels == texture.pixels)
            found->second.wholeFrame = true;
    }

    paintThroughJuce (*instance);
}

// Any thread: Unity issues the event on its render thread.
void UNITY_INTERFACE_API onRenderEvent (int id)
{
    {
        const std::lock_guard<std::mutex> lock (texturesLock);
        const auto found = textures.find (id);

        // No texture yet: JUCE's path has nothing to paint into either.
        if (found == textures.end() || found->second.framePosted)
            return;

        found->second.framePosted = true;
    }

    // One frame in flight at a time; frames asked for meanwhile are the same frame.
    if (! juce::MessageManager::callAsync ([id] { paintFrame (id); }))
    {
        const std::lock_guard<std::mutex> lock (texturesLock);

        if (const auto found = textures.find (id); found != textures.end())
            found->second.framePosted = false;
    }
}

void forgetTexture (LiveInstance& instance)
{
    const std::lock_guard<std::mutex> lock (texturesLock);
    textures.erase (instance.id);
}
} // namespace

extern "C" UNITY_INTERFACE_EXPORT renderCallback UNITY_INTERFACE_API getRenderCallback()
{
    return onRenderEvent;
}

extern "C" UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API unityInitialiseTexture (int id, void* data, int w, int h)
{
    auto* instance = tessivar::unity::findLiveInstance (id);

    if (instance == nullptr)
        return;

    [[maybe_unused]] static const bool observing = []
    {
        tessivar::unity::addReleaseObserver (forgetTexture);
        return true;
    }();

    // JUCE's path keeps the texture too, for the frames that go to it.
    juceUnityInitialiseTexture (instance->juceKey, data, w, h);

    const std::lock_guard<std::mutex> lock (texturesLock);
    auto& texture = textures[id];
    texture.pixels = static_cast<juce::uint8*> (data);
    texture.width = juce::jmax (0, w);
    texture.height = juce::jmax (0, h);
    texture.wholeFrame = true;
}
