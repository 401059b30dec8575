// The chain written sample by sample, straight from its rules, with the standard
// library's maths. Nothing here is tuned; the fast path must agree with it.

#include "dsp/CompressorChain.h"

#include "dsp/ChainRules.h"

#include <algorithm>
#include <cmath>

namespace tessivar::dsp
{
namespace
{
// Level in dB, floored at -100: 20 log10 (|v| + 1e-8).
float levelDb (float v) noexcept { return juce::Decibels::gainToDecibels (std::abs (v) + rules::levelOffset); }

// Gain of a level in dB; 0 at or below -100 dB.
float gainOf (float db) noexcept { return juce::Decibels::decibelsToGain (db); }

// Non-finite samples and those beyond 1e18 are taken as silence.
float screened (float v) noexcept { return std::isfinite (v) && std::abs (v) <= 1.0e18f ? v : 0.0f; }

// A meter reads a non-finite sample as silence.
float metered (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }
} // namespace

float processSamplePlain (ChannelCompressorState& s, float x, const float* detector) noexcept
{
    using namespace rules;
    const bool allButtonsIn = isAllButtonsIn (s.ratioMode);
    const float xg = x * s.inputGain;

    if (s.filterDirty)
        s.updateSidechainFilter();

    // Detector, through the sidechain high-pass.
    float d = detector != nullptr ? *detector : xg;

    if (! s.filterBypassed)
        d = s.scFilter.processSample (d);

    // Hard knee at the fixed threshold; All Buttons In shapes the reduction further.
    const float over = levelDb (d) - thresholdDb;
    float target = over > 0.0f ? over * (1.0f - 1.0f / s.ratio) : 0.0f;

    if (allButtonsIn && target > 0.0f)
        target = target * (1.0f + allButtonsInDepth * std::tanh (allButtonsInScale * target));

    // Envelope of the gain reduction in dB.
    s.envelopeDb = envelopeStep (s.envelopeDb, target, s.attackCoeff, s.releaseCoeff);

    float y = gainOf (-s.envelopeDb) * xg;

    // Saturation that grows with the gain reduction, then the DC blocker.
    const float percent = juce::jlimit (0.0f, 100.0f, saturationSlopeOf (allButtonsIn) * s.envelopeDb + s.saturationBase);
    const float amount = juce::jlimit (0.0f, 1.0f, percent * 0.01f);
    const float a = juce::jlimit (-saturationLimit, saturationLimit, y);
    const float a2 = a * a;
    const float a3 = a2 * a;
    const float sat = y + saturationEven * amount * a2 - saturationOdd * amount * a3;
    y = dcBlockerStep (sat, s.dcX1, s.dcY1, s.dcCoeff);

    y = y * s.outputGain;

    if (! s.clipEnabled)
        return y;

    // Clip stage between the drive gain and its inverse.
    const float driven = y * s.clipDriveGain;
    const float clipped = s.limitOn ? limiterStep (driven, s.clipPrev, s.clipCeiling) : std::tanh (driven);
    s.clipPrev = clipped;
    const float out = clipped / s.clipDriveGain;
    s.clipMeter = clipMeterStep (s.clipMeter, clipActivity (y, out));
    return out;
}

BlockMeters processBlockPlain (const ChannelBlock* channels, int numChannels, int numSamples,
                               const ChainSettings& settings) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    BlockMeters m;
    float gainReduction = 0.0f, clipActivity = 0.0f;

    for (int i = 0; i < numChannels; ++i)
    {
        float* x = channels[i].samples;
        auto* s = channels[i].state;

        if (s != nullptr)
            applySettings (*s, settings);

        for (int j = 0; j < numSamples; ++j)
        {
            m.inputLevelDb = std::max (m.inputLevelDb, levelDb (metered (x[j])));

            if (s == nullptr || ! settings.powerOn)
            {
                m.outputLevelDb = std::max (m.outputLevelDb, levelDb (metered (x[j])));
            }
            else
            {
                const float detector = channels[i].sidechain != nullptr ? screened (channels[i].sidechain[j]) : 0.0f;
                x[j] = processSamplePlain (*s, screened (x[j]), channels[i].sidechain != nullptr ? &detector : nullptr);
                m.outputLevelDb = std::max (m.outputLevelDb, levelDb (x[j]));
            }

            if (s != nullptr)
            {
                gainReduction = std::max (gainReduction, s->envelopeDb);
                clipActivity = std::max (clipActivity, s->clipMeter);
            }
        }
    }

    m.gainReductionDb = settings.powerOn ? gainReduction : 0.0f;
    m.thdLevel = settings.powerOn && settings.clipOn ? clipActivity : 0.0f;
    return m;
}
} // namespace tessivar::dsp
