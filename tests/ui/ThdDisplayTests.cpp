#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "JuceCompat.h"
#include "SkinColours.h"
#include "TessivarLookAndFeel.h"
#include "TessivarThdDisplays.h"

#include <atomic>
#include <memory>
#include <vector>

namespace
{
// Counts repaint requests: a component with a cached image tells the cache about
// every repaint, which lets us see them without a window.
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (int& countToUse) : count (countToUse) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}

    int& count;
};

template <typename Display>
std::unique_ptr<Display> makeDisplay (std::atomic<float>* thd, std::atomic<float>* power);

// The meters are made with 32 LEDs, as the editor makes its own.
void paintStateOf (const TessivarThdMeter& d, juce::Graphics& g, float value, bool on)
{
    TessivarThdMeter::paintState (g, d.getWidth(), d.getHeight(), value, on, 32);
}

void paintStateOf (const TessivarThdScope& d, juce::Graphics& g, float value, bool on)
{
    TessivarThdScope::paintState (g, d.getWidth(), d.getHeight(), value, on);
}

template <>
std::unique_ptr<TessivarThdMeter> makeDisplay (std::atomic<float>* thd, std::atomic<float>* power)
{
    return std::make_unique<TessivarThdMeter> (thd, power, 32);
}

template <>
std::unique_ptr<TessivarThdScope> makeDisplay (std::atomic<float>* thd, std::atomic<float>* power)
{
    return std::make_unique<TessivarThdScope> (thd, power);
}

// The timer behaviour is the same for both displays, so every timer test runs on both.
template <typename Display>
class ThdDisplayTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = makeDisplay<Display> (&thd, &power);
        display->setBounds (0, 0, 100, 60);
        display->setVisible (true);
        display->setCachedComponentImage (new RepaintCounter (repaints));
    }

    // One timer tick with the given source; returns whether it asked for a repaint.
    bool tick (float source)
    {
        thd = source;
        const auto before = repaints;
        display->timerCallback();
        return repaints > before;
    }

    float value() const { return display->getDisplayValue(); }

    std::atomic<float> thd { 0.0f };
    std::atomic<float> power { 1.0f };
    int repaints = 0;
    std::unique_ptr<Display> display;
};

using DisplayTypes = ::testing::Types<TessivarThdMeter, TessivarThdScope>;
TYPED_TEST_SUITE (ThdDisplayTimerTest, DisplayTypes);

TYPED_TEST (ThdDisplayTimerTest, StartsItsTimerAtThirtyThreeMilliseconds)
{
    EXPECT_TRUE (this->display->isTimerRunning());
    EXPECT_EQ (this->display->getTimerInterval(), 33);
}

