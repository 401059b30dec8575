// The library's exported UnityGetAudioEffectDefinitions. JUCE's Unity client is compiled
// with its own entry point renamed (cmake/Plugin.cmake); this one calls it and mends,
// once, the definition it returns before the host sees it:
//
// - JUCE fills the definition from a throw-away wrapper and points every parameter's
//   description into that wrapper's strings, which are freed before the definition is
//   returned. Unity reads the descriptions at any time after, so each one is pointed at
//   the parameter's name in the definition's own table instead: the same text (JUCE
//   writes both from the name cut to 15 characters; our names are short ASCII), and the
//   table lives as long as the library.
// - Every instance callback is ours, around JUCE's. The host's state record points at
//   our own instance record (platform/UnityInstances.h), and JUCE's callbacks are handed
//   the copy of the record that points at JUCE's wrapper. So the library answers the "ID"
//   query with IDs unique among live instances, brings JUCE's GUI runtime back up for an
//   instance created after all others were released (JUCE does so only in its
//   definitions entry, which Unity calls once per load), and runs the audio itself for
//   every channel count a Unity speaker mode gives (platform/SurroundProcessor.h).
// - JUCE's parameter callbacks look the index up without checking it and dereference a
//   null parameter for one outside the table; ours refuse such an index. JUCE's getter
//   also writes both of its out-values unconditionally, where Unity's interface lets a
//   host pass null for one it does not want.
//
// Every other field is left as JUCE filled it.

#include <JuceHeader.h>

#include "juce_audio_plugin_client/Unity/juce_UnityPluginInterface.h"

#include "platform/UnityInstances.h"

#include <cstring>

// The interface's "not supported" result, which JUCE's copy of the header leaves out.
#define TESSIVAR_UNITY_ERR_UNSUPPORTED 1

// Not among the library's exports: those are the .def list on both platforms (a version
// script on Linux), which names only ours.
extern "C" int UNITY_INTERFACE_API juceUnityGetAudioEffectDefinitions (UnityAudioEffectDefinition*** definitionsPtr);

namespace
{
using tessivar::unity::LiveInstance;
namespace table = tessivar::unity::table;

// JUCE's callbacks and the size of the parameter table they index, taken once from its
// definition.
struct JuceCallbacks
{
    createCallback create = nullptr;
    releaseCallback release = nullptr;
    resetCallback reset = nullptr;
    processCallback process = nullptr;
    setFloatParameterCallback setFloatParameter = nullptr;
    getFloatParameterCallback getFloatParameter = nullptr;
    getFloatBufferCallback getFloatBuffer = nullptr;
    int numParameters = 0;
};

JuceCallbacks juceCallbacks;

bool isParameterIndex (int index) noexcept { return index >= 0 && index < juceCallbacks.numParameters; }

LiveInstance* liveInstanceOf (UnityAudioEffectState* state) noexcept
{
    return state != nullptr ? static_cast<LiveInstance*> (state->effectData) : nullptr;
}

// JUCE's key for the instance behind a record of JUCE's, from JUCE's own "ID" answer.
int juceKeyOf (UnityAudioEffectState& juceState)
{
    float key = -1.0f;
    juceCallbacks.getFloatBuffer (&juceState, "ID", &key, 1);
    return (int) key;
}

// JUCE's create has just added the new instance's editor to the desktop: the newest
// desktop component that is an editor.
juce::AudioProcessorEditor* newestEditor()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (desktop.getComponent (i)))
            return editor;

    return nullptr;
}

int UNITY_INTERFACE_API createInstance (UnityAudioEffectState* state)
{
    if (state == nullptr)
        return TESSIVAR_UNITY_ERR_UNSUPPORTED;

    // JUCE's release shuts its GUI runtime down with the last instance, and JUCE starts
    // it again only in its definitions entry. Without it no message is ever delivered: a
    // later editor's timers and repaints go nowhere. Starting it is idempotent.
    if (table::size() == 0)
        juce::initialiseJuce_GUI();

    const int expectedKey = table::reserveJuceKey();

    if (expectedKey < 0)
        return TESSIVAR_UNITY_ERR_UNSUPPORTED;

    const int result = juceCallbacks.create (state);

    if (result != 0)
        return result;

    auto instance = std::make_unique<LiveInstance>();
    instance->hostState = state;
    instance->juceState = *state;
    instance->juceKey = juceKeyOf (instance->juceState);
    instance->editor = newestEditor();

    if (instance->editor != nullptr)
    {
        instance->processor = &instance->editor->processor;
        instance->peer = instance->editor->getPeer();
        instance->repaintTrigger = dynamic_cast<juce::AsyncUpdater*> (instance->peer);
    }

    // Every instance of ours has an editor on JUCE's peer; without it, or with a key that
    // another instance holds, this one could not be reached.
    if (instance->juceKey != expectedKey || instance->processor == nullptr || instance->repaintTrigger == nullptr)
    {
        juceCallbacks.release (&instance->juceState);
        state->effectData = nullptr;
        return TESSIVAR_UNITY_ERR_UNSUPPORTED;
    }

    state->effectData = &table::add (std::move (instance));
    return 0;
}

