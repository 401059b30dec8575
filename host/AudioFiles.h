#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Whole-file audio reading and writing for the host. Writing goes to a temporary file
// beside the target and is renamed into place only when complete.
// A file holding fewer frames than its header claims is read for the frames it holds,
// with `warning` saying how many are missing; one holding none is refused.
bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error,
                    juce::String& warning);
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, juce::String& error);
