#pragma once

#include <JuceHeader.h>

class TessivarAudioProcessor;

class TessivarAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TessivarAudioProcessorEditor (TessivarAudioProcessor& processor);
    ~TessivarAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    TessivarAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivarAudioProcessorEditor)
};
