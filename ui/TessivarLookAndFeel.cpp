#include "TessivarLookAndFeel.h"

juce::Image TessivarLookAndFeel::knobFilmStrip;
int TessivarLookAndFeel::knobFilmStripFrames = 0;

TessivarLookAndFeel::TessivarLookAndFeel() {}

void TessivarLookAndFeel::drawLabel (juce::Graphics&, juce::Label&) {}

juce::Font TessivarLookAndFeel::getLabelFont (juce::Label&) { return juce::Font (11.0f, juce::Font::bold); }

void TessivarLookAndFeel::drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) {}

juce::Colour TessivarLookAndFeel::meterColourRamp (float) { return SkinColours::ledGreen; }

void TessivarLookAndFeel::drawLed (juce::Graphics&, juce::Rectangle<float>, juce::Colour, bool) {}

void TessivarLookAndFeel::drawEngravedText (juce::Graphics&, const juce::String&, juce::Rectangle<float>,
                                            juce::Font, juce::Justification) {}

void TessivarLookAndFeel::drawKnobCap (juce::Graphics&, juce::Point<float>, float) {}

void TessivarLookAndFeel::drawPanel (juce::Graphics&, juce::Rectangle<float>, float) {}

void TessivarLookAndFeel::drawGrainBackground (juce::Graphics&, juce::Rectangle<float>) {}
