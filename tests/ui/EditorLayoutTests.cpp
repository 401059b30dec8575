/*
 * Checks the editor's layout in numbers: where its child components and its panels land at the
 * design size, at other sizes, at zero height and at a width below the margins. One table pairs
 * child accessors with whole-pixel bounds at 1100 x 630, and the fixture's tests walk it against
 * the editor they have just resized. The panels have a parameterised test of their own, with
 * fractional rectangles. Each test builds its own rig, so a resize in one cannot reach another.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "ui/EditorTestSupport.h"

#include <functional>

using namespace editortest;

namespace
{
using Editor = TessivarAudioProcessorEditor;

// A row holds an accessor rather than a pointer, because the table outlives the editors: each test
// runs it on its own editor.
struct ChildCase
{
    // More than failure text: the zero-height test picks its expectation by matching this name, so
    // renaming a row can change what is checked.
    const char* name;
    std::function<juce::Component& (Editor&)> child;
    juce::Rectangle<int> bounds; // at 1100 x 630
};

// The lambdas spell out their return type because a deduced one would drop the reference and try
// to copy the component.
const ChildCase childCases[] {
    { "powerButton", [] (Editor& e) -> juce::Component& { return Parts::powerButton (e); }, { 50, 23, 58, 58 } },
    { "powerLed", [] (Editor& e) -> juce::Component& { return Parts::powerLed (e); }, { 75, 79, 9, 9 } },
    { "monogram", [] (Editor& e) -> juce::Component& { return Parts::monogram (e); }, { 1028, 29, 50, 50 } },
    { "thdScope", [] (Editor& e) -> juce::Component& { return Parts::thdScope (e); }, { 43, 490, 92, 93 } },
    { "thdMeter", [] (Editor& e) -> juce::Component& { return Parts::thdMeter (e); }, { 166, 524, 662, 52 } },
    { "driveKnob slider", [] (Editor& e) -> juce::Component& { return Parts::driveKnob (e).slider; }, { 834, 486, 140, 86 } },
    { "clipButton", [] (Editor& e) -> juce::Component& { return Parts::clipButton (e); }, { 971, 487, 66, 42 } },
    { "limitButton", [] (Editor& e) -> juce::Component& { return Parts::limitButton (e); }, { 971, 543, 66, 42 } },
    { "driveKnob caption", [] (Editor& e) -> juce::Component& { return Parts::driveKnob (e).label; }, { 855, 564, 98, 13 } },
    { "inputKnob slider", [] (Editor& e) -> juce::Component& { return Parts::inputKnob (e).slider; }, { 35, 217, 142, 142 } },
    { "inputKnob caption", [] (Editor& e) -> juce::Component& { return Parts::inputKnob (e).label; }, { 25, 359, 162, 14 } },
    { "outputKnob slider", [] (Editor& e) -> juce::Component& { return Parts::outputKnob (e).slider; }, { 310, 217, 142, 142 } },
    { "outputKnob caption", [] (Editor& e) -> juce::Component& { return Parts::outputKnob (e).label; }, { 300, 359, 162, 14 } },
    { "attackKnob slider", [] (Editor& e) -> juce::Component& { return Parts::attackKnob (e).slider; }, { 223, 145, 78, 78 } },
    { "attackKnob caption", [] (Editor& e) -> juce::Component& { return Parts::attackKnob (e).label; }, { 213, 230, 98, 14 } },
    { "releaseKnob slider", [] (Editor& e) -> juce::Component& { return Parts::releaseKnob (e).slider; }, { 222, 331, 79, 78 } },
    { "releaseKnob caption", [] (Editor& e) -> juce::Component& { return Parts::releaseKnob (e).label; }, { 212, 415, 99, 14 } },
    { "valueDisplay", [] (Editor& e) -> juce::Component& { return Parts::valueDisplay (e); }, { 38, 126, 140, 51 } },
    { "ratioSelector", [] (Editor& e) -> juce::Component& { return Parts::ratioSelector (e); }, { 470, 153, 51, 275 } },
    { "scHpfKnob slider", [] (Editor& e) -> juce::Component& { return Parts::scHpfKnob (e).slider; }, { 556, 318, 40, 41 } },
    { "scHpfKnob caption", [] (Editor& e) -> juce::Component& { return Parts::scHpfKnob (e).label; }, { 549, 360, 53, 14 } },
    { "hpfDisplay", [] (Editor& e) -> juce::Component& { return Parts::hpfDisplay (e); }, { 543, 408, 67, 27 } },
    { "needleVU", [] (Editor& e) -> juce::Component& { return Parts::needleVU (e); }, { 675, 137, 390, 246 } },
    { "meterModeSelector", [] (Editor& e) -> juce::Component& { return Parts::meterModeSelector (e); }, { 674, 398, 393, 45 } },
};

struct EditorLayoutTest : ::testing::Test
{
    EditorRig rig;
    void SetUp() override { rig.build(); }
    Editor& editor() { return *rig.editor; }
};

// Compares edge by edge, so a failure shows which number moved, and the trace adds which panel it
// was.
void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
{
    SCOPED_TRACE (what);
    // Rounding to three decimals is off by up to 0.0005, which leaves 0.0001 for float error.
    constexpr float tolerance = 6e-4f; // the expected values are given to three decimals
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance);
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance);
}
} // namespace

TEST_F (EditorLayoutTest, EveryChildGetsItsBoundsAtTheDesignSize)
{
    // Stops here if the rig starts at another size, since the table's bounds hold for this one
    // alone.
    ASSERT_EQ (editor().getBounds(), juce::Rectangle<int> (0, 0, 1100, 630));

    for (const auto& c : childCases)
        EXPECT_EQ (c.child (editor()).getBounds(), c.bounds) << c.name;
}

TEST_F (EditorLayoutTest, ChildBoundsFollowTheSizeBackAndForth)
{
    editor().setSize (1650, 945);
    // One and a half times 142 would be 213, so the bounds must not be scaled from the rounded
    // ones of the design size.
    EXPECT_EQ (Parts::inputKnob (editor()).slider.getWidth(), 214);
    // The monogram keeps its 50 px and its 22 px distance from the right edge (1650 - 1578 - 50);
    // only its height in the header follows the size.
    EXPECT_EQ (Parts::monogram (editor()).getBounds(), juce::Rectangle<int> (1578, 54, 50, 50));

    // Back at the first size the whole table must hold again, so no rounding or state from the
    // larger layout may carry over.
    editor().setSize (1100, 630);
    for (const auto& c : childCases)
        EXPECT_EQ (c.child (editor()).getBounds(), c.bounds) << c.name;
}

namespace
{
struct PanelCase
{
    int width, height;
    juce::Rectangle<float> header, knobs, meter, thd;
};

// Carries just the parameter; the test builds its rig itself.
struct EditorPanels : ::testing::TestWithParam<PanelCase> {};
} // namespace

TEST_P (EditorPanels, PanelRectanglesFollowTheSize)
{
    const auto& c = GetParam();
    EditorRig rig;
    rig.build();
    rig.editor->setSize (c.width, c.height);

    const auto& panels = rig.editor->getPanels();
    expectRect (panels.header, c.header, "header");
    expectRect (panels.knobs, c.knobs, "knobs");
    expectRect (panels.meter, c.meter, "meter");
    expectRect (panels.thd, c.thd, "thd");
}

// Header and THD heights follow the width: 96.568 / 1088 gives 145.385 at a width of 1638. With
// room enough, the THD panel ends 12 px above the editor's bottom, and the row takes what is left
// between 6 px gaps: at height 300, 288 - 157.492 - 6 - 108.568 = 15.940. Knobs and meter share
// the width less one gap, 635.493 + 446.507 = 1082. The prefix equals the fixture's name, but
// these tests are called EditorLayoutTest/EditorPanels..., so the filter EditorLayoutTest.* does
// not run them.
INSTANTIATE_TEST_SUITE_P (
    EditorLayoutTest, EditorPanels,
    ::testing::Values (
        // The design size: 3.272 px of the middle row's room stay empty above the gap.
        PanelCase { 1100, 630, { 6, 6, 1088, 96.568f }, { 6, 108.568f, 635.493f, 342.668f },
                    { 647.493f, 108.568f, 446.507f, 342.668f }, { 6, 460.508f, 1088, 157.492f } },
        // Bigger: the margins stay 6 px while everything else grows.
        PanelCase { 1650, 945, { 6, 6, 1638, 145.385f }, { 6, 157.385f, 958.526f, 516.852f },
                    { 970.526f, 157.385f, 673.474f, 516.852f }, { 6, 695.894f, 1638, 237.106f } },
        // Low: the THD panel is taken first and keeps its height; the row shrinks.
        PanelCase { 1100, 300, { 6, 6, 1088, 96.568f }, { 6, 108.568f, 635.493f, 15.940f },
                    { 647.493f, 108.568f, 446.507f, 15.940f }, { 6, 130.508f, 1088, 157.492f } },
        // Wide: the row's height, not its width, is the limit.
        PanelCase { 2200, 630, { 6, 6, 2188, 194.201f }, { 6, 206.201f, 1281.559f, 89.078f },
                    { 1293.559f, 206.201f, 900.441f, 89.078f }, { 6, 301.279f, 2188, 316.721f } },
        // No height at all: every body panel is empty, hanging at y 6.
        PanelCase { 1100, 0, { 6, 6, 1088, 96.568f }, { 6, 6, 635.493f, 0 },
                    { 647.493f, 6, 446.507f, 0 }, { 6, 6, 1088, 0 } }));

TEST_F (EditorLayoutTest, ZeroHeightGivesEveryBodyControlZeroHeight)
{
    editor().setSize (1100, 0);

    for (const auto& c : childCases)
    {
        const auto name = juce::String (c.name);

        // The prefix takes in both powerButton and powerLed.
        if (name.startsWith ("power") || name == "monogram")
            continue; // the header's children do not depend on the height

        // Leaves the input, output, attack and release captions. Those of scHpfKnob and driveKnob
        // shrink with their panels, so they go on to the zero check below.
        if (name.endsWith ("Knob caption") && ! name.startsWith ("scHpf") && ! name.startsWith ("drive"))
        {
            EXPECT_EQ (c.child (editor()).getHeight(), 14) << c.name; // knob captions are always 14 high
            continue;
        }

        EXPECT_EQ (c.child (editor()).getHeight(), 0) << c.name;
    }
}

TEST_F (EditorLayoutTest, NarrowerThanTheMarginsStillLaysOut)
{
    // c and hh go negative; the framework turns negative sizes into 0.
    editor().setSize (8, 630);
    // The header's width is the plain 8 - 12, kept negative, while the THD panel's arrives as
    // exactly 0; code that uses the header rectangle must cope with a negative width.
    EXPECT_FLOAT_EQ (editor().getPanels().header.getWidth(), -4.0f);
    EXPECT_EQ (editor().getPanels().thd.getWidth(), 0.0f);

    // Asks only that no child ends up with a negative size, not where it lands.
    for (const auto& c : childCases)
    {
        EXPECT_GE (c.child (editor()).getWidth(), 0) << c.name;
        EXPECT_GE (c.child (editor()).getHeight(), 0) << c.name;
    }
}
