#pragma once

// Shared by the editor's tests: find the editor's controls and build a processor with
// its editor; rendering and mouse presses come from UiTestSupport.h.

#include <JuceHeader.h>

#include "TessivarAudioProcessor.h"
#include "TessivarAudioProcessorEditor.h"
#include "UiTestSupport.h"

#include <memory>

namespace editortest
{
// A knob as the user meets it: the slider and, just after it, its caption.
struct KnobParts
{
    juce::Slider& slider;
    juce::Label& label;
};

// The editor's controls, found through its component tree as the framework finds them:
// one content component, holding every control in painting order. A knob is told by
// its caption, a key by its name, the two readouts by their order (the filter's first).
struct Parts
{
    using Editor = TessivarAudioProcessorEditor;

    static CachedEditorContent& content (Editor& e)
    {
        auto* c = dynamic_cast<CachedEditorContent*> (e.getChildComponent (0));
        jassert (c != nullptr);
        return *c;
    }

    // The nth child of this type, back to front; null if there is none.
    template <typename Type>
    static Type* findChild (Editor& e, int nth = 0)
    {
        for (auto* child : content (e).getChildren())
            if (auto* found = dynamic_cast<Type*> (child))
                if (nth-- == 0)
                    return found;

        return nullptr;
    }

    template <typename Type>
    static Type& child (Editor& e, int nth = 0)
    {
        auto* found = findChild<Type> (e, nth);
        jassert (found != nullptr);
        return *found;
    }

    static KnobParts knob (Editor& e, const juce::String& caption)
    {
        const auto& children = content (e).getChildren();

        for (int i = 1; i < children.size(); ++i)
            if (auto* label = dynamic_cast<juce::Label*> (children[i]); label != nullptr && label->getText() == caption)
                if (auto* slider = dynamic_cast<juce::Slider*> (children[i - 1]))
                    return { *slider, *label };

        jassertfalse;
        return { child<juce::Slider> (e), child<juce::Label> (e) };
    }

    template <typename ButtonType>
    static ButtonType& button (Editor& e, const juce::String& name)
    {
        for (auto* c : content (e).getChildren())
            if (auto* b = dynamic_cast<ButtonType*> (c); b != nullptr && b->getName() == name)
                return *b;

        jassertfalse;
        return child<ButtonType> (e);
    }

    static KnobParts inputKnob (Editor& e) { return knob (e, "INPUT"); }
    static KnobParts outputKnob (Editor& e) { return knob (e, "OUTPUT"); }
    static KnobParts attackKnob (Editor& e) { return knob (e, "ATTACK"); }
    static KnobParts releaseKnob (Editor& e) { return knob (e, "RELEASE"); }
    static KnobParts scHpfKnob (Editor& e) { return knob (e, "SC HPF"); }
    static KnobParts driveKnob (Editor& e) { return knob (e, "DRIVE"); }
    static RatioSelector& ratioSelector (Editor& e) { return child<RatioSelector> (e); }
    static MeterModeSelector& meterModeSelector (Editor& e) { return child<MeterModeSelector> (e); }
    static TessivarImageButton& powerButton (Editor& e) { return button<TessivarImageButton> (e, "Power"); }
    static TessivarPowerLed& powerLed (Editor& e) { return child<TessivarPowerLed> (e); }
    static TessivarNeedleVU& needleVU (Editor& e) { return child<TessivarNeedleVU> (e); }
    static TessivarThdScope& thdScope (Editor& e) { return child<TessivarThdScope> (e); }
    static TessivarThdMeter& thdMeter (Editor& e) { return child<TessivarThdMeter> (e); }
    static TessivarRubberButton& clipButton (Editor& e) { return button<TessivarRubberButton> (e, "Clip"); }
    static TessivarRubberButton& limitButton (Editor& e) { return button<TessivarRubberButton> (e, "Limit"); }
    static TessivarLcdDisplay& hpfDisplay (Editor& e) { return child<TessivarLcdDisplay> (e, 0); }
    static TessivarLcdDisplay& valueDisplay (Editor& e) { return child<TessivarLcdDisplay> (e, 1); }
    static BrisquelMonogram& monogram (Editor& e) { return child<BrisquelMonogram> (e); }
    // Only while the About panel is shown.
    static TessivarAboutOverlay* aboutOverlay (Editor& e) { return findChild<TessivarAboutOverlay> (e); }
};

// A processor and its editor; the editor goes first, as the plug-in client deletes it.
struct EditorRig
{
    std::unique_ptr<TessivarAudioProcessor> processor = std::make_unique<TessivarAudioProcessor>();
    std::unique_ptr<TessivarAudioProcessorEditor> editor;

    // A second call creates the new editor before the old one is destroyed, so both briefly share
    // the processor, and references taken from the old editor then dangle.
    void build() { editor = std::make_unique<TessivarAudioProcessorEditor> (*processor); }

    // Member order alone would already destroy the editor first; the explicit reset keeps that
    // true if the members are reordered.
    ~EditorRig() { editor.reset(); }

    // The id must name an existing parameter, because the lookup result is dereferenced unchecked.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor->parameters.getParameter (id); }

    // Sets a parameter the way the host does: normalised, with notification.
    void hostSets (const char* id, float rawValue)
    {
        // Tests pass values in the parameter's own units, such as 5.0f for the ratio, while the
        // host call expects 0 to 1.
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (rawValue));
    }

    // Reads the current value back in the same units that hostSets takes, not normalised.
    float raw (const char* id) { return processor->parameters.getRawParameterValue (id)->load(); }
};

using uitest::pressAt;
using uitest::render;
using uitest::samePixels;
} // namespace editortest