int UNITY_INTERFACE_API releaseInstance (UnityAudioEffectState* state)
{
    auto* instance = liveInstanceOf (state);

    if (instance == nullptr)
        return TESSIVAR_UNITY_ERR_UNSUPPORTED;

    // Out of the table first: from then on no editor export or render event finds it.
    auto released = table::remove (*instance);

    if (released == nullptr)
        return TESSIVAR_UNITY_ERR_UNSUPPORTED;

    state->effectData = nullptr;
    return juceCallbacks.release (&released->juceState);
}

int UNITY_INTERFACE_API resetInstance (UnityAudioEffectState* state)
{
    auto* instance = liveInstanceOf (state);
    return instance != nullptr ? juceCallbacks.reset (&instance->juceState) : TESSIVAR_UNITY_ERR_UNSUPPORTED;
}

int UNITY_INTERFACE_API processInstance (UnityAudioEffectState* state, float* in, float* out, unsigned int frames,
                                         int numInChannels, int numOutChannels)
{
    auto* instance = liveInstanceOf (state);

    if (instance == nullptr)
    {
        if (out != nullptr && numOutChannels > 0)
            std::memset (out, 0, (size_t) frames * (size_t) numOutChannels * sizeof (float));

        return TESSIVAR_UNITY_ERR_UNSUPPORTED;
    }

    instance->juceState.flags = state->flags;
    return juceCallbacks.process (&instance->juceState, in, out, frames, numInChannels, numOutChannels);
}

int UNITY_INTERFACE_API setFloatParameterChecked (UnityAudioEffectState* state, int index, float value)
{
    auto* instance = liveInstanceOf (state);

    if (instance == nullptr || ! isParameterIndex (index))
        return TESSIVAR_UNITY_ERR_UNSUPPORTED;

    return juceCallbacks.setFloatParameter (&instance->juceState, index, value);
}

int UNITY_INTERFACE_API getFloatParameterChecked (UnityAudioEffectState* state, int index, float* value, char* valueStr)
{
    auto* instance = liveInstanceOf (state);

    if (instance == nullptr || ! isParameterIndex (index))
        return TESSIVAR_UNITY_ERR_UNSUPPORTED;

    float unwantedValue = 0.0f;
    char unwantedText[16] = {}; // JUCE writes at most 15 bytes, the terminator included

    return juceCallbacks.getFloatParameter (&instance->juceState, index, value != nullptr ? value : &unwantedValue,
                                    valueStr != nullptr ? valueStr : unwantedText);
}

int UNITY_INTERFACE_API getFloatBufferOfInstance (UnityAudioEffectState* state, const char* name, float* buffer,
                                                  int numSamples)
{
    auto* instance = liveInstanceOf (state);

    if (instance == nullptr || name == nullptr || buffer == nullptr || numSamples < 1)
        return TESSIVAR_UNITY_ERR_UNSUPPORTED;

    if (std::strcmp (name, "ID") == 0)
    {
        buffer[0] = (float) instance->id;
        return 0;
    }

    // JUCE writes up to six values ("Size") whatever the host's buffer holds.
    float values[6] = {};
    std::memcpy (values, buffer, sizeof (float) * (size_t) juce::jmin (numSamples, 6));
    const int result = juceCallbacks.getFloatBuffer (&instance->juceState, name, values, numSamples);
    std::memcpy (buffer, values, sizeof (float) * (size_t) juce::jmin (numSamples, 6));
    return result;
}

bool mendDefinition (UnityAudioEffectDefinition& definition)
{
    juceCallbacks.create = definition.create;
    juceCallbacks.release = definition.release;
    juceCallbacks.reset = definition.reset;
    juceCallbacks.process = definition.process;
    juceCallbacks.setFloatParameter = definition.setFloatParameter;
    juceCallbacks.getFloatParameter = definition.getFloatParameter;
    juceCallbacks.getFloatBuffer = definition.getFloatBuffer;
    juceCallbacks.numParameters = definition.parameterDefintions != nullptr ? (int) definition.numParameters : 0;

    for (int i = 0; i < juceCallbacks.numParameters; ++i)
    {
        auto& parameter = definition.parameterDefintions[i];
        parameter.description = parameter.name;
    }

    definition.create = createInstance;
    definition.release = releaseInstance;
    definition.reset = resetInstance;
    definition.process = processInstance;
    definition.setFloatParameter = setFloatParameterChecked;
    definition.getFloatParameter = getFloatParameterChecked;
    definition.getFloatBuffer = getFloatBufferOfInstance;
    return true;
}
} // namespace

extern "C" UNITY_INTERFACE_EXPORT int UNITY_INTERFACE_API UnityGetAudioEffectDefinitions (UnityAudioEffectDefinition*** definitionsPtr)
{
    // JUCE's entry point runs on every request: it brings JUCE's GUI runtime back up when
    // no instance is left. It hands out the same definition each time, so one mend lasts.
    const int count = juceUnityGetAudioEffectDefinitions (definitionsPtr);

    if (count >= 1 && *definitionsPtr != nullptr && (*definitionsPtr)[0] != nullptr)
    {
        [[maybe_unused]] static const bool mended = mendDefinition (*(*definitionsPtr)[0]);
    }

    return count;
}
