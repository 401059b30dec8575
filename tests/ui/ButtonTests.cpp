/*
 * Paints the image button, the power LED and the rubber key into images and judges them by pixel
 * colour, alpha and caption coverage. Three case tables feed parameterised tests, and single tests
 * cover clicking, palette arithmetic and texture. An image holds the state at the moment of its
 * render, so each test sets size, strip and toggle state first and renders again after a change.
 * Most tests set the toggle state directly, without notification; those about toggling send a
 * press and a release instead.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "TessivarButtons.h"
#include "UiTestSupport.h"

#include <vector>

using namespace uitest;

namespace
{
// A full press and release in the middle, as the framework delivers a click.
void click (juce::Button& b)
{
    const auto centre = b.getLocalBounds().toFloat().getCentre();
    // Button keeps its mouse handlers protected while Component's are public; the virtual call
    // still ends in Button's own code.
    auto& component = static_cast<juce::Component&> (b);
    component.mouseDown (pressAt (b, centre));
    component.mouseUp (pressAt (b, centre));
}

// A two-frame strip whose frames are told apart by colour: red on top, blue below.
juce::Image twoFrameStrip()
{
    // Frames of 300 x 300 are scaled down to 40 x 40 in the cases below. Each is one flat colour,
    // so resampling cannot alter its interior and exact comparison is possible.
    juce::Image strip (juce::Image::ARGB, 300, 600, true);
    juce::Graphics g (strip);
    g.setColour (juce::Colours::red);
    g.fillRect (0, 0, 300, 300);
    g.setColour (juce::Colours::blue);
    g.fillRect (0, 300, 300, 300);
    return strip;
}

// The destination is the centred square whose side is the shorter edge. For 40 x 60 the side is 40
// and the spare height 20 is halved, giving y = 10.
struct FilmStripCase
{
    int width, height;
    bool on;
    juce::Rectangle<int> destination;
    juce::uint32 frameColour;
};

const FilmStripCase filmStripCases[] = {
    { 60, 40, false, { 10, 0, 40, 40 }, 0xFFFF0000u },
    { 60, 40, true, { 10, 0, 40, 40 }, 0xFF0000FFu },
    { 40, 60, true, { 0, 10, 40, 40 }, 0xFF0000FFu },
    { 61, 40, false, { 10, 0, 40, 40 }, 0xFFFF0000u }, // x = 10.5 rounds to the even neighbour
    { 63, 40, false, { 12, 0, 40, 40 }, 0xFFFF0000u }, // x = 11.5 rounds up to 12
};
} // namespace

// Has no shared set-up: each case builds its own button, so no strip or toggle state carries over
// from one row to the next.
class ImageButtonFilmStrip : public ::testing::TestWithParam<FilmStripCase> {};

// Sorts every pixel into one of three zones: clear outside the square, the exact frame colour
// inside it, and a one-pixel ring between them with a small tolerance.
TEST_P (ImageButtonFilmStrip, DrawsTheStateFrameIntoTheCentredSquare)
{
    const auto& c = GetParam();
    TessivarImageButton button ("Power");
    button.setSize (c.width, c.height);
    button.setFilmStrip (twoFrameStrip(), 2);
    button.setToggleState (c.on, juce::dontSendNotification);

    const auto image = render (button);
    const juce::Colour frame (c.frameColour);

    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (! c.destination.contains (x, y))
            {
                // ASSERT ends the case at the first wrong pixel; a misplaced square would
                // otherwise report hundreds of them.
                ASSERT_EQ (pixel.getAlpha(), 0) << "at " << x << ", " << y;
            }
            else if (c.destination.reduced (1).contains (x, y))
            {
                ASSERT_EQ (pixel.getARGB(), frame.getARGB()) << "at " << x << ", " << y;
            }
            else
            {
                // The resampler may soften the outermost ring a little, but only towards clear.
                ASSERT_GT (pixel.getAlpha(), 0xF0) << "at " << x << ", " << y;
                // Alpha is forced to full before comparing, so only the colour counts here. Blue
                // bleeding into the red frame across the boundary at row 300 would fail.
                ASSERT_EQ (pixel.withAlpha ((juce::uint8) 0xFF).getARGB(), frame.getARGB()) << "at " << x << ", " << y;
            }
        }
}

INSTANTIATE_TEST_SUITE_P (Buttons, ImageButtonFilmStrip, ::testing::ValuesIn (filmStripCases),
                          [] (const auto& info)
                          {
                              const auto& c = info.param;
                              // Size and state together must stay unique within the table, since
                              // they form the test's name, such as 60x40Off.
                              return std::to_string (c.width) + "x" + std::to_string (c.height) + (c.on ? "On" : "Off");
                          });

TEST (Buttons, ImageButtonWithoutAStripDrawsNothingButStillToggles)
{
    TessivarImageButton button ("Power");
    button.setSize (60, 40);
    // A hidden Button ignores presses, so the clicks below would not toggle it without this.
    button.setVisible (true);

    EXPECT_TRUE (! anyPainted (render (button)));

    click (button);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (! anyPainted (render (button)));

    click (button);
    EXPECT_FALSE (button.getToggleState());
}

TEST (Buttons, ImageButtonShowsTheLastFrameWhenOnAndSurvivesAZeroFrameCount)
{
    // Three frames, each a different colour: off shows the first, on the last.
    juce::Image strip (juce::Image::ARGB, 10, 30, true);
    {
        juce::Graphics g (strip);
        g.setColour (juce::Colours::red);   g.fillRect (0, 0, 10, 10);
        g.setColour (juce::Colours::lime);  g.fillRect (0, 10, 10, 10);
        g.setColour (juce::Colours::blue);  g.fillRect (0, 20, 10, 10);
    }

    TessivarImageButton button ("Power");
    button.setSize (10, 10);
    button.setFilmStrip (strip, 3);
    EXPECT_EQ (render (button).getPixelAt (5, 5), juce::Colours::red);
    button.setToggleState (true, juce::dontSendNotification);
    // With three frames the last is index 2, rows 20 to 29 of the strip. Lime here would mean that
    // the toggle state had been used directly as the frame index.
    EXPECT_EQ (render (button).getPixelAt (5, 5), juce::Colours::blue);

    // A count below one is taken as a single frame: the whole strip, squeezed into the square.
    button.setFilmStrip (strip, 0);
    // All 30 rows now share 10, about 3.3 for each colour, so red is left at the top and blue at
    // the bottom. Drawing only the first third would leave row 9 red.
    const auto squeezed = render (button);
    EXPECT_EQ (squeezed.getPixelAt (5, 0), juce::Colours::red);
    EXPECT_EQ (squeezed.getPixelAt (5, 9), juce::Colours::blue);
}

//==============================================================================
namespace
{
enum class LedSource { none, off, on };

struct LedCase
{
    const char* name;
    LedSource source;
    bool lit;
};

const LedCase ledCases[] = {
    { "noSource", LedSource::none, false },
    { "sourceOff", LedSource::off, false },
    { "sourceOn", LedSource::on, true },
};
} // namespace

class PowerLedState : public ::testing::TestWithParam<LedCase> {};

TEST_P (PowerLedState, LightsOnlyWhileTheSourceIsOn)
{
    const auto& c = GetParam();
    TessivarImageButton source ("Power");
    // Off for the unconnected case too; there the LED is never given this button.
    source.setToggleState (c.source == LedSource::on, juce::dontSendNotification);

    // Declared after the source and therefore destroyed before it, so the button it points to
    // outlives it.
    TessivarPowerLed led;
    led.setSize (9, 9);
    if (c.source != LedSource::none)
        led.sourceButton = &source;

    const auto centre = render (led).getPixelAt (4, 4);

    if (c.lit)
    {
        EXPECT_GT (centre.getGreen(), 0x80);
        // Green must also lead red by more than 48, which rules out a white or amber lamp that
        // merely has a bright green channel.
        EXPECT_GT (centre.getGreen(), centre.getRed() + 0x30);
    }
    else
    {
        EXPECT_LT (centre.getGreen(), 0x40);
        EXPECT_LT (centre.getRed(), 0x40);
        EXPECT_LT (centre.getBlue(), 0x40);
    }
}

INSTANTIATE_TEST_SUITE_P (Buttons, PowerLedState, ::testing::ValuesIn (ledCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Buttons, PowerLedFollowsTheSourceAtEveryPaintAndKeepsToTheCentredSquare)
{
    TessivarImageButton source ("Power");
    TessivarPowerLed led;
    // The spare width of 20 puts the square at x 10 to 19. The probes below skip columns 9 and 20,
    // right beside its edges.
    led.setSize (30, 10);
    led.sourceButton = &source;

    const auto off = render (led);
    // Nothing notifies the LED of this change, so the next render differs only if painting reads
    // the source's state afresh.
    source.setToggleState (true, juce::dontSendNotification);
    const auto on = render (led);

    EXPECT_NE (off.getPixelAt (15, 5), on.getPixelAt (15, 5));

    // The LED is the 10 x 10 square in the middle; either side stays clear.
    for (int y = 0; y < 10; ++y)
        for (int x : { 0, 5, 8, 21, 24, 29 })
            EXPECT_EQ (on.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

//==============================================================================
namespace
{
// How much of each pixel inside the caption's band the caption covers (0..1), judged by
// the blue channel: the caption colours are far bluer than either body colour.
std::vector<float> captionCoverage (const juce::Image& image, bool on, bool down)
{
    const auto text = on ? juce::Colour (0xFFE6E8EAu) : juce::Colour (0xFF8A8F96u);
    // The pressed body is darker, so each state needs its own zero point. For a raised key that is
    // on, body blue is 20 and text blue 234: a pixel of 127 gives (127 - 20) / (234 - 20) = 0.5.
    const auto body = on ? (down ? juce::Colour (0xFF835A10u) : juce::Colour (0xFFA47114u))
                         : (down ? juce::Colour (0xFF1C1D1Fu) : juce::Colour (0xFF232527u));
    std::vector<float> coverage;

    // Rows and columns that lie inside the body both up and down.
    for (int y = 7; y < image.getHeight() - 7; ++y)
        for (int x = 6; x < image.getWidth() - 6; ++x)
            coverage.push_back ((float) (image.getPixelAt (x, y).getBlue() - body.getBlue())
                                / (float) (text.getBlue() - body.getBlue()));

    // Values run row by row and are not clamped, so speckles can push one slightly below 0. A 66 x
    // 42 key gives 28 rows of 54, or 1512 values; images of equal size can be compared index by
    // index.
    return coverage;
}

int countCovered (const std::vector<float>& coverage)
{
    return (int) std::count_if (coverage.begin(), coverage.end(), [] (float c) { return c > 0.5f; });
}

// Speckles under the caption shade it by a few percent at most; a shifted caption differs by whole pixels.
float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    // Vectors of different length get a huge difference, so an upper limit on the result fails.
    // Two empty ones give 0, which is no proof of a match.
    float largest = a.size() == b.size() ? 0.0f : 1.0e9f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = juce::jmax (largest, std::abs (a[i] - b[i]));
    return largest;
}

struct RubberCase
{
    int width, height;
    bool on;
};

const RubberCase rubberCases[] = {
    { 66, 42, true }, { 66, 42, false }, { 66, 50, true }, { 50, 30, false },
};
} // namespace

class RubberKeyPress : public ::testing::TestWithParam<RubberCase> {};

TEST_P (RubberKeyPress, BodyDropsAndDarkensWhileTheCaptionStaysPut)
{
    const auto& c = GetParam();
    TessivarRubberButton key ("Clip");
    key.setSize (c.width, c.height);
    key.setToggleState (c.on, juce::dontSendNotification);

    const auto up = render (key);
    // Sets the pressed look directly, with no mouse event, so the toggle state and with it the
    // expected palette stay the same.
    key.setState (juce::Button::buttonDown);
    const auto down = render (key);
    key.setState (juce::Button::buttonNormal);
    const auto released = render (key);

    const auto upCaption = captionCoverage (up, c.on, false);
    // Guards the next check: a key without a caption would have nothing that could shift and would
    // pass it.
    EXPECT_GT (countCovered (upCaption), 10);
    // Each image is measured against its own body colour, so the darkening cancels out and only a
    // moved or altered caption remains.
    EXPECT_LT (largestDifference (upCaption, captionCoverage (down, c.on, true)), 0.15f);

    // Row 1 holds the top of the body only while up, the last row the bottom only while down.
    const auto mid = c.width / 2;
    // Compares alpha, not colour: the body's edge moves off this row when the key goes down. The
    // margin of 30 keeps a faint difference from counting as movement.
    EXPECT_GT (up.getPixelAt (mid, 1).getAlpha(), down.getPixelAt (mid, 1).getAlpha() + 30);
    EXPECT_GT (down.getPixelAt (mid, c.height - 1).getAlpha(), up.getPixelAt (mid, c.height - 1).getAlpha() + 30);

    // Left of the caption, inside the rim: the body colour, darker while down (speckles aside).
    const auto bodyColour = c.on ? juce::Colour (0xFFA47114u) : juce::Colour (0xFF232527u);
    const auto downColour = c.on ? juce::Colour (0xFF835A10u) : juce::Colour (0xFF1C1D1Fu);
    // Allows 10 per channel for speckles. For a key that is on, the raised and pressed reds are
    // 164 and 131, too far apart to be confused.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 10 && std::abs (a.getGreen() - b.getGreen()) <= 10
               && std::abs (a.getBlue() - b.getBlue()) <= 10;
    };
    EXPECT_TRUE (near (up.getPixelAt (5, c.height / 2), bodyColour)) << up.getPixelAt (5, c.height / 2).toString();
    EXPECT_TRUE (near (down.getPixelAt (5, c.height / 2), downColour)) << down.getPixelAt (5, c.height / 2).toString();

    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ (released.getPixelAt (x, y), up.getPixelAt (x, y)) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P (Buttons, RubberKeyPress, ::testing::ValuesIn (rubberCases),
                          [] (const auto& info)
                          {
                              const auto& c = info.param;
                              return std::to_string (c.width) + "x" + std::to_string (c.height) + (c.on ? "On" : "Off");
                          });

TEST (Buttons, RubberKeyBodyColoursFollowTheSkinPalette)
{
    // Ties the literal colours used above to their palette sources. darker divides each channel by
    // 1 + amount and drops the fraction: 255 / 1.55 = 164.5 becomes 0xA4, and 164 / 1.25 = 131.2
    // becomes 0x83.
    EXPECT_EQ (juce::Colour (0xFFFFB020u).darker (0.55f).getARGB(), 0xFFA47114u);
    EXPECT_EQ (juce::Colour (0xFFA47114u).darker (0.25f).getARGB(), 0xFF835A10u);
    EXPECT_EQ (juce::Colour (0xFF232527u).darker (0.25f).getARGB(), 0xFF1C1D1Fu);
}

TEST (Buttons, RubberKeySpeckleComesFromTheCaptionAsWritten)
{
    // The hash multiplies by 31 and adds the next character: from C = 67, l gives 2185, i gives
    // 67840 and p gives 2103152. Another result would mean a different number for the same
    // caption.
    EXPECT_EQ (juce::String ("Clip").hashCode(), 2103152);
    EXPECT_EQ (juce::String ("Limit").hashCode(), 73423771);

    const auto paint = [] (const juce::String& label)
    {
        // A new key for each call, so equal images cannot come from something one instance has
        // kept.
        TessivarRubberButton key (label);
        key.setSize (66, 42);
        return render (key);
    };

    const auto clip = paint ("Clip");
    const auto clipAgain = paint ("Clip");
    const auto shouted = paint ("CLIP");

    // Both show CLIP; only the texture, seeded from the caption unchanged, tells them apart.
    EXPECT_LT (largestDifference (captionCoverage (clip, false, false), captionCoverage (shouted, false, false)), 0.15f);

    // The starting values suit the two questions: one unequal pixel disproves identical, and one
    // is enough to prove differs.
    bool identical = true, differs = false;
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 66; ++x)
        {
            identical = identical && clip.getPixelAt (x, y) == clipAgain.getPixelAt (x, y);
            differs = differs || clip.getPixelAt (x, y) != shouted.getPixelAt (x, y);
        }

    EXPECT_TRUE (identical);
    EXPECT_TRUE (differs);
}

TEST (Buttons, RubberKeyCaptionIsLightWhenOnAndDimWhenOff)
{
    TessivarRubberButton key ("Limit");
    key.setSize (66, 42);
    key.setVisible (true);
    EXPECT_EQ (key.getName(), "Limit");

    const auto brightest = [] (const juce::Image& image)
    {
        // The body's blue is at most 39 in either state, far below the caption's, so the maximum
        // over the whole image comes from the lettering.
        int best = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getBlue());
        return best;
    };

    const auto off = brightest (render (key));
    click (key);
    ASSERT_TRUE (key.getToggleState());
    const auto on = brightest (render (key));

    // textDim's blue is 0x96, textLight's 0xEA; glyph cores reach the full colour.
    EXPECT_NEAR (off, 0x96, 6);
    // The accepted ranges are 144 to 156 when off and 228 to 240 when on, so one state cannot pass
    // for the other.
    EXPECT_NEAR (on, 0xEA, 6);

    click (key);
    EXPECT_FALSE (key.getToggleState());
}