TEST (ThdActivity, SmoothsRisingFastAndFallingSlowlyWithSourceClamped)
{
    struct Case
    {
        const char* name;
        float start;
        float source;
        float expected[3];
    };

    const Case cases[] = {
        { "rising to 1", 0.0f, 1.0f, { 0.45f, 0.6975f, 0.833625f } },
        { "falling to 0", 1.0f, 0.0f, { 0.9f, 0.81f, 0.729f } },
        { "1.5 counts as 1", 0.0f, 1.5f, { 0.45f, 0.6975f, 0.833625f } },
        { "-0.2 counts as 0", 1.0f, -0.2f, { 0.9f, 0.81f, 0.729f } },
        { "equal source holds", 0.25f, 0.25f, { 0.25f, 0.25f, 0.25f } },
        { "NaN counts as 0", 1.0f, std::nanf (""), { 0.9f, 0.81f, 0.729f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ThdActivity activity (c.start);
        std::atomic<float> source { c.source }, power { 1.0f };

        for (auto expected : c.expected)
        {
            activity.advance (&source, &power);
            EXPECT_NEAR (activity.getValue(), expected, 1.0e-6f);
        }
    }
}

TEST (ThdActivity, KeepsFollowingTheSourceWhilePoweredOff)
{
    ThdActivity activity (1.0f);
    std::atomic<float> source { 0.0f }, power { 0.0f };
    activity.advance (&source, &power);
    activity.advance (&source, &power);
    EXPECT_NEAR (activity.getValue(), 0.81f, 1.0e-6f);
    EXPECT_FALSE (activity.isActive());

    // Without a power value the display counts as on.
    activity.advance (&source, nullptr);
    EXPECT_TRUE (activity.isActive());
}

TYPED_TEST (ThdDisplayTimerTest, ShowsTheActivityOfItsTicksAndPaintsIt)
{
    ThdActivity reference;

    for (auto source : { 1.0f, 1.5f, 0.3f, 0.0f, std::nanf (""), 0.6f })
    {
        SCOPED_TRACE (source);
        this->tick (source);
        reference.advance (&this->thd, &this->power);
        EXPECT_EQ (this->value(), reference.getValue());
    }

    // What it paints is its state, drawn at its size; powered off too.
    for (auto on : { true, false })
    {
        this->power = on ? 1.0f : 0.0f;
        this->tick (0.6f);
        reference.advance (&this->thd, &this->power);

        juce::Image painted (juce::Image::ARGB, 100, 60, true), expected (juce::Image::ARGB, 100, 60, true);
        {
            juce::Graphics g (painted);
            this->display->paint (g);
        }
        {
            juce::Graphics g (expected);
            paintStateOf (*this->display, g, reference.getValue(), on);
        }

        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ (painted.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << ", " << y << (on ? " on" : " off");
    }
}

TYPED_TEST (ThdDisplayTimerTest, FirstTickRepaintsEvenAtZeroThenASilentSourceCostsNothing)
{
    EXPECT_TRUE (this->tick (0.0f));

    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE (this->tick (0.0f));
}

TYPED_TEST (ThdDisplayTimerTest, RepaintsOnlyOnceTheValueMovesMoreThanTheThreshold)
{
    this->tick (0.0f);

    // 0 -> 0.00135 is within 0.0015 of the last repaint; 0.00135 -> 0.0020925 is not.
    EXPECT_FALSE (this->tick (0.003f));
    EXPECT_NEAR (this->value(), 0.00135f, 1.0e-7f);
    EXPECT_TRUE (this->tick (0.003f));
    EXPECT_NEAR (this->value(), 0.0020925f, 1.0e-7f);

    // A steady source converges and then stops repainting.
    for (int i = 0; i < 200; ++i)
        this->tick (0.6f);

    const auto repaintsWhenSettled = this->repaints;

    for (int i = 0; i < 50; ++i)
        this->tick (0.6f);

    EXPECT_EQ (this->repaints, repaintsWhenSettled);
}

TYPED_TEST (ThdDisplayTimerTest, AChangeOfPowerAloneRepaintsOnce)
{
    this->tick (0.0f);

    struct Step
    {
        float power;
        bool repaints;
    };

    const Step steps[] = { { 0.0f, true }, { 0.0f, false }, { 0.4f, false }, { 1.0f, true }, { 0.6f, false }, { 0.5f, true } };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.power);
        this->power = s.power;
        EXPECT_EQ (this->tick (0.0f), s.repaints);
    }
}

TYPED_TEST (ThdDisplayTimerTest, KeepsFollowingTheSourceWhilePoweredOff)
{
    this->power = 0.0f;
    this->tick (1.0f);
    this->tick (1.0f);
    EXPECT_NEAR (this->value(), 0.6975f, 1.0e-6f);
}

//==============================================================================
// Rendering. The editor gives the meter 662 x 52 and the scope 92 x 93.

template <typename Display>
juce::Image render (Display& d)
{
    juce::Image image (juce::Image::ARGB, d.getWidth(), d.getHeight(), true);
    juce::Graphics g (image);
    d.paint (g);
    return image;
}

// A display's picture in a given state, at its size.
juce::Image renderState (const TessivarThdMeter& meter, float value, bool on)
{
    juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
    juce::Graphics g (image);
    TessivarThdMeter::paintState (g, meter.getWidth(), meter.getHeight(), value, on, 32);
    return image;
}

juce::Image renderState (const TessivarThdScope& scope, float value, bool on)
{
    juce::Image image (juce::Image::ARGB, scope.getWidth(), scope.getHeight(), true);
    juce::Graphics g (image);
    TessivarThdScope::paintState (g, scope.getWidth(), scope.getHeight(), value, on);
    return image;
}

bool sameRegion (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

class ThdMeterRenderTest : public ::testing::Test
{
protected:
    ThdMeterRenderTest() { meter.setBounds (0, 0, 662, 52); }

    juce::Image renderAt (float value, bool on)
    {
        return renderState (meter, value, on);
    }

    // At 662 x 52 the ladder is 564 wide: 32 LEDs of 8 px with 2 px gaps, centred,
    // so LED i is centred on (135 + 10 i, 15.56).
    int countLitLeds (const juce::Image& image) const
    {
        int lit = 0;

        for (int i = 0; i < 32; ++i)
        {
            const auto p = image.getPixelAt (135 + 10 * i, 15);

            if (juce::jmax (p.getRed(), p.getGreen(), p.getBlue()) > 0x50)
                ++lit;
        }

        return lit;
    }

    std::atomic<float> thd { 0.0f };
    std::atomic<float> power { 1.0f };
    TessivarThdMeter meter { &thd, &power, 32 };
};

TEST_F (ThdMeterRenderTest, LightsRoundedShareOfTheLadderFromTheLeft)
{
    struct Case
    {
        float value;
        bool on;
        int lit;
    };

    const Case cases[] = {
        { 0.5f, true, 16 },
        { 0.0157f, true, 1 },  // roundf (0.5024)
        { 0.0155f, true, 0 },  // roundf (0.496)
        { 1.0f, true, 32 },
        { 0.0f, true, 0 },
        { 0.5f, false, 0 },    // powered off: no LED lit
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + (c.on ? " on" : " off"));
        const auto image = renderAt (c.value, c.on);
        EXPECT_EQ (countLitLeds (image), c.lit);

        // Lit LEDs are the leftmost ones.
        for (int i = 0; i < c.lit; ++i)
            EXPECT_GT (image.getPixelAt (135 + 10 * i, 15).getBrightness(), 0.3f) << "LED " << i;
    }
}

TEST_F (ThdMeterRenderTest, LitLedsKeepTheColourOfTheirPlaceOnTheRamp)
{
    const auto image = renderAt (1.0f, true);
    const auto first = image.getPixelAt (135, 15);
    const auto last = image.getPixelAt (135 + 310, 15);

    EXPECT_GT (first.getBlue(), first.getRed());  // cyan end
    EXPECT_GT (last.getRed(), last.getBlue());    // red end

    // The row (x 131 to 451) is centred in the pill (x 8 to 572): dark pill on both sides.
    for (auto x : { 20, 125, 457, 540 })
    {
        const auto p = image.getPixelAt (x, 15);
        EXPECT_EQ (p.getAlpha(), 0xFF) << x;
        EXPECT_LT (p.getBrightness(), 0.1f) << x;
    }
}

TEST_F (ThdMeterRenderTest, ReadoutShowsOneDecimalInTheAccentOrDimGrey)
{
    struct Case
    {
        float value;
        bool on;
        const char* text;
        juce::Colour colour;
        float captionLevel;
    };

    const Case cases[] = {
        { 0.1234f, true, "12.3%", TessivarLookAndFeel::meterColourRamp (0.1234f), 1.0f },
        { 0.5f, true, "50.0%", TessivarLookAndFeel::meterColourRamp (0.5f), 1.0f },
        { 0.1234f, false, "0.0%", SkinColours::textDim.withAlpha (0.18f), 0.18f },
    };

    // At 662 x 52 the readout column starts at x 580 and is 74 wide; the value box is
    // 24 high from y 8 with a bold font of 19.008, the caption box 12 high from y 32.
    const juce::Rectangle<int> valueBox (580, 8, 74, 24);
    const juce::Rectangle<int> captionBox (580, 32, 74, 12);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto image = renderAt (c.value, c.on);

        juce::Image expected (juce::Image::ARGB, 662, 52, true);
        {
            juce::Graphics g (expected);
            g.setColour (c.colour);
            const auto valueBandHeight = 0.66f * 36.0f;
            g.setFont (tessivar::makeFont (tessivar::FontOptions ({}, 0.8f * valueBandHeight, juce::Font::bold)));
            g.drawFittedText (c.text, valueBox, juce::Justification::centred, 1);

            g.setColour (SkinColours::textDim.withAlpha (c.captionLevel));
            g.setFont (tessivar::makeFont (tessivar::FontOptions ({}, 9.5f, juce::Font::bold).withKerningFactor (0.16f)));
            g.drawFittedText ("THD", captionBox, juce::Justification::centred, 1);
        }

        EXPECT_TRUE (sameRegion (image, expected, valueBox));
        EXPECT_TRUE (sameRegion (image, expected, captionBox));
    }
}

