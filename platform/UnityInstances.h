#pragma once

// The library's table of live effect instances, keyed by the IDs we hand out.
//
// Unity's GUI script asks an instance for its "ID" and passes that number to every editor
// export (mouse, keys, screen bounds, texture, and the render event on Unity's render
// thread). JUCE's own table draws its keys at random and overwrites an entry on a clash,
// so the library answers the "ID" query itself with IDs that are unique among live
// instances, and every editor export finds its instance here.
//
// How another module hooks in:
// - From the message thread (create, release, the editor exports other than the render
//   event), findLiveInstance gives the instance for an ID, or null for one that is not
//   live; the pointer stays valid until that instance's release, which runs on the same
//   thread.
// - From any other thread (the render event), withLiveInstance runs a function on the
//   instance while the table's lock keeps it from being released; the function must be
//   short and must not call back into the table. Never from the audio thread: that one
//   reaches its instance through the host's state record alone (effectData).
// - A module that keeps per-instance state of its own keys it by the ID and registers an
//   observer with addReleaseObserver to drop it when the instance goes.

#include <JuceHeader.h>

#include "juce_audio_plugin_client/Unity/juce_UnityPluginInterface.h"

#include <memory>

class TessivarAudioProcessor;

namespace tessivar::unity
{
struct LiveInstance
{
    LiveInstance();
    ~LiveInstance();

    LiveInstance (const LiveInstance&) = delete;
    LiveInstance& operator= (const LiveInstance&) = delete;

    // The ID the "ID" query answers and the GUI script passes to the editor exports.
    int id = 0;

    // The host's state record. Its effectData points at this instance.
    UnityAudioEffectState* hostState = nullptr;

    // The record JUCE's own callbacks are handed: a copy of the host's taken at create,
    // whose effectData is JUCE's wrapper.
    UnityAudioEffectState juceState {};

    // JUCE's key for this instance in its own table, which its editor exports take.
    // Kept unique among live instances, so forwarding to JUCE's exports reaches this one.
    int juceKey = -1;

    juce::AudioProcessor* processor = nullptr;
    TessivarAudioProcessor* tessivarProcessor = nullptr;
    juce::AudioProcessorEditor* editor = nullptr;
    juce::ComponentPeer* peer = nullptr;

    // The peer's repaint trigger (JUCE's Unity peer paints into the texture when its
    // async update runs): posting it is safe from any thread.
    juce::AsyncUpdater* repaintTrigger = nullptr;
};

// The live instance with this ID, or null. Message thread only.
LiveInstance* findLiveInstance (int id);

// Runs use (instance, context) on the live instance with this ID under the table's lock;
// false when no instance has that ID. Any thread except the audio thread.
bool withLiveInstance (int id, void (*use) (LiveInstance&, void*), void* context);

template <typename Function>
bool withLiveInstance (int id, Function&& function)
{
    return withLiveInstance (
        id, [] (LiveInstance& instance, void* context) { (*static_cast<std::remove_reference_t<Function>*> (context)) (instance); },
        &function);
}

// Called on the message thread for each instance that is being released, after it has
// left the table (no lookup finds it any more) and before it is destroyed.
void addReleaseObserver (void (*observer) (LiveInstance&));

// What create and release do with the table (UnityEffectDefinition.cpp).
namespace table
{
// The number of live instances.
int size();

// A key that JUCE's next instance will draw and that no live instance holds: the shared
// random generator JUCE draws from is advanced past keys in use. Returns -1 when every
// key is taken. Message thread, right before JUCE's create.
int reserveJuceKey();

// Gives the instance a fresh ID and enters it. Message thread.
LiveInstance& add (std::unique_ptr<LiveInstance> instance);

// Takes the instance out of the table and tells the observers. Message thread.
std::unique_ptr<LiveInstance> remove (LiveInstance& instance);
} // namespace table
} // namespace tessivar::unity
