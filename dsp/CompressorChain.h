#pragma once

#include "dsp/ChainSettings.h"
#include "dsp/ChannelCompressorState.h"
#include "dsp/FastChain.h"

// The compressor chain over one block: input gain, detector (the gained input or the
// sidechain, through the sidechain high-pass), hard knee at -12 dBFS, attack and release
// envelope, gain, saturation and DC blocker, output gain, clip stage. Channels are
// compressed independently; the meters are maxima over all channels and samples.
namespace tessivar::dsp
{
struct BlockMeters
{
    float inputLevelDb = -100.0f;  // peak of the raw input
    float outputLevelDb = -100.0f; // peak of the written samples
    float gainReductionDb = 0.0f;  // largest envelope; 0 while Power is off
    float thdLevel = 0.0f;         // largest clip activity; 0 while Power or Clip On is off
};

// One main channel of a block.
struct ChannelBlock
{
    ChannelCompressorState* state; // null: no state for this channel, its audio passes through
    float* samples;                // read, and written in place
    const float* sidechain;        // what the detector listens to; null for the gained input
};

// The block through the chain: refreshes each channel's state from the settings, runs
// every sample, and returns the block's meters. Non-finite and absurdly large samples
// reach the chain as silence; with Power off the audio is left untouched and every
// memory stands still. Stereo pairs run side by side. Takes no lock and allocates
// nothing, except a sidechain filter's redesign after a cutoff change.
BlockMeters processBlock (const ChannelBlock* channels, int numChannels, int numSamples,
                          const ChainSettings& settings) noexcept;

// The same with a given compiled form of the fast chain; the one above uses the best
// form this machine runs.
BlockMeters processBlock (const fast::Target& target, const ChannelBlock* channels, int numChannels, int numSamples,
                          const ChainSettings& settings) noexcept;

// The same chain, sample by sample, with the standard library's maths: the readable
// statement of the algorithm that the fast path above is checked against.
BlockMeters processBlockPlain (const ChannelBlock* channels, int numChannels, int numSamples,
                               const ChainSettings& settings) noexcept;

// One sample with Power on through a refreshed state: `x` the main sample, `detector`
// the sidechain sample or null for the gained input, both already screened.
float processSamplePlain (ChannelCompressorState& state, float x, const float* detector) noexcept;
} // namespace tessivar::dsp
