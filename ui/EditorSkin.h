#pragma once

#include <JuceHeader.h>

// The editor's decoded skin images: the four panel plates and the power switch's film
// strip, and the knob film strip that every editor's look-and-feel draws from. Each
// comes through JUCE's image cache, so a second editor finds them decoded already.
// Without the skin compiled in, every image stays null and is drawn as its fallback.
struct EditorSkin
{
    // The embedded images, decoded; puts the knob strip in the look-and-feel's shared slot.
    static EditorSkin loadEmbedded();

    static constexpr int knobFilmStripFrames = 128;
    static constexpr int powerFilmStripFrames = 2;

    juce::Image powerFilmStrip;
    juce::Image headerPlate;
    juce::Image knobsPlate;
    juce::Image meterPlate;
    juce::Image thdPlate;
};
