#include "dsp/CompressorChain.h"

#include "dsp/VectorMaths.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tessivar::dsp
{
namespace
{
constexpr float levelOffset = 1.0e-8f;

// Beyond this magnitude a sample is as good as infinite: the chain takes it, like a
// non-finite one, as silence, which keeps every gain, filter and memory finite.
constexpr float largestChainSample = 1.0e18f;

inline float levelDbOfMagnitude (float magnitude) noexcept
{
    return juce::Decibels::gainToDecibels (magnitude + levelOffset);
}

inline float chainSample (float v) noexcept { return std::abs (v) <= largestChainSample ? v : 0.0f; }

// Largest finite magnitude of the samples; non-finite ones read as silence.
inline float peakMagnitude (const float* samples, int numSamples, float peak) noexcept
{
    for (int j = 0; j < numSamples; ++j)
    {
        const float m = std::abs (samples[j]);
        peak = m <= FLT_MAX && m > peak ? m : peak;
    }

    return peak;
}

struct BlockPeaks
{
    float inputMagnitude = 0.0f;
    float outputMagnitude = 0.0f;
    float gainReductionDb = 0.0f;
    float clipActivity = 0.0f;
};

enum class ClipKind { off, limit, softClip };

// One main channel handed to the chain.
struct ChannelRun
{
    ChannelCompressorState* state;
    float* samples;
    const float* sidechain; // null unless the detector listens to the sidechain
};

// Samples are run in chunks, stage by stage. A stage that calls the maths library makes
// one call per sample on values that do not depend on each other and carries nothing
// from sample to sample, so the processor can overlap the calls; the cheap recurrences
// (filter, envelope, DC blocker, limiter, clip meter) run in loops without calls, two
// channels side by side where there are two, so their latencies overlap as well. Every
// sample goes through exactly the operations of the plain per-sample chain.
constexpr int chunkSize = 64;

// Up to two channels through the whole chain with Power on. The loops are specialised on
// the block-constant switches so the per-sample path carries no branch on them.
template <int numChannels, bool external, bool filtered, bool allButtonsIn, ClipKind clip>
void runChain (const ChannelRun* runs, int numSamples, BlockPeaks& peaks) noexcept
{
    constexpr int nc = numChannels;
    const float saturationSlope = allButtonsIn ? 1.4f : 0.6f;

    ChannelCompressorState* st[nc];
    float inputGain[nc], outputGain[nc], attackCoeff[nc], releaseCoeff[nc], reductionPerDb[nc], saturationBase[nc],
        dcCoeff[nc], clipDriveGain[nc], ceiling[nc];

    for (int c = 0; c < nc; ++c)
    {
        auto& s = *runs[c].state;
        st[c] = &s;
        inputGain[c] = s.inputGain;
        outputGain[c] = s.outputGain;
        attackCoeff[c] = s.attackCoeff;
        releaseCoeff[c] = s.releaseCoeff;
        reductionPerDb[c] = 1.0f - 1.0f / s.ratio;
        saturationBase[c] = s.saturationBase;
        dcCoeff[c] = s.dcCoeff;
        clipDriveGain[c] = s.clipDriveGain;
        ceiling[c] = s.clipCeiling;
    }

    // The vector functions run over whole vectors; lanes past a short last chunk hold
    // values of the chunk before (or zeros) and are never read back.
    static_assert (chunkSize % vector::vectorBlock == 0);
    alignas (32) float xg[nc][chunkSize] {}, value[nc][chunkSize] {}, gain[nc][chunkSize] {};

    for (int offset = 0; offset < numSamples; offset += chunkSize)
    {
        const int n = std::min (chunkSize, numSamples - offset);

        // Input gain; the input meter reads the raw samples.
        {
            float peak = peaks.inputMagnitude;

            for (int c = 0; c < nc; ++c)
            {
                const float* x = runs[c].samples + offset;

                for (int j = 0; j < n; ++j)
                {
                    const float rawMagnitude = std::abs (x[j]);
                    peak = rawMagnitude <= FLT_MAX && rawMagnitude > peak ? rawMagnitude : peak;
                    xg[c][j] = chainSample (x[j]) * inputGain[c];
                }
            }

            peaks.inputMagnitude = peak;
        }

        // Detector, through the sidechain high-pass.
        for (int j = 0; j < n; ++j)
        {
            for (int c = 0; c < nc; ++c)
            {
                float d;

                if constexpr (external)
                    d = chainSample (runs[c].sidechain[offset + j]);
                else
                    d = xg[c][j];

                if constexpr (filtered)
                    d = st[c]->scFilter.processSample (d);

                value[c][j] = std::abs (d) + levelOffset;
            }
        }

        // Hard knee at the fixed threshold.
        for (int c = 0; c < nc; ++c)
        {
            vector::kneeReduction (value[c], n, reductionPerDb[c]);

            if constexpr (allButtonsIn)
                vector::shapeAllButtonsIn (value[c], n);
        }

        // Envelope of the gain reduction.
        {
            float envelopeDb[nc];
            float peak = peaks.gainReductionDb;

            for (int c = 0; c < nc; ++c)
                envelopeDb[c] = st[c]->envelopeDb;

            for (int j = 0; j < n; ++j)
            {
                for (int c = 0; c < nc; ++c)
                {
                    const float target = value[c][j];
                    const float k = target > envelopeDb[c] ? attackCoeff[c] : releaseCoeff[c];
                    envelopeDb[c] = target + k * (envelopeDb[c] - target);
                    value[c][j] = envelopeDb[c];
                    peak = envelopeDb[c] > peak ? envelopeDb[c] : peak;
                }
            }

            for (int c = 0; c < nc; ++c)
                st[c]->envelopeDb = envelopeDb[c];

            peaks.gainReductionDb = peak;
        }

        for (int c = 0; c < nc; ++c)
            vector::gainOfReduction (value[c], gain[c], n);

        // Saturation growing with the gain reduction, the DC blocker that removes the
        // offset of its even term, and the Output gain.
        {
            float dcX1[nc], dcY1[nc];

            for (int c = 0; c < nc; ++c)
            {
                dcX1[c] = st[c]->dcX1;
                dcY1[c] = st[c]->dcY1;
            }

            for (int j = 0; j < n; ++j)
            {
                for (int c = 0; c < nc; ++c)
                {
                    const float y = gain[c][j] * xg[c][j];
                    const float amount = juce::jlimit (0.0f, 1.0f, juce::jlimit (0.0f, 100.0f, saturationSlope * value[c][j] + saturationBase[c]) * 0.01f);
                    const float a = juce::jlimit (-2.5f, 2.5f, y);
                    const float a2 = a * a;
                    const float a3 = a2 * a;
                    const float saturated = y + 0.15f * amount * a2 - 0.08f * amount * a3;

                    const float blocked = saturated - dcX1[c] + dcCoeff[c] * dcY1[c];
                    dcX1[c] = saturated;
                    dcY1[c] = blocked;

                    xg[c][j] = blocked * outputGain[c];
                }
            }

            for (int c = 0; c < nc; ++c)
            {
                st[c]->dcX1 = dcX1[c];
                st[c]->dcY1 = dcY1[c];
            }
        }

        // Clip stage; xg now holds its input.
        float outputPeak = peaks.outputMagnitude;

        if constexpr (clip == ClipKind::off)
        {
            for (int c = 0; c < nc; ++c)
            {
                float* x = runs[c].samples + offset;

                for (int j = 0; j < n; ++j)
                {
                    x[j] = xg[c][j];
                    const float m = std::abs (xg[c][j]);
                    outputPeak = m > outputPeak ? m : outputPeak;
                }
            }
        }
        else
        {
            if constexpr (clip == ClipKind::softClip)
            {
                for (int c = 0; c < nc; ++c)
                {
                    vector::tanhOfScaled (xg[c], gain[c], n, clipDriveGain[c]);
                    st[c]->clipPrev = gain[c][n - 1];
                }
            }
            else
            {
                float clipPrev[nc];

                for (int c = 0; c < nc; ++c)
                    clipPrev[c] = st[c]->clipPrev;

                for (int j = 0; j < n; ++j)
                {
                    for (int c = 0; c < nc; ++c)
                    {
                        float v = juce::jlimit (-ceiling[c], ceiling[c], xg[c][j] * clipDriveGain[c]);
                        const float m = std::max (std::abs ((v + clipPrev[c]) * 0.5f), std::abs (v));

                        if (m > ceiling[c])
                            v = v * ceiling[c] / m;

                        clipPrev[c] = v;
                        gain[c][j] = v;
                    }
                }

                for (int c = 0; c < nc; ++c)
                    st[c]->clipPrev = clipPrev[c];
            }

            float clipMeter[nc];
            float clipPeak = peaks.clipActivity;

            for (int c = 0; c < nc; ++c)
                clipMeter[c] = st[c]->clipMeter;

            for (int j = 0; j < n; ++j)
            {
                for (int c = 0; c < nc; ++c)
                {
                    const float out = gain[c][j] / clipDriveGain[c];
                    runs[c].samples[offset + j] = out;

                    const float activity = juce::jlimit (0.0f, 1.0f, (std::abs (xg[c][j]) - std::abs (out)) * 2.5f);
                    clipMeter[c] = activity > clipMeter[c] ? activity : clipMeter[c] * 0.995f;

                    const float m = std::abs (out);
                    outputPeak = m > outputPeak ? m : outputPeak;
                    clipPeak = clipMeter[c] > clipPeak ? clipMeter[c] : clipPeak;
                }
            }

            for (int c = 0; c < nc; ++c)
                st[c]->clipMeter = clipMeter[c];

            peaks.clipActivity = clipPeak;
        }

        peaks.outputMagnitude = outputPeak;
    }
}

template <int numChannels, bool external, bool filtered, bool allButtonsIn>
void runChainWithClip (const ChannelRun* runs, int numSamples, BlockPeaks& peaks) noexcept
{
    const auto& s = *runs[0].state;

    if (! s.clipEnabled)
        runChain<numChannels, external, filtered, allButtonsIn, ClipKind::off> (runs, numSamples, peaks);
    else if (s.limitOn)
        runChain<numChannels, external, filtered, allButtonsIn, ClipKind::limit> (runs, numSamples, peaks);
    else
        runChain<numChannels, external, filtered, allButtonsIn, ClipKind::softClip> (runs, numSamples, peaks);
}

template <int numChannels, bool external>
void runChainForMode (const ChannelRun* runs, int numSamples, BlockPeaks& peaks) noexcept
{
    const auto& s = *runs[0].state;
    const bool allButtonsIn = s.ratioMode == 5;

    if (s.filterBypassed)
    {
        if (allButtonsIn)
            runChainWithClip<numChannels, external, false, true> (runs, numSamples, peaks);
        else
            runChainWithClip<numChannels, external, false, false> (runs, numSamples, peaks);
    }
    else
    {
        if (allButtonsIn)
            runChainWithClip<numChannels, external, true, true> (runs, numSamples, peaks);
        else
            runChainWithClip<numChannels, external, true, false> (runs, numSamples, peaks);
    }
}

template <int numChannels>
void runChannels (const ChannelRun* runs, int numSamples, BlockPeaks& peaks) noexcept
{
    if (runs[0].sidechain != nullptr)
        runChainForMode<numChannels, true> (runs, numSamples, peaks);
    else
        runChainForMode<numChannels, false> (runs, numSamples, peaks);
}

// Two channels share one specialised run when every switch it is specialised on agrees.
bool canRunTogether (const ChannelRun& a, const ChannelRun& b) noexcept
{
    const auto& s = *a.state;
    const auto& t = *b.state;
    return s.filterBypassed == t.filterBypassed && s.ratioMode == t.ratioMode && s.clipEnabled == t.clipEnabled
           && s.limitOn == t.limitOn && (a.sidechain == nullptr) == (b.sidechain == nullptr);
}
} // namespace

BlockMeters processBlock (const ChannelBlock* channels, int numChannels, int numSamples,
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
            runChannels<2> (pending, numSamples, peaks);
        }
        else
        {
            for (int p = 0; p < numPending; ++p)
                runChannels<1> (pending + p, numSamples, peaks);
        }

        numPending = 0;
    };

    for (int i = 0; i < numChannels; ++i)
    {
        const auto& channel = channels[i];

        if (channel.state == nullptr)
        {
            peaks.inputMagnitude = peakMagnitude (channel.samples, numSamples, peaks.inputMagnitude);
            peaks.outputMagnitude = peakMagnitude (channel.samples, numSamples, peaks.outputMagnitude);
            continue;
        }

        auto& state = *channel.state;
        applySettings (state, settings);

        if (! settings.powerOn)
        {
            // Untouched audio; every memory of the chain stands still.
            const float peak = peakMagnitude (channel.samples, numSamples, 0.0f);
            peaks.inputMagnitude = std::max (peaks.inputMagnitude, peak);
            peaks.outputMagnitude = std::max (peaks.outputMagnitude, peak);
            continue;
        }

        if (numSamples == 0)
            continue;

        if (state.filterDirty)
            state.updateSidechainFilter();

        if (numPending == 2)
            flush();

        pending[numPending++] = { &state, channel.samples, channel.sidechain };
    }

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
