#pragma once

#include <JuceHeader.h>

// The skin's palette. Every component paints with these, so the whole editor shifts
// together if one is retuned. ARGB, alpha in the top byte.
namespace SkinColours
{
inline const juce::Colour gold             { 0xFFE8C02Au };
inline const juce::Colour panelDark        { 0xFF202327u };
inline const juce::Colour panelLight       { 0xFF474B52u };
inline const juce::Colour textDim          { 0xFF8A8F96u };
inline const juce::Colour red              { 0xFFE0392Cu };
inline const juce::Colour surface          { 0xFF2F333Au };
inline const juce::Colour white            { 0xFFFFFFFFu };
inline const juce::Colour black            { 0xFF000000u };
inline const juce::Colour lcdInk           { 0xFF2B2F22u };
inline const juce::Colour amber            { 0xFFFFB020u };
inline const juce::Colour textLight        { 0xFFE6E8EAu };
inline const juce::Colour deepShade        { 0xFF0A0A0Bu };
inline const juce::Colour ledGreen         { 0xFF3ECF5Au };
inline const juce::Colour engraveHighlight { 0xFFD9DBDCu };
} // namespace SkinColours
