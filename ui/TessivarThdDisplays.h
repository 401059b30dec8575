#pragma once

#include <JuceHeader.h>

#include <atomic>

// The two displays of the THD panel. Both follow the clip stage's activity that the
// processor publishes, smoothed on their own 33 ms timer, and turn dim grey while the
// plug-in is powered off. They read two atomics and write nothing back, so they are
// safe to feed from the audio thread.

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

private:
    float lastPaintedValue = -1.0f; // -1 so that the first tick always repaints
    bool lastPaintedActive = true;
    std::atomic<float>* thdSource;
    std::atomic<float>* powerValue;
    bool active = true;
    float displayValue = 0.0f;

    friend struct ThdDisplayTestAccess;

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

private:
    float lastPaintedValue = -1.0f; // -1 so that the first tick always repaints
    bool lastPaintedActive = true;
    std::atomic<float>* thdSource;
    std::atomic<float>* powerValue;
    bool active = true;
    float displayValue = 0.0f;
    int numLeds;

    friend struct ThdDisplayTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivarThdMeter)
};
