#include "dsp/ChannelCompressorState.h"

#include "dsp/ChainRules.h"

#include <cmath>

namespace
{
using tessivar::dsp::RatioMode;
constexpr int allButtonsInMode = (int) RatioMode::allButtonsIn;
} // namespace

void ChannelCompressorState::updateRatioAndTimeConstants()
{
    static constexpr float ratios[] = { 2.0f, 4.0f, 8.0f, 12.0f, 20.0f, 20.0f };

    const auto mode = juce::jlimit (0, allButtonsInMode, ratioMode);
    const bool allButtonsIn = mode == allButtonsInMode;

    ratio = ratios[mode];

    // All Buttons In shortens both time constants.
    const float attackFactor = allButtonsIn ? 0.4f : 1.0f;
    const float releaseFactor = allButtonsIn ? 0.5f : 1.0f;

    const auto fs = (float) sampleRate;
    attackCoeff = std::exp (-1.0f / (std::max (attackFactor * attackMs, 0.001f) * 0.001f * fs));
    releaseCoeff = std::exp (-1.0f / (std::max (releaseFactor * releaseMs, 5.0f) * 0.001f * fs));
}

void ChannelCompressorState::updateSidechainFilter()
{
    // The lowest cutoff setting (20 Hz) means "no filter"; the design is made all the same.
    filterBypassed = scCutoffHz <= 20.01f;

    const float designHz = scCutoffHz < 20.0f ? 20.0f : std::min (scCutoffHz, (float) (0.45 * sampleRate));

    // Copy into the object the filter already holds rather than swapping the reference:
    // the filter's running state must survive a cutoff change.
    const auto designed = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, designHz);
    *scFilter.coefficients = *designed;

    filterDirty = false;
}

int ratioModeFromChoiceIndex (int index)
{
    return (index >= (int) RatioMode::ratio2To1 && index <= (int) RatioMode::ratio20To1) ? index : allButtonsInMode;
}
