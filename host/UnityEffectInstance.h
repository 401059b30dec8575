#pragma once

#include "UnityPluginLibrary.h"

#include <vector>

// One effect instance, created, fed and released through the definition's callbacks
// with a host state record of the current layout, as Unity's mixer does.
class UnityEffectInstance
{
public:
    UnityEffectInstance (UnityPluginLibrary& library, juce::uint32 sampleRate, juce::uint32 dspBufferSize);
    ~UnityEffectInstance();

    UnityEffectInstance (const UnityEffectInstance&) = delete;
    UnityEffectInstance& operator= (const UnityEffectInstance&) = delete;

    int numParameters() const;
    const UnityAudioParameterDefinition& parameter (int index) const;
    int findParameter (const juce::String& name) const;

    void setParameter (int index, float normalisedValue);
    float getParameter (int index) const;
    juce::String getParameterText (int index) const;

    // The definition's parameter callbacks as the host calls them, with their results.
    int setFloatParameter (int index, float normalisedValue);
    int getFloatParameter (int index, float* value, char* text) const;

    // Interleaved in and out buffers of any length, of any channel counts (a Unity
    // speaker mode gives an effect 1 to 8, the same in as out).
    void process (const float* in, float* out, int numFrames, int numChannels);
    void process (const float* in, float* out, int numFrames, int numInChannels, int numOutChannels);

    void setPlaying (bool shouldPlay);
    // Any of the host's state flags (playing, paused, muted).
    void setFlag (juce::uint32 flag, bool on);

    bool hasEditor() const;
    int instanceId() const;
    // Width and height, then the minimum and maximum width and height.
    std::vector<float> editorSize() const;

    UnityPluginLibrary& library;

private:
    UnityAudioEffectState state {};
    int internalToken = 0;
};
