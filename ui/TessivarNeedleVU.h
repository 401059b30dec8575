#pragma once

#include <JuceHeader.h>

#include "FlipCancellingImage.h"

class TessivarAudioProcessor;

// The moving-needle meter: IN, GR or OUT on a spring-damped needle over a cached
// dial face, with the three levels as numbers in a strip underneath. Follows Power
// by sinking to rest and dimming rather than hiding. Each tick asks for a repaint of
// only the needle's old and new places and of the numbers that changed, so that a
// parent that keeps its picture redraws the face from the kept image just there.
class TessivarNeedleVU : public juce::Component,
                         public juce::Timer
{
public:
    explicit TessivarNeedleVU (TessivarAudioProcessor& processorToRead);
    ~TessivarNeedleVU() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void timerCallback() override;

    // 0 IN, 1 GR, 2 OUT. Puts the needle at rest on the new scale; the face is
    // redrawn at the next paint and the next tick repaints.
    void setMode (int newMode);

    // Needle angle in degrees from vertical (clockwise positive) for a value on the
    // current mode's scale, clamped to the scale's ends.
    float dbToAngleDegrees (float value) const;

    // The image turned on the pivot: the embedded monogram unless another is set; a null
    // image draws none. Reduced at once for the present size, as a resize does.
    void setHubImage (const juce::Image& newHubImage);

    // Where the needle is: the mode it shows, its value on that scale and its speed in
    // scale units per second (0 once it rests).
    int getMode() const noexcept { return mode; }
    float getNeedleDb() const noexcept { return needleDb; }
    float getNeedleVelocity() const noexcept { return needleVelocity; }

    // The dial area above the readout strip, as the last resize left it.
    juce::Rectangle<int> getFaceBounds() const noexcept { return faceBounds; }

    // The cached dial face (null until a paint draws it), the power state it was drawn
    // for, and whether the next paint must draw it again.
    const juce::Image& getFaceImage() const noexcept { return faceImage; }
    bool isFacePowered() const noexcept { return facePowered; }
    bool isFaceDirty() const noexcept { return faceDirty; }

private:
    void renderFace (bool powered);
    void reduceHubForSize();
    void repaintWhatChanged (bool on);
    juce::Rectangle<int> readoutStrip() const;

    // Each dB table rises strictly; the angle beside each point is where the needle
    // points at that value. The face's marks come from the same tables.
    static constexpr float inOutScaleDb[8]      { -24.0f, -12.0f, -6.0f, -3.0f, 0.0f, 1.0f, 2.0f, 3.0f };
    static constexpr float inOutScaleDegrees[8] { -50.0f, -34.0f, -21.0f, -13.0f, 0.0f, 15.0f, 30.0f, 46.0f };
    static constexpr float grScaleDb[7]         { 0.0f, 4.0f, 8.0f, 12.0f, 16.0f, 20.0f, 24.0f };
    static constexpr float grScaleDegrees[7]    { -50.0f, -30.0f, -14.0f, 0.0f, 16.0f, 32.0f, 46.0f };

    TessivarAudioProcessor& processor;
    int mode = 0;
    float needleDb = -24.0f;
    float needleVelocity = 0.0f;
    juce::Image hubImage;
    juce::Image hubAtSize; // hubImage reduced to its size on the cap, made by resized
    juce::Rectangle<int> faceBounds;
    juce::Image faceImage;
    FlipCancellingImage faceForHost;
    bool faceDirty = true;
    bool facePowered = true;

    // What the ticks last asked to be drawn: the needle's area and value, and the strip's
    // numbers.
    juce::Rectangle<int> invalidatedNeedle;
    float invalidatedNeedleDb = 0.0f;
    juce::String requestedReadout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivarNeedleVU)
};
