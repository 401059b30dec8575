#pragma once

#include <JuceHeader.h>

#include "CachedEditorContent.h"
#include "EditorBackground.h"
#include "EditorSkin.h"
#include "FlipCancellingImage.h"

#include <cstddef>
#include <memory>

#include "TessivarComponents.h"
#include "TessivarLookAndFeel.h"

class TessivarAudioProcessor;

// The plug-in's fixed-size skinned editor. It owns every control and display, binds
// them to the processor's parameters and paints only a cached background; the
// children draw themselves over it, all inside one content component that keeps the
// picture between frames.
class TessivarAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TessivarAudioProcessorEditor (TessivarAudioProcessor& processor);
    ~TessivarAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // What the editor draws from: its panels as laid out for its size, the skin, and the
    // background rendered from the two.
    const EditorPanelAreas& getPanels() const noexcept { return panels; }
    const EditorSkin& getSkin() const noexcept { return skin; }
    const juce::Image& getBackground() const noexcept { return backgroundCache; }

    // Writes the editor's picture into a Unity texture of its own size (see
    // CachedEditorContent::writeHostTexture); false, with nothing written, where it
    // cannot and the texture is to be painted the usual way.
    bool writeHostTexture (juce::uint8* pixels, int width, int height, bool wholeFrame);

private:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void setupKnob (LabelledKnob& knob, std::size_t parameterIndex, const juce::String& caption);
    void renderBackgroundCache();

    // Declaration order matters: the look-and-feel outlives every child, and every
    // attachment is destroyed before the control it binds.
    TessivarAudioProcessor& audioProcessor;
    TessivarLookAndFeel customLookAndFeel;
    EditorSkin skin = EditorSkin::loadEmbedded(); // decoded once for every editor
    // The editor's one child: every control and display is parented here, and it paints
    // the background through the editor's paint. It caches the picture between frames.
    CachedEditorContent content;

    LabelledKnob inputKnob;
    LabelledKnob outputKnob;
    LabelledKnob attackKnob;
    LabelledKnob releaseKnob;
    LabelledKnob scHpfKnob;

    RatioSelector ratioSelector;
    // Follows "ratio" from the host and restored states; the selector's own clicks
    // write the parameter directly.
    std::unique_ptr<juce::ParameterAttachment> ratioAttachment;
    MeterModeSelector meterModeSelector;

    TessivarImageButton powerButton { "Power" };
    std::unique_ptr<ButtonAttachment> powerAttachment;
    TessivarPowerLed powerLed;

    TessivarNeedleVU needleVU;
    TessivarThdScope thdScope;
    TessivarThdMeter thdMeter;

    LabelledKnob driveKnob;
    TessivarRubberButton clipButton { "Clip" };
    TessivarRubberButton limitButton { "Limit" };
    std::unique_ptr<ButtonAttachment> clipAttachment;
    std::unique_ptr<ButtonAttachment> limitAttachment;

    TessivarLcdDisplay hpfDisplay;
    TessivarLcdDisplay valueDisplay;

    BrisquelMonogram monogram;
    TessivarAboutOverlay aboutOverlay; // a child only while the About panel is shown

    juce::Image backgroundCache;
    FlipCancellingImage backgroundForHost;

    EditorPanelAreas panels; // written by resized, read by the background

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivarAudioProcessorEditor)
};
