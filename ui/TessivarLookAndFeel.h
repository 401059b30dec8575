#pragma once

#include <JuceHeader.h>

#include <vector>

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

    // JUCE's layout, unchanged; a rotary slider asks for it whenever it is resized, which
    // is when the knob strip reduced to that slider's knob size is made (never while painting).
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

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
    // The speckle depends only on where and how large a knob is drawn, never on its
    // value, so each knob's dots are painted once into a layer that later repaints
    // composite in one pass instead of one clipped fill per dot.
    struct SpeckleLayer
    {
        int x = 0, y = 0;
        float cx = 0.0f, cy = 0.0f, r = 0.0f;
        juce::Point<int> origin;
        juce::Image image;
    };

    const SpeckleLayer& getSpeckleLayer (int x, int y, float cx, float cy, float r);

    std::vector<SpeckleLayer> speckleLayers;

    // The reduced strips this look-and-feel's knobs are drawn from; held here so that the
    // shared store keeps them while a knob of that size may paint.
    std::vector<juce::Image> knobStripsInUse;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivarLookAndFeel)
};
