#include "TessivarAudioProcessorEditor.h"

#include "TessivarAudioProcessor.h"

TessivarAudioProcessorEditor::TessivarAudioProcessorEditor (TessivarAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    setResizable (false, false);
    setSize (1100, 630);
}

TessivarAudioProcessorEditor::~TessivarAudioProcessorEditor() = default;

void TessivarAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1d21));
}

void TessivarAudioProcessorEditor::resized() {}
