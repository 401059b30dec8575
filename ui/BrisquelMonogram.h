#pragma once

#include <JuceHeader.h>

#include <functional>

// The maker's monogram in the header: the embedded picture fitted and centred in the
// bounds, with a pointing hand. Any press anywhere reports through onClick.
class BrisquelMonogram : public juce::Component
{
public:
    BrisquelMonogram();
    ~BrisquelMonogram() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onClick;

private:
    juce::Image image;
    juce::Image imageAtSize; // image reduced to the size it is drawn at, made by resized

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrisquelMonogram)
};
