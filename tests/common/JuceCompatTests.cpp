/*
 * Pins the behaviour of the tessivar wrappers around JUCE for float comparison, font creation and
 * text width. The comparison is table driven, while the font tests build a font from FontOptions
 * and check either what it reports or what it draws. For slant, reported style flags are not
 * enough, so the text is rendered into an image and the position of its ink is measured. Those
 * drawing tests depend on the fonts installed on the machine.
 */
#include <gtest/gtest.h>

#include "JuceCompat.h"
#include "ui/UiTestSupport.h"

namespace
{
struct ApproxCase
{
    float a, b;
    bool equal;
};

// Cases where JUCE 7's relative-only comparison and JUCE 8's default differ, and the
// ones that must agree.
class ApproximatelyEqual : public ::testing::TestWithParam<ApproxCase> {};

// Both argument orders are checked because a tolerance scaled by just one of the operands would
// make the answer depend on the order.
TEST_P (ApproximatelyEqual, MatchesJuce8Defaults)
{
    const auto c = GetParam();
    EXPECT_EQ (tessivar::approximatelyEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ (tessivar::approximatelyEqual (c.b, c.a), c.equal);
}

// The rows at 0 pin an inclusive absolute tolerance of FLT_MIN, and the rows at 1 a relative one
// of FLT_EPSILON. Near 100 neighbouring floats lie 2^-17, about 7.6e-6, apart, which is less than
// 100 * FLT_EPSILON, about 1.2e-5, so they still count as equal.
INSTANTIATE_TEST_SUITE_P (Cases, ApproximatelyEqual,
                          ::testing::Values (ApproxCase { 0.0f, 0.0f, true },
                                             ApproxCase { 0.0f, FLT_MIN, true },
                                             ApproxCase { 0.0f, FLT_MIN * 2.0f, false },
                                             ApproxCase { 0.0f, -0.0f, true },
                                             ApproxCase { 1.0f, 1.0f + FLT_EPSILON, true },
                                             ApproxCase { 1.0f, 1.0f + 2.0f * FLT_EPSILON, false },
                                             ApproxCase { 100.0f, std::nextafter (100.0f, 200.0f), true },
                                             ApproxCase { 0.3f, 0.8f, false },
                                             ApproxCase { 20.0f, 20.01f, false }));

TEST (FontOptions, EmptyNameMeansDefaultSansAndKerningIsApplied)
{
    const auto font = tessivar::makeFont (tessivar::FontOptions ({}, 11.0f, juce::Font::bold).withKerningFactor (0.14f));
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (font.getHeight(), 11.0f);
    EXPECT_TRUE (font.isBold());
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.14f);
}

TEST (StringWidth, CountsTrailingSpacesAndGrowsWithText)
{
    const auto font = tessivar::makeFont (tessivar::FontOptions (14.0f));
    const auto ab = tessivar::getStringWidth (font, "AB");
    EXPECT_GT (ab, 0.0f);
    // Measuring by ink bounds would give both strings the same width, so this fails unless the
    // advance of the trailing spaces is counted.
    EXPECT_GT (tessivar::getStringWidth (font, "AB  "), ab);
    EXPECT_EQ (tessivar::getStringWidth (font, ""), 0.0f);
}
} // namespace

namespace
{
// Where a text's ink lies, as the horizontal centre of its coverage in the upper and in
// the lower half of its ink rows.
struct InkLean
{
    // Kept beside the centres so that a caller can also compare two renderings pixel by pixel.
    juce::Image image;
    // Both stay 0 when the text leaves no ink.
    float upperCentreX = 0.0f, lowerCentreX = 0.0f;
};

// Draws the text centred in white on a transparent image, finds the first and last rows with ink,
// then takes the alpha-weighted mean x of the rows above and below the middle. Upper minus lower
// centre is then the lean, positive when the text slants to the right.
InkLean drawInk (const juce::Font& font, const juce::String& text)
{
    InkLean ink;
    ink.image = juce::Image (juce::Image::ARGB, 240, 80, true, juce::SoftwareImageType());

    {
        // The inner scope ends the Graphics object before the pixels are read.
        juce::Graphics g (ink.image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, ink.image.getBounds(), juce::Justification::centred, false);
    }

    const juce::Image::BitmapData data (ink.image, juce::Image::BitmapData::readOnly);
    int top = -1, bottom = -1;

    for (int y = 0; y < ink.image.getHeight(); ++y)
        for (int x = 0; x < ink.image.getWidth(); ++x)
            if (data.getPixelColour (x, y).getAlpha() != 0)
            {
                // Rows are visited downwards, so the first hit fixes top and the latest one is the
                // bottom.
                if (top < 0)
                    top = y;
                bottom = y;
            }

    // Without ink both rows are still -1, and the loop below would read outside the image.
    if (top < 0)
        return ink;

    // Integer division gives an odd middle row to the upper half: rows 20 to 50 split at 35 into
    // 16 upper and 15 lower rows.
    const auto middle = (top + bottom) / 2;
    double sums[2] {}, weights[2] {};

    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < ink.image.getWidth(); ++x)
        {
            const auto a = (double) data.getPixelColour (x, y).getAlpha();
            const auto half = y <= middle ? 0 : 1;
            sums[half] += a * x;
            weights[half] += a;
        }

    // A half with ink weighs at least 1, so the clamp acts just on an empty half, such as the
    // lower one when all ink is in a single row, and yields 0 instead of dividing by zero.
    ink.upperCentreX = (float) (sums[0] / juce::jmax (weights[0], 1.0));
    ink.lowerCentreX = (float) (sums[1] / juce::jmax (weights[1], 1.0));
    return ink;
}

// Vertical strokes only, so an upright face puts the upper and lower ink at the same x
// and a slanted one puts the upper ink to the right.
TEST (FontOptions, ItalicAndBoldItalicAreSlantedFacesOfTheDefaultFamily)
{
    for (const auto weight : { (int) juce::Font::plain, (int) juce::Font::bold })
    {
        SCOPED_TRACE (weight == juce::Font::bold ? "bold" : "plain");
        const auto upright = drawInk (tessivar::makeFont (tessivar::FontOptions ({}, 40.0f, weight)), "lIl");
        const auto italicFont = tessivar::makeFont (tessivar::FontOptions ({}, 40.0f, weight | juce::Font::italic));
        const auto slanted = drawInk (italicFont, "lIl");

        EXPECT_TRUE (italicFont.isItalic());
        EXPECT_EQ (italicFont.isBold(), weight == juce::Font::bold) << italicFont.getTypefaceStyle();
        // A font can report itself italic and still be drawn with the upright face, which the
        // flags above would not reveal.
        EXPECT_FALSE (uitest::samePixels (upright.image, slanted.image)) << "the italic request drew the upright face";
        EXPECT_NEAR (upright.upperCentreX - upright.lowerCentreX, 0.0f, 0.5f);
        EXPECT_GT (slanted.upperCentreX - slanted.lowerCentreX, 1.5f) << italicFont.getTypefaceStyle();
    }
}

TEST (FontOptions, UprightRequestsKeepTheirFace)
{
    // The style name is compared because it also tells apart faces that would give the same bold
    // and italic flags.
    EXPECT_EQ (tessivar::makeFont (tessivar::FontOptions ({}, 12.0f, juce::Font::plain)).getTypefaceStyle(), "Regular");
    EXPECT_EQ (tessivar::makeFont (tessivar::FontOptions ({}, 12.0f, juce::Font::bold)).getTypefaceStyle(), "Bold");
}
} // namespace
