/*
 * Finds the normalised position for a value written as a user sees it, by moving the parameter and
 * reading back its text. If the texts at both ends are plain numbers, the value is range-checked
 * and found by bisection; otherwise the range is scanned for distinct texts and the value is
 * matched against them. Each probe restores the parameter, so parsing leaves the instance as it
 * was and the results are set in a separate pass.
 */
#include "ParameterValues.h"

namespace
{
juce::String parameterNames (const UnityEffectInstance& instance)
{
    juce::StringArray names;

    for (int i = 0; i < instance.numParameters(); ++i)
        names.add (instance.parameter (i).name);

    return names.joinIntoString (", ");
}

// Distinct texts over the normalised range, each with the middle of the span showing it.
std::vector<std::pair<juce::String, float>> choicesOf (UnityEffectInstance& instance, int index)
{
    std::vector<std::pair<juce::String, float>> choices;
    constexpr int steps = 400;
    int runStart = 0;
    juce::String current = parameterTextAt (instance, index, 0.0f);

    // Runs one step past the end so that the last span is closed by the same code as the others;
    // the extra pass asks for no text.
    for (int i = 1; i <= steps + 1; ++i)
    {
        const auto text = i <= steps ? parameterTextAt (instance, index, (float) i / (float) steps) : juce::String();

        if (i > steps || text != current)
        {
            // The span covers steps runStart to i - 1. If "Off" shows at steps 0 to 199 and "On"
            // at 200 to 400, their middles are 0.5 * 199 / 400 = 0.24875 and 0.5 * 600 / 400 =
            // 0.75.
            choices.emplace_back (current, 0.5f * (float) (runStart + i - 1) / (float) steps);
            current = text;
            runStart = i;
        }
    }

    return choices;
}
} // namespace

bool isPlainNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    // Moves the shared cursor past a run of digits and returns its length, which lets callers tell
    // an empty run from a present one.
    const auto digits = [&p]
    {
        int n = 0;

        for (; p.isDigit(); ++p)
            ++n;

        return n;
    };

    if (*p == '+' || *p == '-')
        ++p;

    auto mantissaDigits = digits();

    if (*p == '.')
    {
        ++p;
        mantissaDigits += digits();
    }

    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" do not.
    if (mantissaDigits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '+' || *p == '-')
            ++p;

        if (digits() == 0)
            return false;
    }

    return p.isEmpty();
}

juce::String parameterTextAt (UnityEffectInstance& instance, int index, float normalised)
{
    // The text can be had just for the current value, so the parameter is really moved and then
    // put back. The instance therefore cannot be const here.
    const auto previous = instance.getParameter (index);
    instance.setParameter (index, normalised);
    auto text = instance.getParameterText (index);
    instance.setParameter (index, previous);
    return text;
}

bool parseParameterSetting (UnityEffectInstance& instance, const juce::String& assignment,
                            ParameterSetting& result, juce::String& error)
{
    if (! assignment.containsChar ('='))
    {
        error = "expected NAME=VALUE after --set, got '" + assignment + "'";
        return false;
    }

    const auto name = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    // Splitting at the first equals sign leaves later ones in the value.
    auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
    const int index = instance.findParameter (name);

    if (index < 0)
    {
        error = "unknown parameter '" + name + "'; parameters: " + parameterNames (instance);
        return false;
    }

    const auto& definition = instance.parameter (index);
    const juce::String paramName (definition.name);
    const juce::String unit (definition.unit);
    const auto lowText = parameterTextAt (instance, index, 0.0f);
    const auto highText = parameterTextAt (instance, index, 1.0f);

    // The end texts decide the kind of parameter: a ratio such as "8:1" is no plain number and
    // leads to the choice search below.
    if (isPlainNumber (lowText.trim()) && isPlainNumber (highText.trim()))
    {
        // Allows "12 dB" as well as "12" when the unit is "dB".
        if (unit.isNotEmpty() && valueText.endsWithIgnoreCase (unit))
            valueText = valueText.dropLastCharacters (unit.length()).trim();

        if (! isPlainNumber (valueText))
        {
            error = "value '" + valueText + "' for " + paramName + " is not a number (--set " + assignment + ")";
            return false;
        }

        const auto target = valueText.getFloatValue();
        const auto low = lowText.getFloatValue();
        const auto high = highText.getFloatValue();

        if (target < low || target > high)
        {
            error = "value " + valueText + " is outside " + paramName + "'s range " + lowText + " to " + highText
                    + (unit.isNotEmpty() ? " " + unit : juce::String());
            return false;
        }

        // The shown value grows with the normalised one: bisect for the nearest step.
        float lo = 0.0f, hi = 1.0f;

        // Except at the ends of the range, lo shows a value below the target and hi one at or
        // above it. Forty halvings narrow the gap to about the resolution of a float.
        for (int i = 0; i < 40; ++i)
        {
            const auto mid = 0.5f * (lo + hi);

            if (parameterTextAt (instance, index, mid).getFloatValue() < target)
                lo = mid;
            else
                hi = mid;
        }

        const auto loValue = parameterTextAt (instance, index, lo).getFloatValue();
        const auto hiValue = parameterTextAt (instance, index, hi).getFloatValue();
        result.index = index;
        // For a parameter shown in whole numbers and a target of 4.3, lo ends up showing 4 and hi
        // 5; 0.3 is less than 0.7, so lo is taken. A tie goes to hi.
        result.normalised = std::abs (loValue - target) < std::abs (hiValue - target) ? lo : hi;
        return true;
    }

    const auto choices = choicesOf (instance, index);
    juce::StringArray texts;

    for (const auto& [text, position] : choices)
    {
        if (text.equalsIgnoreCase (valueText))
        {
            result.index = index;
            // The end choices use exactly 0 or 1; one in between uses the middle of its span, away
            // from the edges where the text changes.
            result.normalised = text == lowText ? 0.0f : (text == highText ? 1.0f : position);
            return true;
        }

        texts.add (text);
    }

    error = "unknown value '" + valueText + "' for " + paramName + "; choices: " + texts.joinIntoString (", ");
    return false;
}

bool applyParameterSettings (UnityEffectInstance& instance, const juce::StringArray& assignments, juce::String& error)
{
    std::vector<ParameterSetting> parsed;

    for (const auto& assignment : assignments)
    {
        ParameterSetting setting;

        if (! parseParameterSetting (instance, assignment, setting, error))
            return false;

        parsed.push_back (setting);
    }

    // Applied in command-line order, so the last of several settings for one parameter holds.
    for (const auto& setting : parsed)
        instance.setParameter (setting.index, setting.normalised);

    return true;
}
