/*
 * Runs one block of audio through the compressor chain and returns its meter readings. A channel
 * with a state takes the block's settings, then waits in a two-slot queue until flush hands it to
 * the target's run, together with its neighbour where their switches match. Channels without a
 * state, and every channel while Power is off, are only measured. One BlockPeaks is shared by the
 * whole block and turned into decibels at the end.
 */
#include "dsp/CompressorChain.h"

#include "dsp/FastChain.h"

#include <algorithm>
#include <cmath>

namespace tessivar::dsp
{
namespace
{
constexpr float levelOffset = 1.0e-8f;

inline float levelDbOfMagnitude (float magnitude) noexcept
{
    // The offset keeps the logarithm's argument above zero. At -160 dB it lies under JUCE's
    // default floor, so silence reads -100 dB.
    return juce::Decibels::gainToDecibels (magnitude + levelOffset);
}

using fast::BlockPeaks;
using fast::ChannelRun;

// Two channels share one specialised run when every switch it is specialised on agrees.
bool canRunTogether (const ChannelRun& a, const ChannelRun& b) noexcept
{
    const auto& s = *a.state;
    const auto& t = *b.state;
    // A sidechain counts only by its presence: two different buffers still pair, but one channel
    // with and one without run separately.
    return s.filterBypassed == t.filterBypassed && s.ratioMode == t.ratioMode && s.clipEnabled == t.clipEnabled
           && s.limitOn == t.limitOn && (a.sidechain == nullptr) == (b.sidechain == nullptr);
}
} // namespace

BlockMeters processBlock (const ChannelBlock* channels, int numChannels, int numSamples,
                          const ChainSettings& settings) noexcept
{
    return processBlock (fast::chosenTarget(), channels, numChannels, numSamples, settings);
}

BlockMeters processBlock (const fast::Target& target, const ChannelBlock* channels, int numChannels, int numSamples,
                          const ChainSettings& settings) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    numSamples = std::max (0, numSamples);
    BlockPeaks peaks;

    // The channels that go through the chain together; pairs run side by side.
    ChannelRun pending[2] {};
    int numPending = 0;

    const auto flush = [&]
    {
        if (numPending == 2 && canRunTogether (pending[0], pending[1]))
        {
            target.run (pending, 2, numSamples, peaks);
        }
        else
        {
            for (int p = 0; p < numPending; ++p)
                target.run (pending + p, 1, numSamples, peaks);
        }

        numPending = 0;
    };

    for (int i = 0; i < numChannels; ++i)
    {
        const auto& channel = channels[i];

        if (channel.state == nullptr)
        {
            peaks.inputMagnitude = target.peak (channel.samples, numSamples, peaks.inputMagnitude);
            peaks.outputMagnitude = target.peak (channel.samples, numSamples, peaks.outputMagnitude);
            continue;
        }

        auto& state = *channel.state;
        applySettings (state, settings);

        if (! settings.powerOn)
        {
            // Untouched audio; every memory of the chain stands still.
            const float peak = target.peak (channel.samples, numSamples, 0.0f);
            // Input and output are the same audio here, so one scan serves both meters.
            peaks.inputMagnitude = std::max (peaks.inputMagnitude, peak);
            peaks.outputMagnitude = std::max (peaks.outputMagnitude, peak);
            continue;
        }

        if (numSamples == 0)
            continue;

        // Must come before queuing, because the design sets filterBypassed, which canRunTogether
        // compares.
        if (state.filterDirty)
            state.updateSidechainFilter();

        if (numPending == 2)
            flush();

        pending[numPending++] = { &state, channel.samples, channel.sidechain };
    }

    // Runs the one or two channels still queued, before the peaks are read below. With three
    // active channels, the loop has flushed the first two and the third is left.
    flush();

    // A block's peak level is the level of its largest magnitude.
    BlockMeters meters;
    meters.inputLevelDb = levelDbOfMagnitude (peaks.inputMagnitude);
    meters.outputLevelDb = levelDbOfMagnitude (peaks.outputMagnitude);
    meters.gainReductionDb = settings.powerOn ? peaks.gainReductionDb : 0.0f;
    meters.thdLevel = settings.powerOn && settings.clipOn ? peaks.clipActivity : 0.0f;
    return meters;
}
} // namespace tessivar::dsp