TEST_F (ThdMeterRenderTest, BarAppearsAboveTwoThousandthsAndOnlyWhilePowered)
{
    // The bar band runs from y 29.12, 14.88 high; its left end shows the smallest bars.
    const juce::Rectangle<int> barStart (8, 29, 4, 15);
    const auto empty = renderAt (0.0f, true);

    EXPECT_TRUE (sameRegion (renderAt (0.002f, true), empty, barStart));
    EXPECT_FALSE (sameRegion (renderAt (0.0021f, true), empty, barStart));

    const auto full = renderAt (0.5f, true);
    const auto off = renderAt (0.5f, false);
    EXPECT_GT (full.getPixelAt (150, 37).getBrightness(), 0.5f);
    EXPECT_TRUE (sameRegion (off, empty, { 8, 29, 564, 15 }));
}

//==============================================================================
class ThdScopeRenderTest : public ::testing::Test
{
protected:
    ThdScopeRenderTest() { scope.setBounds (0, 0, 92, 93); }

    juce::Image renderAt (float value, bool on)
    {
        return renderState (scope, value, on);
    }

    std::atomic<float> thd { 0.0f };
    std::atomic<float> power { 1.0f };
    TessivarThdScope scope { &thd, &power };
};

TEST_F (ThdScopeRenderTest, TraceSquaresOffWithTheValueAndKeepsItsShapeWhenDimmed)
{
    // Centre (46, 46.5), radius 42.32. The third trace point lies in column 13, where
    // sin (4 pi t) is 0.51: the trace runs about 17.5 px above the centre there for a
    // gentle sine (D = 1, still climbing steeply) and 26.2 px above it for an almost
    // square wave (D = 8, already flat).
    struct Case
    {
        float value;
        bool on;
        int row;
    };

    const Case cases[] = { { 0.0f, true, 29 }, { 1.0f, true, 20 }, { 1.0f, false, 20 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + (c.on ? " on" : " off"));
        const auto image = renderAt (c.value, c.on);

        int brightestRow = 0;

        for (int y = 0; y < 93; ++y)
            if (image.getPixelAt (13, y).getBrightness() > image.getPixelAt (13, brightestRow).getBrightness())
                brightestRow = y;

        EXPECT_NEAR (brightestRow, c.row, 2);
    }
}

