#pragma once

#include <JuceHeader.h>

#include <atomic>

// The two displays of the THD panel. Both follow the clip stage's activity that the
// processor publishes, smoothed on their own 33 ms timer, and turn dim grey while the
// plug-in is powered off. They read two atomics and write nothing back, so they are
// safe to feed from the audio thread.

// What both displays show: the clip stage's activity, clamped to 0..1, rising fast and
// falling slowly on each tick of their timer, and whether Power is on. Each tick says
// whether it moved the display enough to be worth a repaint.
class ThdActivity
{
public:
    explicit ThdActivity (float startValue = 0.0f) noexcept : displayValue (startValue) {}

    // One tick: reads the source and the raw "power" value (either may be null) and
    // returns true when a repaint is due.
    bool advance (const std::atomic<float>* thdSource, const std::atomic<float>* powerValue) noexcept;

    float getValue() const noexcept { return displayValue; }
    bool isActive() const noexcept { return active; }

private:
    float lastPaintedValue = -1.0f; // -1 so that the first tick always repaints
    bool lastPaintedActive = true;
    bool active = true;
    float displayValue;
};

// A round scope: two cycles of a sine through a tanh whose drive grows with the
// activity, so the trace squares off as the clipper works harder.
class TessivarThdScope : public juce::Component,
                         public juce::Timer
{
public:
    // Both pointers must outlive the scope (the processor and its parameter state do).
    TessivarThdScope (std::atomic<float>* thdSource, std::atomic<float>* powerValue);
    ~TessivarThdScope() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The scope as it paints at a size, showing an activity, lit or dimmed.
    static void paintState (juce::Graphics& g, int width, int height, float displayValue, bool active);

    // The activity the display shows now, 0 to 1.
    float getDisplayValue() const noexcept { return activity.getValue(); }

private:
    std::atomic<float>* thdSource;
    std::atomic<float>* powerValue;
    ThdActivity activity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivarThdScope)
};

// A horizontal LED ladder lit from the left, a bar below it and a percentage readout
// captioned "THD" on the right.
class TessivarThdMeter : public juce::Component,
                         public juce::Timer
{
public:
    // Both pointers must outlive the meter (the processor and its parameter state do).
    TessivarThdMeter (std::atomic<float>* thdSource, std::atomic<float>* powerValue, int numLeds);
    ~TessivarThdMeter() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The meter as it paints at a size, showing an activity, lit or dimmed.
    static void paintState (juce::Graphics& g, int width, int height, float displayValue, bool active, int numLeds);

    // The activity the display shows now, 0 to 1.
    float getDisplayValue() const noexcept { return activity.getValue(); }

private:
    std::atomic<float>* thdSource;
    std::atomic<float>* powerValue;
    ThdActivity activity;
    int numLeds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivarThdMeter)
};
