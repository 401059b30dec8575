// The processor's eleven parameters, built from the parameter table.

#include "TessivarAudioProcessor.h"

#include "dsp/ParameterTable.h"

#include <cmath>

namespace
{
// JUCE's switch keeps whatever normalised value a host sends and reads it back as sent
// (1.5, -inf...), though it only ever acts as on or off. Reading back what it acts as
// keeps the host's view, the saved value and the engine's raw value the same 0 or 1.
class SwitchParameter final : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

private:
    float getValue() const override { return get() ? 1.0f : 0.0f; }
};

// JUCE's range snapping, with one addition: a NaN (which a host can send and which no
// clamp catches) snaps to the parameter's default. Kept as a value it would reach the
// editor's knob, and JUCE's slider, never finding NaN equal to itself, re-posts its
// value change for ever and floods the message queue.
juce::NormalisableRange<float> rangeWithDefaultForNaN (float start, float end, float interval, float skew,
                                                       float defaultValue)
{
    const juce::NormalisableRange<float> plain (start, end, interval, skew, false);

    juce::NormalisableRange<float> range (
        start, end,
        [plain] (float, float, float proportion) { return plain.convertFrom0to1 (proportion); },
        [plain] (float, float, float value) { return plain.convertTo0to1 (value); },
        [plain, defaultValue] (float, float, float value)
        { return plain.snapToLegalValue (std::isnan (value) ? defaultValue : value); });

    range.interval = interval;
    range.skew = skew;
    return range;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TessivarAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    for (const auto& p : tessivar::parameterTable)
    {
        switch (p.kind)
        {
            case tessivar::ParameterKind::continuous:
                params.push_back (std::make_unique<juce::AudioParameterFloat> (
                    p.id, p.name, rangeWithDefaultForNaN (p.start, p.end, p.interval, p.skew, p.defaultValue),
                    p.defaultValue, juce::AudioParameterFloatAttributes().withLabel (p.unit)));
                break;

            case tessivar::ParameterKind::choice:
                params.push_back (std::make_unique<juce::AudioParameterChoice> (
                    p.id, p.name, juce::StringArray (p.choices, p.numChoices), (int) p.defaultValue));
                break;

            case tessivar::ParameterKind::toggle:
                params.push_back (std::make_unique<SwitchParameter> (p.id, p.name, p.defaultValue > 0.5f));
                break;
        }
    }

    return { std::make_move_iterator (params.begin()), std::make_move_iterator (params.end()) };
}