TEST_F (ThdScopeRenderTest, TintAndTraceTurnDimGreyWhilePoweredOff)
{
    // A point of the disc away from the trace and the crosshair shows the tint alone.
    struct Case
    {
        float value;
        bool on;
        juce::Colour tint;
    };

    const Case cases[] = {
        { 0.5f, true, TessivarLookAndFeel::meterColourRamp (0.5f).withAlpha (0.1f) },
        { 0.5f, false, SkinColours::textDim.withAlpha (0.018f) },
        { 0.0f, true, TessivarLookAndFeel::meterColourRamp (0.0f).withAlpha (0.1f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + (c.on ? " on" : " off"));
        const auto image = renderAt (c.value, c.on);
        const auto expected = juce::Colour (0xFF08090Au).overlaidWith (c.tint);
        const auto actual = image.getPixelAt (25, 67);

        EXPECT_NEAR (actual.getRed(), expected.getRed(), 1);
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 1);
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 1);
        EXPECT_EQ (actual.getAlpha(), 0xFF);
    }

    // The dimmed trace is far fainter than the lit one, and grey rather than yellow.
    const auto lit = renderAt (1.0f, true).getPixelAt (13, 20);
    const auto dim = renderAt (1.0f, false).getPixelAt (13, 20);
    EXPECT_LT (dim.getBrightness(), 0.5f * lit.getBrightness());
    EXPECT_NEAR (dim.getRed(), dim.getBlue(), 8);
}

TEST_F (ThdScopeRenderTest, LeavesTheCornersTransparent)
{
    const auto image = renderAt (0.7f, true);

    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (91, 0), juce::Point<int> (0, 92), juce::Point<int> (91, 92) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();
}
} // namespace
