#pragma once

#include "dsp/ChannelCompressorState.h"
#include "dsp/ParameterTable.h"

namespace tessivar::dsp
{
// One block's parameter values as the chain uses them.
struct ChainSettings
{
    float inputDb, outputDb, attackMs, releaseMs, scCutoffHz, clipDriveDb;
    int ratioMode;
    bool powerOn, clipOn, limitOn, externalSidechain;
};

// The block's settings from the raw parameter values. A value that is not a finite
// number stands in for its default; the switches count as on above 0.5; the ratio is
// its value truncated toward zero, anything outside 0..4 selecting All Buttons In.
ChainSettings settingsFromRawValues (const RawParameterValues& raw) noexcept;

// Clears a channel's memories and derives its coefficients for the rate; its parameter
// copies stay as they are.
void prepare (ChannelCompressorState& state, double sampleRate);

// Refreshes a channel's parameter copies from the block's settings. The gains are taken
// every block; the time constants are derived again only when attack, release or mode
// changed, and a changed cutoff marks the filter for a redesign at the next sample
// processed with Power on.
void applySettings (ChannelCompressorState& state, const ChainSettings& settings) noexcept;
} // namespace tessivar::dsp
