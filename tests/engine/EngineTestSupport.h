#pragma once

#include <JuceHeader.h>

#include "TessivarAudioProcessor.h"

#include <cstring>
#include <vector>

namespace enginetest
{
// Sets a parameter to a raw value the way a host does: snapped, normalised, notified.
inline void setRaw (TessivarAudioProcessor& processor, const char* id, float rawValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
}

inline float raw (TessivarAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

inline bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

inline juce::AudioBuffer<float> constantBuffer (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);

    return buffer;
}

// A square wave of +-amplitude with the given period in samples, starting high.
inline void fillSquare (juce::AudioBuffer<float>& buffer, int channel, float amplitude, int period, int phase = 0)
{
    auto* d = buffer.getWritePointer (channel);

    for (int j = 0; j < buffer.getNumSamples(); ++j)
        d[j] = ((j + phase) % period) < period / 2 ? amplitude : -amplitude;
}

// Runs the processor over `blocks` blocks of `blockSize` samples of the same content.
inline void runBlocks (TessivarAudioProcessor& processor, const juce::AudioBuffer<float>& content, int blocks)
{
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> work (content);
        processor.processBlock (work, midi);
    }
}

inline void enableSidechain (TessivarAudioProcessor& processor, const juce::AudioChannelSet& set)
{
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (1) = set;
    processor.setBusesLayout (layout);
}
} // namespace enginetest
