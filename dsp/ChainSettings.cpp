/*
 * Turns raw parameter values into a ChainSettings and carries that into each channel's
 * ChannelCompressorState. settingsFromRawValues touches no channel state; applySettings then
 * copies the result over and rederives only what depends on a changed value. prepare covers a new
 * sample rate, working from the copies the state already holds. powerOn and externalSidechain are
 * not copied into the state.
 */
#include "dsp/ChainSettings.h"

#include "common/ApproximatelyEqual.h"

#include <cmath>

namespace tessivar::dsp
{
namespace
{
// The range test comes before the cast because converting an out-of-range float to int is
// undefined. So -0.4 gives 0, 4.9 gives 4, and 5.5 gives 5, which selects All Buttons In just as
// -1 does.
int ratioModeFromRawValue (float value) noexcept
{
    // Truncation toward zero; values too large for an int select All Buttons In all the same.
    return ratioModeFromChoiceIndex (value > -1.0f && value < 6.0f ? (int) value : -1);
}
} // namespace

ChainSettings settingsFromRawValues (const RawParameterValues& raw) noexcept
{
    // One index serves both arrays, so raw values must follow the order of parameterTable.
    const auto value = [&raw] (std::size_t index)
    { return std::isfinite (raw[index]) ? raw[index] : parameterTable[index].defaultValue; };

    const auto on = [&value] (std::size_t index) { return value (index) > 0.5f; };

    ChainSettings s {};
    s.inputDb = value (ParamIndex::input);
    s.outputDb = value (ParamIndex::output);
    s.attackMs = value (ParamIndex::attack);
    s.releaseMs = value (ParamIndex::release);
    s.ratioMode = ratioModeFromRawValue (value (ParamIndex::ratio));
    s.scCutoffHz = value (ParamIndex::scCutoff);
    s.powerOn = on (ParamIndex::power);
    s.clipDriveDb = value (ParamIndex::clipDrive);
    s.clipOn = on (ParamIndex::clipOn);
    s.limitOn = on (ParamIndex::limit);
    s.externalSidechain = on (ParamIndex::externalSc);
    return s;
}

void prepare (ChannelCompressorState& state, double sampleRate)
{
    // Stored first, since both update calls below read it.
    state.sampleRate = sampleRate;
    state.envelopeDb = 0.0f;
    // Pole of the DC blocker: a 20 Hz corner.
    state.dcCoeff = std::exp (-125.66371f / (float) sampleRate);
    state.dcX1 = 0.0f;
    state.dcY1 = 0.0f;
    state.clipMeter = 0.0f;
    state.clipPrev = 0.0f;
    state.scFilter.reset();
    state.updateSidechainFilter();
    state.updateRatioAndTimeConstants();
}

void applySettings (ChannelCompressorState& state, const ChainSettings& settings) noexcept
{
    state.inputGain = juce::Decibels::decibelsToGain (settings.inputDb);
    state.outputGain = juce::Decibels::decibelsToGain (settings.outputDb);

    const auto& attackRange = parameterTable[ParamIndex::attack];
    const auto& releaseRange = parameterTable[ParamIndex::release];
    // Clamped before the comparison, so a value held beyond the range matches the stored copy and
    // triggers no recomputation.
    const float attack = juce::jlimit (attackRange.start, attackRange.end, settings.attackMs);
    const float release = juce::jlimit (releaseRange.start, releaseRange.end, settings.releaseMs);

    // One recomputation however many of the three moved.
    bool timesChanged = false;

    if (! tessivar::approximatelyEqual (attack, state.attackMs))
    {
        state.attackMs = attack;
        timesChanged = true;
    }

    if (! tessivar::approximatelyEqual (release, state.releaseMs))
    {
        state.releaseMs = release;
        timesChanged = true;
    }

    if (settings.ratioMode != state.ratioMode)
    {
        state.ratioMode = settings.ratioMode;
        // The mode sets the ratio and, for All Buttons In, also scales both times.
        timesChanged = true;
    }

    if (timesChanged)
        state.updateRatioAndTimeConstants();

    if (! tessivar::approximatelyEqual (settings.scCutoffHz, state.scCutoffHz))
    {
        state.scCutoffHz = settings.scCutoffHz;
        // Until updateSidechainFilter runs, filterBypassed still describes the previous cutoff.
        state.filterDirty = true;
    }

    state.clipEnabled = settings.clipOn;
    state.clipDriveGain = juce::Decibels::decibelsToGain (settings.clipDriveDb);
    state.limitOn = settings.limitOn;
}
} // namespace tessivar::dsp
