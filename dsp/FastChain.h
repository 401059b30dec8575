#pragma once

#include "dsp/ChannelCompressorState.h"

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

// One channel, or two that agree on filter, mode, clip stage and sidechain, through the
// chain; their samples are overwritten.
void runChannels (const ChannelRun* runs, int numChannels, int numSamples, BlockPeaks& peaks) noexcept;

// The larger of `peak` and the largest finite magnitude of the samples.
float peakMagnitude (const float* samples, int numSamples, float peak) noexcept;

// The instruction set the chain runs with on this machine.
const char* selectedTarget() noexcept;
} // namespace tessivar::dsp::fast
