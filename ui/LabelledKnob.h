#pragma once

#include <JuceHeader.h>

#include <memory>

// One of the editor's rotary knobs: the slider drawn from the knob film strip, its
// caption, and the attachment that binds the slider to a parameter. The attachment is
// declared last so that it is destroyed first and detaches while the slider still exists.
struct LabelledKnob
{
    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    juce::Label label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
