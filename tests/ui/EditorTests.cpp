/*
 * Drives the plug-in editor through its own controls and checks what the processor, the host and
 * the drawn pixels show afterwards. What a control displays is mostly judged by drawing: the
 * helpers put a fresh control into a known state, render it at the same size and compare the two
 * pictures. Cases fetch controls through Parts, then act by a mouse press, a slider or button
 * change, or a parameter change from the host's side. Parameters set before the rig builds its
 * editor test the starting state; those set afterwards test that the editor follows. The About
 * panel cases share a fixture that builds and shows the editor first.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "ui/EditorTestSupport.h"

#include "ParamIDs.h"
#include "SkinColours.h"

#include <array>
#include <functional>
#include <vector>

using namespace editortest;

namespace
{
// The ratio selector's segments as the editor sets them (fractions of its height).
const std::array<SegmentExtent, 6> ratioSegments { { { 0.0f, 0.1284f }, { 0.1746f, 0.303f }, { 0.3479f, 0.4763f },
                                                     { 0.5224f, 0.6509f }, { 0.6983f, 0.8267f }, { 0.8716f, 1.0f } } };

// Which segment a ratio selector lights, told by comparing it with selectors in a known
// state; -1 when it matches none of them.
int shownRatio (RatioSelector& shown)
{
    // Drawn once, before the loop, because the control under test does not change while the
    // references are tried.
    const auto actual = render (shown);

    for (int i = 0; i < 6; ++i)
    {
        // Orientation, segments and size must all equal the editor's own setup. If one of them
        // differs, no index matches and the result is -1, whatever the selector lights.
        RatioSelector reference;
        reference.setVertical (true);
        reference.setSegments (ratioSegments);
        reference.setSelectedIndex (i);
        reference.setSize (shown.getWidth(), shown.getHeight());

        // The first match wins, so the answer is only meaningful because each index draws a
        // different picture.
        if (samePixels (render (reference), actual))
            return i;
    }

    return -1;
}

// Works as shownRatio does, with three segments side by side. The reference gets no segment
// extents, so it relies on those a new selector starts with. Returns 0 to 2, or -1 when nothing
// matches.
int shownMeterMode (MeterModeSelector& shown)
{
    const auto actual = render (shown);

    for (int i = 0; i < 3; ++i)
    {
        MeterModeSelector reference;
        reference.setVertical (false);
        reference.setSelectedIndex (i);
        reference.setSize (shown.getWidth(), shown.getHeight());

        if (samePixels (render (reference), actual))
            return i;
    }

    return -1;
}

// Compares the whole picture, so the text must match in full and not just at its start: a display
// showing "IN 0.0dB" does not pass for "IN 0.0". The cell count has to be the display's own, 6 for
// the filter and 12 for the value readout.
bool lcdShows (TessivarLcdDisplay& shown, int cells, const juce::String& text)
{
    TessivarLcdDisplay reference;
    reference.setNumCells (cells);
    reference.setText (text);
    reference.setSize (shown.getWidth(), shown.getHeight());
    return samePixels (render (reference), render (shown));
}

// A needle meter just switched to the mode, so resting at that scale's start with no
// speed: it looks the same as a fresh one now and after a step of both.
bool needleRestsInMode (TessivarNeedleVU& shown, TessivarAudioProcessor& processor, int mode, bool step = false)
{
    // Built on the same processor as the shown meter, so that when both are stepped they move
    // under the same levels.
    TessivarNeedleVU reference (processor);
    reference.setMode (mode);
    reference.setSize (shown.getWidth(), shown.getHeight());

    if (! samePixels (render (reference), render (shown)))
        return false;

    // One picture shows where the needle is but not how fast it is moving. After one tick of each,
    // a needle with leftover speed lands elsewhere than the reference. This also advances the
    // shown meter, so it is no longer at rest when the call returns.
    if (step)
    {
        reference.timerCallback();
        shown.timerCallback();
        return samePixels (render (reference), render (shown));
    }

    return true;
}

// Compares with an LED whose source button is on. False therefore means "not drawn as lit",
// whatever else it looks like.
bool ledLit (TessivarPowerLed& shown)
{
    // Declared before the LED that refers to it, so it is destroyed after it.
    juce::ToggleButton on;
    on.setToggleState (true, juce::dontSendNotification);
    TessivarPowerLed reference;
    reference.sourceButton = &on;
    reference.setSize (shown.getWidth(), shown.getHeight());
    return samePixels (render (reference), render (shown));
}

// Counts what the host would hear about one parameter.
struct HostListener : juce::AudioProcessorListener
{
    explicit HostListener (int index) : watchedIndex (index) {}

    // Counts notifications, not differences in value: a second message with the same value still
    // adds one. That is how a control writing back what it was just told would be noticed.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (index == watchedIndex)
            ++changes;
    }

    // Must be overridden because the base class declares it pure virtual; changes that concern no
    // single parameter are not counted.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        if (index == watchedIndex)
            ++gestures;
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        if (index == watchedIndex)
            ++gestures;
    }

    int watchedIndex;
    int changes = 0;
    // Begins and ends both add to this, so one complete gesture counts as 2. The tests here only
    // ask that it stays 0.
    int gestures = 0;
};

juce::Point<float> centreOfRatioSegment (RatioSelector& s, int index)
{
    const auto h = (float) s.getHeight();
    const auto& seg = ratioSegments[(size_t) index];
    return { (float) s.getWidth() * 0.5f, (seg.start + seg.end) * 0.5f * h };
}

// GoogleTest makes a new fixture for each test, so each starts with a new processor at its
// defaults. The editor stays null until rig.build() is called, and editor() must not be used
// before that.
struct EditorTest : ::testing::Test
{
    EditorRig rig;
    TessivarAudioProcessorEditor& editor() { return *rig.editor; }
};
} // namespace

TEST_F (EditorTest, DefaultParametersGiveTheStartingDisplay)
{
    rig.build();
    auto& e = editor();

    EXPECT_EQ (shownRatio (Parts::ratioSelector (e)), 1); // "4:1"
    EXPECT_EQ (shownMeterMode (Parts::meterModeSelector (e)), 1); // GR
    EXPECT_TRUE (needleRestsInMode (Parts::needleVU (e), *rig.processor, 1));
    // The opposite check: it shows that the picture comparison can tell the two scales apart, so
    // the line above is not passing by default.
    EXPECT_FALSE (needleRestsInMode (Parts::needleVU (e), *rig.processor, 0));
    EXPECT_FLOAT_EQ (Parts::needleVU (e).dbToAngleDegrees (0.0f), -50.0f); // the GR scale

    EXPECT_TRUE (Parts::powerButton (e).getToggleState());
    EXPECT_TRUE (Parts::clipButton (e).getToggleState());
    EXPECT_TRUE (Parts::limitButton (e).getToggleState());
    // Compares addresses: the LED has to watch this very button, not merely one in the same state.
    EXPECT_EQ (Parts::powerLed (e).sourceButton, &Parts::powerButton (e));
    EXPECT_TRUE (ledLit (Parts::powerLed (e)));

    EXPECT_TRUE (lcdShows (Parts::valueDisplay (e), 12, "IN 0.0dB"));
    EXPECT_FALSE (lcdShows (Parts::valueDisplay (e), 12, "IN 0.0"));
    EXPECT_TRUE (lcdShows (Parts::hpfDisplay (e), 6, "OFF"));
}

TEST_F (EditorTest, IsAFixedSizeEditorWithItsChildrenInPaintingOrder)
{
    // This count is static and outlives any one editor. Zeroing it first proves that building this
    // editor sets it to 128, and not an earlier test in the same process.
    TessivarLookAndFeel::knobFilmStripFrames = 0;
    rig.build();
    auto& e = editor();

    EXPECT_EQ (e.getWidth(), 1100);
    EXPECT_EQ (e.getHeight(), 630);
    EXPECT_FALSE (e.isResizable());
    EXPECT_EQ (TessivarLookAndFeel::knobFilmStripFrames, 128);
   #if JUCE_TARGET_HAS_BINARY_DATA
    // The frames are stacked vertically: 38400 / 128 gives 300, so each frame is 300 pixels
    // square.
    EXPECT_EQ (TessivarLookAndFeel::knobFilmStrip.getWidth(), 300);
    EXPECT_EQ (TessivarLookAndFeel::knobFilmStrip.getHeight(), 38400);
   #endif

    // Each child told by its type, and a knob's caption or a key's name by its text.
    using Check = std::function<bool (juce::Component&)>;
    // The argument is a null pointer passed only for its type. It is never read; decltype turns it
    // into the target of the cast.
    const auto is = [] (auto* typed) { return Check ([] (juce::Component& c) { return dynamic_cast<decltype (typed)> (&c) != nullptr; }); };
    const auto caption = [] (const char* text)
    {
        // Captures the pointer and not a copy of the text, which is fine for the string literals
        // passed here, as they live as long as the program.
        return Check ([text] (juce::Component& c)
                      { auto* l = dynamic_cast<juce::Label*> (&c); return l != nullptr && l->getText() == text; });
    };
    const auto key = [] (const char* name)
    {
        return Check ([name] (juce::Component& c)
                      { return dynamic_cast<TessivarRubberButton*> (&c) != nullptr && c.getName() == name; });
    };
    const auto slider = is ((juce::Slider*) nullptr);
    // The order is a rule that Parts depends on: it takes the child just before a caption as that
    // knob's slider, and tells the two LCDs apart by which comes first. Adding, removing or moving
    // a control in the editor means changing this list too.
    const std::vector<Check> expected {
        slider, caption ("INPUT"), slider, caption ("OUTPUT"), slider, caption ("ATTACK"),
        slider, caption ("RELEASE"), slider, caption ("SC HPF"), slider, caption ("DRIVE"),
        is ((RatioSelector*) nullptr), is ((MeterModeSelector*) nullptr),
        is ((TessivarImageButton*) nullptr), is ((TessivarPowerLed*) nullptr),
        is ((TessivarNeedleVU*) nullptr), is ((TessivarThdScope*) nullptr), is ((TessivarThdMeter*) nullptr),
        key ("Clip"), key ("Limit"),
        is ((TessivarLcdDisplay*) nullptr), is ((TessivarLcdDisplay*) nullptr),
        is ((BrisquelMonogram*) nullptr)
    };

    // One content component over the whole editor holds them all; no corner resizer,
    // and the About panel is not shown.
    ASSERT_EQ (e.getNumChildComponents(), 1);
    auto* content = dynamic_cast<CachedEditorContent*> (e.getChildComponent (0));
    // Stops the test here on null, since the pointer is used in the next lines.
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getBounds(), e.getLocalBounds());
    const std::vector<juce::Component*> children (content->getChildren().begin(), content->getChildren().end());
    // Has to be an ASSERT: the loop below indexes both lists by the number of children and would
    // run past the shorter one.
    ASSERT_EQ (children.size(), expected.size());

    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_TRUE (expected[i] (*children[i])) << "child " << i;

    // The LCDs in their order: the filter's six cells, then the readout's twelve.
    EXPECT_TRUE (lcdShows (Parts::hpfDisplay (e), 6, "OFF"));
    EXPECT_TRUE (lcdShows (Parts::valueDisplay (e), 12, "IN 0.0dB"));

    for (auto* child : children)
    {
        EXPECT_TRUE (child->isVisible());
        // A component without a look and feel of its own takes its parent's, so equal addresses
        // mean that no child has been given a different one.
        EXPECT_EQ (&child->getLookAndFeel(), &e.getLookAndFeel());
    }

    EXPECT_NE (dynamic_cast<TessivarLookAndFeel*> (&e.getLookAndFeel()), nullptr);
}

TEST_F (EditorTest, KnobsAreSetUpAndBoundToTheirParameters)
{
    rig.build();
    auto& e = editor();

    struct Case
    {
        KnobParts knob;
        const char* id;
        const char* caption;
        double start, end;
    };

    // The knobs are references into the live editor, so this table must not outlive it.
    const Case cases[] {
        { Parts::inputKnob (e), ParamIDs::input, "INPUT", -20.0, 50.0 },
        { Parts::outputKnob (e), ParamIDs::output, "OUTPUT", -40.0, 24.0 },
        { Parts::attackKnob (e), ParamIDs::attack, "ATTACK", 0.02, 0.8 },
        { Parts::releaseKnob (e), ParamIDs::release, "RELEASE", 50.0, 1100.0 },
        { Parts::scHpfKnob (e), ParamIDs::scCutoff, "SC HPF", 20.0, 500.0 },
        { Parts::driveKnob (e), ParamIDs::clipDrive, "DRIVE", 0.0, 24.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& s = c.knob.slider;
        EXPECT_EQ (s.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::NoTextBox);

        const auto rotary = s.getRotaryParameters();
        // Measured clockwise from the top, these are about 1.25 pi and 2.75 pi, or 225 and 495
        // degrees. The knob turns 270 degrees, from lower left round to lower right (495 - 360 =
        // 135).
        EXPECT_EQ (rotary.startAngleRadians, 3.9269910f);
        EXPECT_EQ (rotary.endAngleRadians, 8.6393805f);
        EXPECT_TRUE (rotary.stopAtEnd);
        EXPECT_EQ (s.findColour (juce::Slider::rotarySliderFillColourId), SkinColours::amber);

        EXPECT_EQ (c.knob.label.getText(), c.caption);
        EXPECT_EQ (c.knob.label.getJustificationType(), juce::Justification::centred);

        EXPECT_NEAR (s.getMinimum(), c.start, 1e-6);
        EXPECT_NEAR (s.getMaximum(), c.end, 1e-6);
        // Read before the knob is moved, so it shows that binding brought the parameter's value to
        // the slider.
        EXPECT_NEAR (s.getValue(), rig.raw (c.id), 1e-6);

        // The attachment is live: moving the knob writes the parameter.
        s.setValue (c.end, juce::sendNotificationSync);
        // The value is stored by way of the parameter's 0 to 1 float form, so it may come back
        // with a small rounding error; the tolerance is wider than the one above.
        EXPECT_NEAR (rig.raw (c.id), c.end, 1e-4);
    }
}

namespace
{
// The pair holds the raw ratio set by the host and the index of the segment expected to be lit.
struct RatioAtConstruction : ::testing::TestWithParam<std::pair<int, int>> {};
} // namespace

TEST_P (RatioAtConstruction, SelectorStartsOnTheRawRatio)
{
    EditorRig rig;
    // Set before build(), so the selector must read the value while it is constructed; no later
    // change arrives to correct it.
    rig.hostSets (ParamIDs::ratio, (float) GetParam().first);
    rig.build();
    EXPECT_EQ (shownRatio (Parts::ratioSelector (*rig.editor)), GetParam().second);
}

// Takes the first, a middle and the last segment. The default, 1, is left out because a selector
// that ignored the parameter might still show it.
INSTANTIATE_TEST_SUITE_P (EditorTest, RatioAtConstruction,
                          ::testing::Values (std::pair { 0, 0 }, std::pair { 3, 3 }, std::pair { 5, 5 }));

TEST_F (EditorTest, SwitchesStartFromTheirParameters)
{
    // The keys are switched on before they are bound; the binding must win.
    struct Case
    {
        const char* id;
        // A function and not a reference, because each round below builds another editor with
        // other buttons.
        std::function<juce::Button& (TessivarAudioProcessorEditor&)> button;
    };

    const Case cases[] {
        { ParamIDs::power, [] (auto& e) -> juce::Button& { return Parts::powerButton (e); } },
        { ParamIDs::clipOn, [] (auto& e) -> juce::Button& { return Parts::clipButton (e); } },
        { ParamIDs::limit, [] (auto& e) -> juce::Button& { return Parts::limitButton (e); } },
    };

    // Each round turns off one parameter and leaves the others at their default, on. Checking all
    // three buttons every time also catches one bound to another's parameter.
    for (const auto& off : cases)
    {
        SCOPED_TRACE (off.id);
        EditorRig r;
        r.hostSets (off.id, 0.0f);
        r.build();

        // The addresses of the table entries tell whether this is the entry that was switched off.
        for (const auto& c : cases)
            EXPECT_EQ (c.button (*r.editor).getToggleState(), &c == &off ? false : true) << c.id;

        // The LED follows power alone: dark in the power round, lit in the other two. One side is
        // made a std::string so that the text is compared and not the pointers.
        EXPECT_EQ (ledLit (Parts::powerLed (*r.editor)), std::string (off.id) != ParamIDs::power);
    }
}

TEST_F (EditorTest, RatioClickWritesTheParameterOnceWithoutAGesture)
{
    rig.build();
    auto& selector = Parts::ratioSelector (editor());
    auto& ratio = rig.parameter (ParamIDs::ratio);

    HostListener host (ratio.getParameterIndex());
    rig.processor->addListener (&host);

    selector.mouseDown (pressAt (selector, centreOfRatioSegment (selector, 3))); // "12:1"

    // Six choices, 0 to 5, spread evenly over 0 to 1, so index 3 is 3 / 5 = 0.6.
    EXPECT_FLOAT_EQ (ratio.getValue(), 0.6f);
    EXPECT_EQ (rig.raw (ParamIDs::ratio), 3.0f);
    EXPECT_EQ (host.changes, 1);
    EXPECT_EQ (host.gestures, 0);
    EXPECT_EQ (shownRatio (selector), 3);

    // The listener lives on this function's stack and the processor keeps only a pointer to it, so
    // it has to be removed before the function returns.
    rig.processor->removeListener (&host);
}

// After the editor is built the selector follows "ratio" from every source, and
// following writes nothing: the host hears only its own change.
TEST_F (EditorTest, RatioSelectorFollowsHostAndRestoredStateWithoutWritingBack)
{
    rig.build();
    auto& selector = Parts::ratioSelector (editor());
    auto& ratio = rig.parameter (ParamIDs::ratio);

    HostListener host (ratio.getParameterIndex());
    rig.processor->addListener (&host);

    // Each index differs from the one before, starting from the default 1, so the selector has to
    // move in every round.
    for (const int index : { 4, 0, 5, 1 })
    {
        SCOPED_TRACE (index);
        const auto changesBefore = host.changes;
        rig.hostSets (ParamIDs::ratio, (float) index);
        EXPECT_EQ (shownRatio (selector), index);
        // Exactly one more: the host's own change. If the selector wrote the value back while
        // following it, this would be two.
        EXPECT_EQ (host.changes, changesBefore + 1);
        EXPECT_EQ (host.gestures, 0);
        EXPECT_FLOAT_EQ (ratio.getValue(), (float) index / 5.0f);
    }

    // A restored state: the saved block of another processor set to 20:1.
    TessivarAudioProcessor other;
    auto& otherRatio = *other.parameters.getParameter (ParamIDs::ratio);
    otherRatio.setValueNotifyingHost (otherRatio.convertTo0to1 (4.0f));
    juce::MemoryBlock saved;
    other.getStateInformation (saved);

    // Replaces the state under an editor that is already open. The number of changes is not
    // checked from here on, only that no gesture is reported.
    rig.processor->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (rig.raw (ParamIDs::ratio), 4.0f);
    EXPECT_EQ (shownRatio (selector), 4);
    EXPECT_EQ (host.gestures, 0);

    rig.processor->removeListener (&host);
}

TEST_F (EditorTest, MeterModeClickRestsTheNeedleOnTheNewScale)
{
    rig.build();
    auto& e = editor();
    auto& selector = Parts::meterModeSelector (e);
    const auto segmentCentre = [&selector] (int i)
    {
        // The three segments share the width equally: at 300 pixels wide, index 2 is pressed at
        // 2.5 * 300 / 3 = 250.
        return juce::Point<float> (((float) i + 0.5f) * (float) selector.getWidth() / 3.0f, (float) selector.getHeight() * 0.5f);
    };

    selector.mouseDown (pressAt (selector, segmentCentre (0)));
    EXPECT_EQ (shownMeterMode (selector), 0);
    EXPECT_TRUE (needleRestsInMode (Parts::needleVU (e), *rig.processor, 0));

    // Get the needle swinging towards a loud input, then switch: it must start from rest.
    rig.processor->inputLevelDb = 0.0f;
    rig.processor->outputLevelDb = 0.0f;
    for (int i = 0; i < 5; ++i)
        Parts::needleVU (e).timerCallback();

    // The loud levels are still set, so the extra step asked for below moves both needles, and
    // speed kept from the old scale would show.
    selector.mouseDown (pressAt (selector, segmentCentre (2)));
    EXPECT_TRUE (needleRestsInMode (Parts::needleVU (e), *rig.processor, 2, true));

    // The step just taken moved the shown needle off its rest position, so this switch has to
    // bring it to rest once more.
    selector.mouseDown (pressAt (selector, segmentCentre (1)));
    EXPECT_TRUE (needleRestsInMode (Parts::needleVU (e), *rig.processor, 1));
}

namespace
{
struct ReadoutCase
{
    const char* id;
    float value;
    const char* text;
};

struct KnobReadout : ::testing::TestWithParam<ReadoutCase> {};
} // namespace

TEST_P (KnobReadout, ValueDisplayShowsTheKnobThatMovedLast)
{
    const auto& c = GetParam();
    EditorRig rig;
    rig.build();

    // Move away first, so that a target equal to the default still changes the knob.
    const auto& range = rig.parameter (c.id).getNormalisableRange();
    // Picks the end of the range that is not the target. For an input of -20, the bottom of its
    // range, the knob goes to 50 first and then to -20; for 0 it goes to -20 first.
    rig.hostSets (c.id, juce::approximatelyEqual (c.value, range.start) ? range.end : range.start);
    rig.hostSets (c.id, c.value);

    EXPECT_TRUE (lcdShows (Parts::valueDisplay (*rig.editor), 12, c.text));
}

// Input and output show one decimal, attack two and release none. The attack of 0.026 shows that
// the text is rounded and not cut off: it reads 0.03, not 0.02.
INSTANTIATE_TEST_SUITE_P (EditorTest, KnobReadout,
                          ::testing::Values (ReadoutCase { ParamIDs::input, 0.0f, "IN 0.0dB" },
                                             ReadoutCase { ParamIDs::input, 50.0f, "IN 50.0dB" },
                                             ReadoutCase { ParamIDs::input, -20.0f, "IN -20.0dB" },
                                             ReadoutCase { ParamIDs::output, -40.0f, "OUT -40.0dB" },
                                             ReadoutCase { ParamIDs::attack, 0.8f, "ATK 0.80ms" },
                                             ReadoutCase { ParamIDs::attack, 0.25f, "ATK 0.25ms" },
                                             ReadoutCase { ParamIDs::attack, 0.026f, "ATK 0.03ms" },
                                             ReadoutCase { ParamIDs::release, 50.0f, "REL 50ms" },
                                             ReadoutCase { ParamIDs::release, 1100.0f, "REL 1100ms" },
                                             ReadoutCase { ParamIDs::release, 123.0f, "REL 123ms" }));

TEST_F (EditorTest, ScHpfShowsInItsOwnDisplayAndDriveShowsNowhere)
{
    rig.build();
    auto& e = editor();

    rig.hostSets (ParamIDs::scCutoff, 120.0f);
    rig.hostSets (ParamIDs::clipDrive, 12.0f);

    EXPECT_TRUE (lcdShows (Parts::hpfDisplay (e), 6, "120HZ"));
    // Still the starting text, so neither of the two changes above reached the shared readout.
    EXPECT_TRUE (lcdShows (Parts::valueDisplay (e), 12, "IN 0.0dB"));
}

TEST_F (EditorTest, HostChangeOfAttackMovesTheKnobAndTheReadout)
{
    rig.build();
    auto& e = editor();

    rig.hostSets (ParamIDs::attack, 0.25f);

    // No message loop runs between the change and these checks, so the knob and the display must
    // both be up to date when hostSets returns.
    EXPECT_NEAR (Parts::attackKnob (e).slider.getValue(), 0.25, 1e-6);
    EXPECT_TRUE (lcdShows (Parts::valueDisplay (e), 12, "ATK 0.25ms"));
}

TEST_F (EditorTest, DoubleClickReturnsAKnobToItsDefault)
{
    rig.build();
    auto& e = editor();

    struct Case
    {
        KnobParts knob;
        const char* id;
        float defaultValue;
        const char* text; // what the shared readout shows afterwards, if anything
    };

    const Case cases[] {
        { Parts::inputKnob (e), ParamIDs::input, 0.0f, "IN 0.0dB" },
        { Parts::outputKnob (e), ParamIDs::output, 0.0f, "OUT 0.0dB" },
        { Parts::attackKnob (e), ParamIDs::attack, 0.8f, "ATK 0.80ms" },
        { Parts::releaseKnob (e), ParamIDs::release, 50.0f, "REL 50ms" },
        { Parts::scHpfKnob (e), ParamIDs::scCutoff, 20.0f, nullptr },
        { Parts::driveKnob (e), ParamIDs::clipDrive, 0.0f, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& s = c.knob.slider;
        const auto& range = rig.parameter (c.id).getNormalisableRange();
        s.setValue (range.convertFrom0to1 (0.5f), juce::sendNotificationSync);
        // Makes sure the knob has really left its default; otherwise the double click would have
        // nothing to undo and the checks below would pass without it.
        ASSERT_GT (std::abs (rig.raw (c.id) - c.defaultValue), 1e-3f);

        s.mouseDoubleClick (pressAt (s, s.getLocalBounds().getCentre().toFloat(), 2));

        EXPECT_NEAR (s.getValue(), c.defaultValue, 1e-6);
        EXPECT_NEAR (rig.raw (c.id), c.defaultValue, 1e-6);

        if (c.text != nullptr)
        {
            EXPECT_TRUE (lcdShows (Parts::valueDisplay (e), 12, c.text));
        }
    }

    // The loop moved the filter to the middle of its range and back to 20, its lowest value, which
    // this display shows as OFF.
    EXPECT_TRUE (lcdShows (Parts::hpfDisplay (e), 6, "OFF"));
}

TEST_F (EditorTest, PowerSwitchDrivesTheParameterAndTheLed)
{
    rig.build();
    auto& e = editor();
    auto& power = Parts::powerButton (e);

    // The synchronous notification runs the listeners before this call returns, so the parameter
    // can be read on the next line.
    power.setToggleState (false, juce::sendNotificationSync); // as a click does
    EXPECT_EQ (rig.raw (ParamIDs::power), 0.0f);
    EXPECT_FALSE (ledLit (Parts::powerLed (e)));

    // Now the other way round: the parameter changes and the button, and with it the LED, has to
    // follow.
    rig.hostSets (ParamIDs::power, 1.0f);
    EXPECT_TRUE (power.getToggleState());
    EXPECT_TRUE (ledLit (Parts::powerLed (e)));
}

//==============================================================================
namespace
{
struct AboutTest : EditorTest
{
    void SetUp() override
    {
        rig.build();
        editor().setVisible (true); // so that hit tests find its children
    }

    // The overlay, once it has been shown: hidden, it is no child to be found.
    TessivarAboutOverlay& overlay()
    {
        // Finds the overlay afresh while it is shown and otherwise falls back on the last one
        // seen, so a test can still examine it after it has closed. It must have been shown at
        // least once before the first call.
        if (auto* shownNow = Parts::aboutOverlay (editor()))
            seen = shownNow;

        jassert (seen != nullptr);
        return *seen;
    }

    juce::Component& content() { return Parts::content (editor()); }
    bool shown() { return Parts::aboutOverlay (editor()) != nullptr; }

    // Owned by the editor, not by this fixture, so it must not be used once that editor has been
    // deleted.
    TessivarAboutOverlay* seen = nullptr;

    // Counts how often this one overlay object is in the child list. After a close, overlay()
    // returns the remembered object, which is how the result can be 0.
    int overlayCount()
    {
        const auto& children = content().getChildren();
        return (int) std::count (children.begin(), children.end(), &overlay());
    }

    void pressMonogram()
    {
        auto& m = Parts::monogram (editor());
        m.mouseDown (pressAt (m, { 25.0f, 25.0f }));
    }
};
} // namespace

TEST_F (AboutTest, MonogramOpensItOverTheWholeEditorAndAPressClosesIt)
{
    EXPECT_FALSE (shown());

    pressMonogram();
    ASSERT_TRUE (shown());
    EXPECT_TRUE (overlay().isVisible());
    EXPECT_EQ (overlay().getBounds(), editor().getLocalBounds());
    // The last child is painted last and is offered the mouse first, so this place puts the
    // overlay above every control.
    EXPECT_EQ (content().getChildren().getLast(), &overlay());

    // A second press at the same place lands on the overlay, which covers the monogram.
    const auto monogramCentre = Parts::monogram (editor()).getBounds().getCentre();
    // The monogram's bounds are relative to the content component. That, the editor and the
    // overlay all start at the same corner, so one point serves for all of them without
    // conversion.
    auto* hit = editor().getComponentAt (monogramCentre);
    ASSERT_EQ (hit, &overlay());
    hit->mouseDown (pressAt (*hit, monogramCentre.toFloat()));

    EXPECT_FALSE (shown());
    EXPECT_EQ (overlayCount(), 0);
}

TEST_F (AboutTest, ShowingTwiceKeepsOneOverlayInFrontAndHidingTwiceIsHarmless)
{
    pressMonogram();
    Parts::monogram (editor()).toFront (false); // now in front of the overlay

    pressMonogram();
    EXPECT_EQ (overlayCount(), 1);
    EXPECT_EQ (content().getChildren().getLast(), &overlay());

    // Taken while the overlay is shown, so closing it must bring the count down by exactly one.
    const auto childrenBefore = content().getNumChildComponents();
    overlay().onClose();
    EXPECT_FALSE (shown());
    EXPECT_EQ (content().getNumChildComponents(), childrenBefore - 1);

    // Reaches the hidden overlay through the remembered pointer. The second close must find
    // nothing left to remove and leave the other children alone.
    overlay().onClose();
    EXPECT_EQ (content().getNumChildComponents(), childrenBefore - 1);
}

TEST_F (AboutTest, FollowsTheEditorSizeOnlyWhileShown)
{
    pressMonogram();
    // One and a half times the normal 1100 by 630.
    editor().setSize (1650, 945);
    EXPECT_EQ (overlay().getBounds(), juce::Rectangle<int> (0, 0, 1650, 945));

    overlay().onClose();
    editor().setSize (1100, 630);
    // While hidden the overlay is no child and keeps its old, larger bounds. Showing it must
    // therefore set the bounds again, as the check after the next press confirms.
    EXPECT_EQ (overlay().getBounds(), juce::Rectangle<int> (0, 0, 1650, 945));

    pressMonogram();
    EXPECT_EQ (overlay().getBounds(), juce::Rectangle<int> (0, 0, 1100, 630));
}

TEST_F (AboutTest, DeletingTheEditorWhileShownIsOrderly)
{
    pressMonogram();
    ASSERT_TRUE (shown());

    // A SafePointer becomes null when its component is deleted, so it can be asked about the
    // overlay after the editor has gone, which a plain pointer could not.
    juce::Component::SafePointer<juce::Component> watchedOverlay (&overlay());
    rig.editor.reset();
    EXPECT_EQ (watchedOverlay.getComponent(), nullptr);

    // The processor carries on and can build a new editor.
    rig.build();
    // Looks in the new editor and does not touch the remembered pointer, which still refers to the
    // deleted overlay.
    EXPECT_FALSE (shown());
}
