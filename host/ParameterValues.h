#pragma once

#include "UnityEffectInstance.h"

// Turns "NAME=VALUE" (VALUE in the parameter's own unit, or one of its choice texts)
// into a parameter index and a normalised value. The Unity interface shows only
// normalised values and their texts, so the mapping is found by asking the instance.
struct ParameterSetting
{
    int index = -1;
    float normalised = 0.0f;
};

bool parseParameterSetting (UnityEffectInstance& instance, const juce::String& assignment,
                            ParameterSetting& result, juce::String& error);

// A decimal number and nothing else: one optional sign, digits with at most one point,
// an optional exponent. "1.2.3", "+-5" and "12x" are not.
bool isPlainNumber (const juce::String& text);

// The parameter's shown text at a normalised value, leaving the parameter as it was.
juce::String parameterTextAt (UnityEffectInstance& instance, int index, float normalised);

// Parses every assignment first, then applies them all; nothing is set if one is bad.
bool applyParameterSettings (UnityEffectInstance& instance, const juce::StringArray& assignments, juce::String& error);
