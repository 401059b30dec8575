/*
 * Wraps the C callbacks of a plug-in's effect definition around one state record, which the
 * constructor fills and passes to create and the destructor passes to release. Every call in
 * between hands over that same record, by which the plug-in tells its instances apart. The library
 * is held by reference and must outlive the instance.
 */
#include "UnityEffectInstance.h"

UnityEffectInstance::UnityEffectInstance (UnityPluginLibrary& lib, juce::uint32 sampleRate, juce::uint32 dspBufferSize)
    : library (lib)
{
    state.structSize = sizeof (UnityAudioEffectState);
    state.sampleRate = sampleRate;
    state.dspBufferSize = dspBufferSize;
    state.hostAPIVersion = UNITY_AUDIO_PLUGIN_API_VERSION;
    state.flags = stateIsPlaying;
    // Unity's own bookkeeping pointer; the client only checks that it is set.
    state.internal = &internalToken;

    // Unity asks for the definitions once per load, never again before a create: nor
    // does this host, whatever instances came and went before.
    library.definition().create (&state);
    // Counted after create and taken off after release, so the count covers the instance's whole
    // life in the plug-in.
    ++library.liveInstances;
}

UnityEffectInstance::~UnityEffectInstance()
{
    library.definition().release (&state);
    --library.liveInstances;
}

int UnityEffectInstance::numParameters() const
{
    return (int) library.definition().numParameters;
}

const UnityAudioParameterDefinition& UnityEffectInstance::parameter (int index) const
{
    return library.definition().parameterDefintions[index];
}

int UnityEffectInstance::findParameter (const juce::String& name) const
{
    // Case is ignored and the first match wins; -1 means no such name.
    for (int i = 0; i < numParameters(); ++i)
        if (name.equalsIgnoreCase (parameter (i).name))
            return i;

    return -1;
}

void UnityEffectInstance::setParameter (int index, float normalisedValue)
{
    setFloatParameter (index, normalisedValue);
}

float UnityEffectInstance::getParameter (int index) const
{
    // Both results start zeroed, so a callback that writes nothing yields 0 here.
    float value = 0.0f;
    char text[32] = {};
    getFloatParameter (index, &value, text);
    return value;
}

juce::String UnityEffectInstance::getParameterText (int index) const
{
    float value = 0.0f;
    char text[32] = {};
    getFloatParameter (index, &value, text);
    return juce::String::fromUTF8 (text);
}

int UnityEffectInstance::setFloatParameter (int index, float normalisedValue)
{
    // The callback's result code is passed on; setParameter above drops it.
    return library.definition().setFloatParameter (&state, index, normalisedValue);
}

int UnityEffectInstance::getFloatParameter (int index, float* value, char* text) const
{
    // The callback type takes a non-const state, hence the cast in this and the other const
    // queries.
    return library.definition().getFloatParameter (const_cast<UnityAudioEffectState*> (&state), index, value, text);
}

void UnityEffectInstance::process (const float* in, float* out, int numFrames, int numChannels)
{
    // One channel count serves both input and output, and the frame count is passed as given,
    // independent of the DSP buffer size in the state.
    library.definition().process (&state, const_cast<float*> (in), out, (unsigned int) numFrames, numChannels, numChannels);
}

void UnityEffectInstance::setPlaying (bool shouldPlay)
{
    // Changes the playing bit alone; other flags keep their values.
    state.flags = shouldPlay ? (state.flags | stateIsPlaying) : (state.flags & ~(juce::uint32) stateIsPlaying);
}

bool UnityEffectInstance::hasEditor() const
{
    float value[1] = {};
    // Starts at zero, so a plug-in that does not answer the query counts as having no editor.
    library.definition().getFloatBuffer (const_cast<UnityAudioEffectState*> (&state), "Editor", value, 1);
    return value[0] > 0.0f;
}

int UnityEffectInstance::instanceId() const
{
    // Stays -1 if the query is not answered. The number travels as a float, which is exact for
    // whole numbers up to 16777216.
    float value[1] = { -1.0f };
    library.definition().getFloatBuffer (const_cast<UnityAudioEffectState*> (&state), "ID", value, 1);
    return (int) value[0];
}

std::vector<float> UnityEffectInstance::editorSize() const
{
    std::vector<float> size (6, 0.0f);
    library.definition().getFloatBuffer (const_cast<UnityAudioEffectState*> (&state), "Size", size.data(), 6);
    return size;
}
