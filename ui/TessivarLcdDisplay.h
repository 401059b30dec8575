#pragma once

#include <JuceHeader.h>

// A small segment-LCD readout behind glass: a fixed number of character cells, each with
// a faint unlit "8" behind it. The text is cut or padded to exactly that many cells.
class TessivarLcdDisplay : public juce::Component
{
public:
    TessivarLcdDisplay();
    ~TessivarLcdDisplay() override;

    void setText (const juce::String& newText);
    void setNumCells (int n);

    // Shows a filter cutoff; the lowest setting (20 Hz) means the filter is off.
    void setFrequency (float hz);

    void paint (juce::Graphics& g) override;

private:
    juce::String text { "READY" };
    int numCells = 11;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivarLcdDisplay)
};
