#include "dsp/CompressorChain.h"

#include "dsp/VectorMaths.h"

#include <algorithm>
#include <cmath>

namespace tessivar::dsp
{
namespace
{
constexpr float levelOffset = 1.0e-8f;

inline float levelDbOfMagnitude (float magnitude) noexcept
{
    return juce::Decibels::gainToDecibels (magnitude + levelOffset);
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

// Samples are run in chunks of 64, stage by stage. The stages that carry nothing from
// sample to sample (gains, the knee, the gain, the saturator, tanh, the clip stage's
// output and activity, the peaks) run as vector functions over the chunk; the
// recurrences between them (envelope, DC blocker, limiter, clip meter) run in plain
// loops, two channels side by side where there are two, so their latencies overlap.
constexpr int chunkSize = 64;
static_assert (chunkSize % vector::vectorBlock == 0);

// Up to two channels through the whole chain with Power on. The loops are specialised on
// the block-constant switches so the per-sample path carries no branch on them.
template <int numChannels, bool external, bool filtered, bool allButtonsIn, ClipKind clip>
void runChain (const ChannelRun* runs, int numSamples, BlockPeaks& peaks) noexcept
{
    constexpr int nc = numChannels;
    const float saturationSlope = allButtonsIn ? 1.4f : 0.6f;

    ChannelCompressorState* st[nc];
    float reductionPerDb[nc];

    for (int c = 0; c < nc; ++c)
    {
        st[c] = runs[c].state;
        reductionPerDb[c] = 1.0f - 1.0f / st[c]->ratio;
    }

    // Lanes past a short last chunk hold values of the chunk before (or zeros) and are
    // never read back.
    alignas (32) float xg[nc][chunkSize] {}, detector[nc][chunkSize] {}, envelope[nc][chunkSize] {},
        work[nc][chunkSize] {}, clipped[nc][chunkSize] {};

    for (int offset = 0; offset < numSamples; offset += chunkSize)
    {
        const int n = std::min (chunkSize, numSamples - offset);

        for (int c = 0; c < nc; ++c)
        {
            auto& s = *st[c];

            // Input gain; the input meter reads the raw samples.
            peaks.inputMagnitude = vector::inputGain (runs[c].samples + offset, xg[c], n, s.inputGain, peaks.inputMagnitude);

            // Detector, through the sidechain high-pass.
            const float* d = xg[c];

            if constexpr (external)
            {
                vector::screen (runs[c].sidechain + offset, detector[c], n);
                d = detector[c];
            }

            if constexpr (filtered)
            {
                if (d != detector[c])
                    std::copy (d, d + n, detector[c]);

                float* channels[] = { detector[c] };
                juce::dsp::AudioBlock<float> block (channels, 1, (size_t) n);
                s.scFilter.process (juce::dsp::ProcessContextReplacing<float> (block));
                d = detector[c];
            }

            // Hard knee at the fixed threshold.
            vector::kneeReduction (d, envelope[c], n, reductionPerDb[c]);

            if constexpr (allButtonsIn)
                vector::shapeAllButtonsIn (envelope[c], n);
        }

        // Envelope of the gain reduction; `envelope` holds the targets on the way in.
        {
            float env[nc], attackCoeff[nc], releaseCoeff[nc];
            float peak = peaks.gainReductionDb;

            for (int c = 0; c < nc; ++c)
            {
                env[c] = st[c]->envelopeDb;
                attackCoeff[c] = st[c]->attackCoeff;
                releaseCoeff[c] = st[c]->releaseCoeff;
            }

            for (int j = 0; j < n; ++j)
            {
                for (int c = 0; c < nc; ++c)
                {
                    const float target = envelope[c][j];
                    const float k = target > env[c] ? attackCoeff[c] : releaseCoeff[c];
                    env[c] = target + k * (env[c] - target);
                    envelope[c][j] = env[c];
                    peak = env[c] > peak ? env[c] : peak;
                }
            }

            for (int c = 0; c < nc; ++c)
                st[c]->envelopeDb = env[c];

            peaks.gainReductionDb = peak;
        }

        // The gain, and the saturation that grows with the gain reduction.
        for (int c = 0; c < nc; ++c)
        {
            vector::gainOfReduction (envelope[c], work[c], n);
            vector::saturate (work[c], xg[c], envelope[c], work[c], n, saturationSlope, st[c]->saturationBase);
        }

        // The DC blocker that removes the offset of the saturator's even term, and the
        // Output gain; xg then holds the clip stage's input.
        {
            float dcX1[nc], dcY1[nc], dcCoeff[nc], outputGain[nc];

            for (int c = 0; c < nc; ++c)
            {
                dcX1[c] = st[c]->dcX1;
                dcY1[c] = st[c]->dcY1;
                dcCoeff[c] = st[c]->dcCoeff;
                outputGain[c] = st[c]->outputGain;
            }

            for (int j = 0; j < n; ++j)
            {
                for (int c = 0; c < nc; ++c)
                {
                    const float saturated = work[c][j];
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

        // Clip stage.
        if constexpr (clip == ClipKind::off)
        {
            for (int c = 0; c < nc; ++c)
                peaks.outputMagnitude = vector::copyOut (xg[c], runs[c].samples + offset, n, peaks.outputMagnitude);
        }
        else
        {
            if constexpr (clip == ClipKind::softClip)
            {
                for (int c = 0; c < nc; ++c)
                {
                    vector::tanhOfScaled (xg[c], clipped[c], n, st[c]->clipDriveGain);
                    st[c]->clipPrev = clipped[c][n - 1];
                }
            }
            else
            {
                float clipPrev[nc], drive[nc], ceiling[nc];

                for (int c = 0; c < nc; ++c)
                {
                    clipPrev[c] = st[c]->clipPrev;
                    drive[c] = st[c]->clipDriveGain;
                    ceiling[c] = st[c]->clipCeiling;
                }

                for (int j = 0; j < n; ++j)
                {
                    for (int c = 0; c < nc; ++c)
                    {
                        float v = juce::jlimit (-ceiling[c], ceiling[c], xg[c][j] * drive[c]);
                        const float m = std::max (std::abs ((v + clipPrev[c]) * 0.5f), std::abs (v));

                        if (m > ceiling[c])
                            v = v * ceiling[c] / m;

                        clipPrev[c] = v;
                        clipped[c][j] = v;
                    }
                }

                for (int c = 0; c < nc; ++c)
                    st[c]->clipPrev = clipPrev[c];
            }

            for (int c = 0; c < nc; ++c)
                peaks.outputMagnitude = vector::clipOutput (clipped[c], xg[c], runs[c].samples + offset, work[c], n,
                                                            st[c]->clipDriveGain, peaks.outputMagnitude);

            // The clip meter jumps to new activity and decays from it.
            float clipMeter[nc];
            float clipPeak = peaks.clipActivity;

            for (int c = 0; c < nc; ++c)
                clipMeter[c] = st[c]->clipMeter;

            for (int j = 0; j < n; ++j)
            {
                for (int c = 0; c < nc; ++c)
                {
                    const float activity = work[c][j];
                    clipMeter[c] = activity > clipMeter[c] ? activity : clipMeter[c] * 0.995f;
                    clipPeak = clipMeter[c] > clipPeak ? clipMeter[c] : clipPeak;
                }
            }

            for (int c = 0; c < nc; ++c)
                st[c]->clipMeter = clipMeter[c];

            peaks.clipActivity = clipPeak;
        }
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
            peaks.inputMagnitude = vector::peakOf (channel.samples, numSamples, peaks.inputMagnitude);
            peaks.outputMagnitude = vector::peakOf (channel.samples, numSamples, peaks.outputMagnitude);
            continue;
        }

        auto& state = *channel.state;
        applySettings (state, settings);

        if (! settings.powerOn)
        {
            // Untouched audio; every memory of the chain stands still.
            const float peak = vector::peakOf (channel.samples, numSamples, 0.0f);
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
