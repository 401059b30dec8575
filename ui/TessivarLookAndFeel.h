#pragma once

#include <JuceHeader.h>

#include "SkinColours.h"

// The editor's look-and-feel: film-strip knobs, engraved upper-case labels, and the
// skin's shared static drawing routines (usable without an instance).
class TessivarLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TessivarLookAndFeel();
    ~TessivarLookAndFeel() override = default;

    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    juce::Font getLabelFont (juce::Label& label) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // Shared by every editor; the editor fills them when it is built.
    static juce::Image knobFilmStrip;
    static int knobFilmStripFrames;

    // Cyan through green, yellow and orange to red for t in 0..1 (clamped).
    static juce::Colour meterColourRamp (float t);

    static void drawLed (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour, bool lit);
    static void drawEngravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                  juce::Font font, juce::Justification justification);
    static void drawKnobCap (juce::Graphics& g, juce::Point<float> centre, float radius);
    static void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize);
    static void drawGrainBackground (juce::Graphics& g, juce::Rectangle<float> bounds);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivarLookAndFeel)
};
