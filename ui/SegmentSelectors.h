#pragma once

#include <JuceHeader.h>

#include <array>
#include <functional>

// One segment's extent along a selector's long side, as fractions of that side.
struct SegmentExtent
{
    float start = 0.0f;
    float end = 0.0f;
};

// The six ratio segments "2:1" .. "20:1", "ALL", side by side unless set vertical.
// A press on a segment selects it and reports its index; a press in a gap does nothing.
class RatioSelector : public juce::Component
{
public:
    static constexpr int numSegments = 6;

    RatioSelector();
    ~RatioSelector() override;

    void setVertical (bool shouldBeVertical);
    void setSegments (const std::array<SegmentExtent, numSegments>& newSegments);
    void setSelectedIndex (int newIndex);

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    std::function<void (int)> onChange;

private:
    int selectedIndex = 0;
    bool vertical = false;
    bool useCustomSegments = false;
    std::array<SegmentExtent, numSegments> segments {};
    juce::StringArray labels { "2:1", "4:1", "8:1", "12:1", "20:1", "ALL" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RatioSelector)
};

// The needle meter's IN / GR / OUT chooser, stacked top to bottom unless set side by side.
// Always split evenly.
class MeterModeSelector : public juce::Component
{
public:
    static constexpr int numSegments = 3;

    MeterModeSelector();
    ~MeterModeSelector() override;

    void setVertical (bool shouldBeVertical);
    void setSelectedIndex (int newIndex);

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    std::function<void (int)> onChange;

private:
    int selectedIndex = 0;
    bool vertical = true;
    bool useCustomSegments = false;
    std::array<SegmentExtent, numSegments> segments {};
    juce::StringArray labels { "IN", "GR", "OUT" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterModeSelector)
};
