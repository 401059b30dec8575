/*
 * Drives RatioSelector and MeterModeSelector through mouseDown and setSelectedIndex, then checks
 * what they report through onChange and what they paint. makeRig hides either type behind a Rig,
 * so one test body serves both, and the callback log and the rendered image are the two things
 * compared. The parameterised tests take their expected layout from evenSplitCases, and
 * litSegments reads the selection back from pixels rather than from the selector. Tests that need
 * a member of a concrete selector cast the component back to the type it was made with.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "SegmentSelectors.h"
#include "UiTestSupport.h"

#include <memory>
#include <vector>

using namespace uitest;

namespace
{
// Either selector behind one interface, with every onChange call logged.
struct Rig
{
    // Owns the selector. The select function keeps a raw pointer to the same object, so it must
    // not be called once this is reset or replaced.
    std::unique_ptr<juce::Component> component;
    // Shared with the onChange lambda, which holds its own copy of the pointer. A Rig can
    // therefore be moved or returned and the selector still writes to the same log.
    std::shared_ptr<std::vector<int>> calls = std::make_shared<std::vector<int>>();
    std::function<void (int)> select;
    bool vertical = false;
    int numSegments = 0;

    // Sends only the down event, so whatever the tests observe has to happen on press, not on
    // release or click.
    void press (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        component->mouseDown (pressAt (*component, p, mods));
    }
};

template <typename Selector>
Rig makeRig (bool vertical, int width, int height)
{
    auto selector = std::make_unique<Selector>();
    Rig rig;
    selector->setVertical (vertical);
    selector->setSize (width, height);
    selector->onChange = [calls = rig.calls] (int i) { calls->push_back (i); };
    // Taken before the move below empties selector. The move hands over ownership without
    // relocating the object, so the pointer stays good for as long as rig.component holds it.
    auto* raw = selector.get();
    rig.select = [raw] (int i) { raw->setSelectedIndex (i); };
    rig.vertical = vertical;
    rig.numSegments = Selector::numSegments;
    rig.component = std::move (selector);
    return rig;
}

// A point on the centre line of the short side at the given long-side coordinate.
juce::Point<float> alongLongSide (const Rig& rig, float t)
{
    const auto& c = *rig.component;
    return rig.vertical ? juce::Point<float> ((float) c.getWidth() * 0.5f, t)
                        : juce::Point<float> (t, (float) c.getHeight() * 0.5f);
}

juce::Colour pixelAlong (const Rig& rig, const juce::Image& image, int t, int across)
{
    return rig.vertical ? image.getPixelAt (across, t) : image.getPixelAt (t, across);
}

struct EvenSplitCase
{
    // GoogleTest finds this friend by argument lookup and prints the case name in failures instead
    // of the raw bytes of the struct.
    friend void PrintTo (const EvenSplitCase& c, std::ostream* os) { *os << c.name; }

    const char* name;
    bool ratio;
    bool vertical;
    int width, height;
    // First pixel of each segment along the long side. All segments of a case share one length.
    std::vector<int> starts;
    int length;
};

// Segments and gaps must add up to the long side: 3 * 30 + 2 * 5 = 100 for the meter mode, 6 * 20
// + 5 * 4 = 140 for the ratio.
const EvenSplitCase evenSplitCases[] = {
    { "meterModeSideBySide100", false, false, 100, 40, { 0, 35, 70 }, 30 },
    { "meterModeVertical100", false, true, 40, 100, { 0, 35, 70 }, 30 },
    { "ratioVertical140", true, true, 50, 140, { 0, 24, 48, 72, 96, 120 }, 20 },
    { "ratioSideBySide140", true, false, 140, 30, { 0, 24, 48, 72, 96, 120 }, 20 },
};

Rig makeRig (const EvenSplitCase& c)
{
    return c.ratio ? makeRig<RatioSelector> (c.vertical, c.width, c.height)
                   : makeRig<MeterModeSelector> (c.vertical, c.width, c.height);
}

// The lit segment's body drops 1 px below its outline, so the segment's last pixel row
// (column, when side by side) on the centre line is solid only when it is selected.
std::vector<int> litSegments (const Rig& rig, const juce::Image& image, const std::vector<int>& starts, int length)
{
    const auto across = (rig.vertical ? image.getWidth() : image.getHeight()) / 2;
    std::vector<int> lit;

    for (size_t i = 0; i < starts.size(); ++i)
    {
        if (rig.vertical)
        {
            // Reads the segment's last row at half width. For ratioVertical140, segment 2 is read
            // at column 25, row 48 + 20 - 1 = 67.
            if (image.getPixelAt (across, starts[i] + length - 1).getAlpha() == 255)
                lit.push_back ((int) i);
        }
        else
        {
            // The body drops downwards in this orientation too, so the pixel read is on the bottom
            // row, halfway along the segment: (50, 39) for segment 1 of the 100 x 40 case.
            if (image.getPixelAt (starts[i] + length / 2, image.getHeight() - 1).getAlpha() == 255)
                lit.push_back ((int) i);
        }
    }

    return lit;
}
} // namespace

class SelectorEvenSplit : public ::testing::TestWithParam<EvenSplitCase> {};

TEST_P (SelectorEvenSplit, SegmentsAndGapsAnswerPressesWhereTheyAreDrawn)
{
    const auto& c = GetParam();
    auto rig = makeRig (c);
    const auto n = (int) c.starts.size();
    // Fatal, because the loops below take their indices from the table and would test the wrong
    // segments if the counts differed.
    ASSERT_EQ (n, rig.numSegments);

    // Painted: every segment pixel along the centre line carries ink, every gap pixel none.
    rig.select (-1);
    const auto image = render (*rig.component);
    const auto across = (c.vertical ? c.width : c.height) / 2;
    const auto longSide = c.vertical ? c.height : c.width;

    for (int t = 0; t < longSide; ++t)
    {
        bool inSegment = false;
        for (auto start : c.starts)
            inSegment = inSegment || (t >= start && t < start + c.length);

        EXPECT_EQ (inSegment, pixelAlong (rig, image, t, across).getAlpha() > 0) << "at " << t;
    }

    // Pressed: first and last pixel of each segment select it; both edges of the gap after it do nothing.
    for (int i = 0; i < n; ++i)
    {
        const auto start = (float) c.starts[(size_t) i];

        rig.calls->clear();
        rig.press (alongLongSide (rig, start));
        // Stays just inside the half-open range. With start 0 and length 20, a press at 19.99
        // selects, while one at 20 already belongs to the gap.
        rig.press (alongLongSide (rig, start + (float) c.length - 0.01f));
        EXPECT_EQ (*rig.calls, (std::vector<int> { i, i })) << "segment " << i;

        // The last segment ends at the component's edge and has no gap after it.
        if (i + 1 < n)
        {
            rig.calls->clear();
            rig.press (alongLongSide (rig, start + (float) c.length));
            rig.press (alongLongSide (rig, (float) c.starts[(size_t) i + 1] - 0.01f));
            EXPECT_TRUE (rig.calls->empty()) << "gap after segment " << i;
        }
    }
}

TEST_P (SelectorEvenSplit, APressLightsItsSegmentAndAGapPressKeepsTheSelection)
{
    const auto& c = GetParam();
    auto rig = makeRig (c);
    const auto last = (int) c.starts.size() - 1;

    rig.press (alongLongSide (rig, (float) c.starts.back() + 1.0f));
    EXPECT_EQ (litSegments (rig, render (*rig.component), c.starts, c.length), (std::vector<int> { last }));

    // One pixel into the first gap: 31 lies in 30..35 for the meter mode, 21 in 20..24 for the
    // ratio. Neither the picture nor the log may change.
    rig.press (alongLongSide (rig, (float) (c.starts[0] + c.length) + 1.0f));
    EXPECT_EQ (litSegments (rig, render (*rig.component), c.starts, c.length), (std::vector<int> { last }));
    EXPECT_EQ (*rig.calls, (std::vector<int> { last }));
}

TEST_P (SelectorEvenSplit, AnIndexOutsideTheSegmentsLightsNone)
{
    const auto& c = GetParam();
    auto rig = makeRig (c);

    // Just below the range, one past its end, and far beyond it.
    for (auto index : { -1, rig.numSegments, 1000 })
    {
        rig.select (index);
        EXPECT_TRUE (litSegments (rig, render (*rig.component), c.starts, c.length).empty()) << "index " << index;
    }

    // Valid indices must work again after the bad ones, and each selection must also unlight the
    // one before it.
    for (int index = 0; index < rig.numSegments; ++index)
    {
        rig.select (index);
        EXPECT_EQ (litSegments (rig, render (*rig.component), c.starts, c.length), (std::vector<int> { index }));
    }
}

INSTANTIATE_TEST_SUITE_P (Selectors, SelectorEvenSplit, ::testing::ValuesIn (evenSplitCases),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
// Rows holding the bright face pass of the engraved caption inside one band of rows.
std::pair<int, int> captionRows (const juce::Image& image, int firstRow, int endRow)
{
    // Both rows are inclusive, while endRow is not scanned. A band without bright pixels gives {
    // -1, -1 }.
    int top = -1, bottom = -1;

    for (int y = firstRow; y < endRow; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getRed() > 150)
            {
                if (top < 0)
                    top = y;
                bottom = y;
            }

    return { top, bottom };
}
} // namespace

TEST (Selectors, TheSelectedBodyAndCaptionSitOnePixelLowerWhileTheOutlineStays)
{
    // A vertical ratio selector, 60 x 140: segment 2 spans rows 48..67.
    auto rig = makeRig<RatioSelector> (true, 60, 140);

    rig.select (-1);
    const auto up = render (*rig.component);
    rig.select (2);
    const auto down = render (*rig.component);

    const auto upCaption = captionRows (up, 48, 68);
    const auto downCaption = captionRows (down, 48, 68);
    // Without a caption the result would be -1 and the one-row offsets below would mean nothing.
    ASSERT_GE (upCaption.first, 0);
    EXPECT_EQ (downCaption.first, upCaption.first + 1);
    EXPECT_EQ (downCaption.second, upCaption.second + 1);

    // The outline's top edge straddles row 48 in both; only the unselected body fills row 49.
    EXPECT_GT (up.getPixelAt (30, 48).getAlpha(), 0);
    EXPECT_EQ (up.getPixelAt (30, 48).getAlpha(), down.getPixelAt (30, 48).getAlpha());
    EXPECT_EQ (up.getPixelAt (30, 49).getAlpha(), 255);
    EXPECT_LT (down.getPixelAt (30, 49).getAlpha(), 255);
    // At the bottom edge the roles swap: row 67 is solid only once the body has dropped.
    // litSegments depends on this difference.
    EXPECT_LT (up.getPixelAt (30, 67).getAlpha(), 255);
    EXPECT_EQ (down.getPixelAt (30, 67).getAlpha(), 255);

    // The other segments are untouched by the selection.
    for (int y = 0; y < 48; ++y)
        EXPECT_EQ (up.getPixelAt (30, y), down.getPixelAt (30, y)) << "row " << y;
}

TEST (Selectors, CustomSegmentsAnswerOnlyInsideTheirExtents)
{
    // The editor's ratio column, 51 x 275.
    auto rig = makeRig<RatioSelector> (true, 51, 275);
    // Each pair is a start and end as a fraction of the long side, so segment 3 starts at 0.5224 *
    // 275 = 143.66 and a press at 150 hits it.
    static_cast<RatioSelector&> (*rig.component)
        .setSegments ({ { { 0.0f, 0.1284f }, { 0.1746f, 0.303f }, { 0.3479f, 0.4763f },
                          { 0.5224f, 0.6509f }, { 0.6983f, 0.8267f }, { 0.8716f, 1.0f } } });

    // An expected value of -1 means that onChange must not be called at all.
    struct Press { float y; int expected; };
    const Press presses[] = {
        { 0.0f, 0 }, { 35.0f, 0 },      // segment 0 ends at 35.31
        { 36.0f, -1 }, { 47.0f, -1 },   // gap up to 48.015
        { 48.5f, 1 }, { 150.0f, 3 },   // segment 3 starts at 143.66
        { 228.0f, -1 },                 // 227.3 .. 239.69 is a gap
        { 240.0f, 5 }, { 274.9f, 5 },
    };

    for (const auto& p : presses)
    {
        rig.calls->clear();
        rig.press ({ 25.0f, p.y });
        EXPECT_EQ (*rig.calls, p.expected < 0 ? std::vector<int>() : std::vector<int> { p.expected }) << "y " << p.y;
    }
}

TEST (Selectors, AnyButtonSelectsAndRepeatingAPressReportsAgain)
{
    // At x = 50 the press falls in segment 1, which spans 35..65.
    auto rig = makeRig<MeterModeSelector> (false, 100, 40);

    rig.press ({ 50.0f, 20.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    rig.press ({ 50.0f, 20.0f }, juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier));
    rig.press ({ 50.0f, 20.0f });
    EXPECT_EQ (*rig.calls, (std::vector<int> { 1, 1, 1 }));

    // Without a callback a press still selects.
    static_cast<MeterModeSelector&> (*rig.component).onChange = nullptr;
    // Nothing can reach the log now, so the result is read from the picture. 80 lies in segment 2,
    // which spans 70..100.
    rig.press ({ 80.0f, 20.0f });
    EXPECT_EQ (litSegments (rig, render (*rig.component), { 0, 35, 70 }, 30), (std::vector<int> { 2 }));
}

TEST (Selectors, DefaultsAreRatioSideBySideAndMeterModeStacked)
{
    // Even split only shows the orientation through where the presses land.
    RatioSelector ratio;
    // setVertical is deliberately not called. Side by side, x = 130 falls in the last segment,
    // 120..140; a stacked selector would go by y = 15, only halfway down.
    ratio.setSize (140, 30);
    int got = -1;
    ratio.onChange = [&] (int i) { got = i; };
    ratio.mouseDown (pressAt (ratio, { 130.0f, 15.0f }));
    EXPECT_EQ (got, 5);

    MeterModeSelector mode;
    mode.setSize (40, 100);
    mode.onChange = [&] (int i) { got = i; };
    // Stacked, y = 90 falls in segment 2, 70..100. The 5 left in got by the first half cannot pass
    // for this answer.
    mode.mouseDown (pressAt (mode, { 20.0f, 90.0f }));
    EXPECT_EQ (got, 2);
}
