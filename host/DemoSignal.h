#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A few seconds of music-like stereo material, the same every run: drum-like
// transients over a sustained tone, with quiet passages below the compressor's
// threshold, so the main job needs no files at hand.
juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds = 6.0);
