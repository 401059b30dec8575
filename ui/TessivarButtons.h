#pragma once

#include <JuceHeader.h>

// A toggle button drawn entirely from a vertical film strip: the first frame while off,
// the last while on, scaled into the largest centred square.
class TessivarImageButton : public juce::Button
{
public:
    explicit TessivarImageButton (const juce::String& buttonName);
    ~TessivarImageButton() override;

    // frames is the number of equal-height frames stacked in the strip.
    void setFilmStrip (juce::Image strip, int frames);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void resized() override;

private:
    int frameSide() const;
    void prepareStripAtSize();

    juce::Image filmStrip;
    juce::Image stripAtSize; // filmStrip with its frames reduced to the drawn square
    int numFrames = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivarImageButton)
};

// A round green LED that is lit while its source button is toggled on. It does not
// listen to the button; whoever owns both repaints it when the state changes.
class TessivarPowerLed : public juce::Component
{
public:
    TessivarPowerLed();
    ~TessivarPowerLed() override;

    void paint (juce::Graphics& g) override;

    juce::Button* sourceButton = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivarPowerLed)
};

// A toggle key drawn as a speckled rubber pad with its caption in capitals. The speckle
// pattern is seeded from the caption, so each key keeps its own texture on every repaint.
class TessivarRubberButton : public juce::Button
{
public:
    explicit TessivarRubberButton (const juce::String& label);
    ~TessivarRubberButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::String labelText;
    int speckleSeed = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivarRubberButton)
};
