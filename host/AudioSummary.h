#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What a listener can tell from the audio alone: the plug-in's meters are not
// visible through the Unity interface, so the host measures input and output.
struct ProcessingSummary
{
    float peakInDb = -100.0f;
    float peakOutDb = -100.0f;
    // Largest drop from input to output level over 10 ms windows of audible input.
    float largestDropDb = 0.0f;
    // Output samples within 0.01 dB of the output peak: flat tops left by the clip stage.
    juce::int64 samplesAtCeiling = 0;
    juce::int64 totalSamples = 0;
};

ProcessingSummary summariseProcessing (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                                       double sampleRate);
juce::String describeSummary (const ProcessingSummary& summary);
