#pragma once

#include "dsp/ChannelCompressorState.h"

#include <vector>

// The fast form of the chain over one or two channels with Power on (see FastChain.cpp).
namespace tessivar::dsp::fast
{
// One main channel of a block, its state refreshed and its filter designed.
struct ChannelRun
{
    ChannelCompressorState* state;
    float* samples;
    const float* sidechain; // null unless the detector listens to the sidechain
};

// Running maxima over a block.
struct BlockPeaks
{
    float inputMagnitude = 0.0f;
    float outputMagnitude = 0.0f;
    float gainReductionDb = 0.0f;
    float clipActivity = 0.0f;
};

// One compiled form of the chain, for one instruction set.
struct Target
{
    // One channel, or two that agree on filter, mode, clip stage and sidechain, through
    // the chain; their samples are overwritten.
    void (*run) (const ChannelRun* runs, int numChannels, int numSamples, BlockPeaks& peaks) noexcept;

    // The larger of `peak` and the largest finite magnitude of the samples.
    float (*peak) (const float* samples, int numSamples, float peak) noexcept;

    const char* name;
};

// The forms this machine can run, best first. Allocates: not for the audio thread.
std::vector<Target> supportedTargets();

// The best of them, chosen once while the library loads.
const Target& chosenTarget() noexcept;
} // namespace tessivar::dsp::fast
