#pragma once

// Shared by the editor's tests: reach into the editor's members and build a processor
// with its editor; rendering and mouse presses come from UiTestSupport.h.

#include <JuceHeader.h>

#include "TessivarAudioProcessor.h"
#include "TessivarAudioProcessorEditor.h"
#include "UiTestSupport.h"

#include <memory>

struct TessivarAudioProcessorEditorTestAccess
{
    using Editor = TessivarAudioProcessorEditor;

    static LabelledKnob& inputKnob (Editor& e) { return e.inputKnob; }
    static LabelledKnob& outputKnob (Editor& e) { return e.outputKnob; }
    static LabelledKnob& attackKnob (Editor& e) { return e.attackKnob; }
    static LabelledKnob& releaseKnob (Editor& e) { return e.releaseKnob; }
    static LabelledKnob& scHpfKnob (Editor& e) { return e.scHpfKnob; }
    static LabelledKnob& driveKnob (Editor& e) { return e.driveKnob; }
    static RatioSelector& ratioSelector (Editor& e) { return e.ratioSelector; }
    static MeterModeSelector& meterModeSelector (Editor& e) { return e.meterModeSelector; }
    static TessivarImageButton& powerButton (Editor& e) { return e.powerButton; }
    static TessivarPowerLed& powerLed (Editor& e) { return e.powerLed; }
    static TessivarNeedleVU& needleVU (Editor& e) { return e.needleVU; }
    static TessivarThdScope& thdScope (Editor& e) { return e.thdScope; }
    static TessivarThdMeter& thdMeter (Editor& e) { return e.thdMeter; }
    static TessivarRubberButton& clipButton (Editor& e) { return e.clipButton; }
    static TessivarRubberButton& limitButton (Editor& e) { return e.limitButton; }
    static TessivarLcdDisplay& hpfDisplay (Editor& e) { return e.hpfDisplay; }
    static TessivarLcdDisplay& valueDisplay (Editor& e) { return e.valueDisplay; }
    static BrisquelMonogram& monogram (Editor& e) { return e.monogram; }
    static TessivarAboutOverlay& aboutOverlay (Editor& e) { return e.aboutOverlay; }
    static CachedEditorContent& content (Editor& e) { return e.content; }

    static juce::Image& headerImage (Editor& e) { return e.skin.headerPlate; }
    static juce::Image& knobsPanelImage (Editor& e) { return e.skin.knobsPlate; }
    static juce::Image& meterPanelImage (Editor& e) { return e.skin.meterPlate; }
    static juce::Image& thdPanelImage (Editor& e) { return e.skin.thdPlate; }
    static juce::Image& backgroundCache (Editor& e) { return e.backgroundCache; }
    static void renderBackgroundCache (Editor& e) { e.renderBackgroundCache(); }

    static juce::Rectangle<float> headerArea (const Editor& e) { return e.headerArea; }
    static juce::Rectangle<float> knobsPanelArea (const Editor& e) { return e.knobsPanelArea; }
    static juce::Rectangle<float> meterPanelArea (const Editor& e) { return e.meterPanelArea; }
    static juce::Rectangle<float> thdPanelArea (const Editor& e) { return e.thdPanelArea; }
};

namespace editortest
{
using Access = TessivarAudioProcessorEditorTestAccess;

// A processor and its editor; the editor goes first, as the plug-in client deletes it.
struct EditorRig
{
    std::unique_ptr<TessivarAudioProcessor> processor = std::make_unique<TessivarAudioProcessor>();
    std::unique_ptr<TessivarAudioProcessorEditor> editor;

    void build() { editor = std::make_unique<TessivarAudioProcessorEditor> (*processor); }

    ~EditorRig() { editor.reset(); }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor->parameters.getParameter (id); }

    // Sets a parameter the way the host does: normalised, with notification.
    void hostSets (const char* id, float rawValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (rawValue));
    }

    float raw (const char* id) { return processor->parameters.getRawParameterValue (id)->load(); }
};

using uitest::pressAt;
using uitest::render;
using uitest::samePixels;
} // namespace editortest
