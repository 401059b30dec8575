#include <gtest/gtest.h>

#include "JuceCompat.h"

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

TEST_P (ApproximatelyEqual, MatchesJuce8Defaults)
{
    const auto c = GetParam();
    EXPECT_EQ (tessivar::approximatelyEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ (tessivar::approximatelyEqual (c.b, c.a), c.equal);
}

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
    EXPECT_GT (tessivar::getStringWidth (font, "AB  "), ab);
    EXPECT_EQ (tessivar::getStringWidth (font, ""), 0.0f);
}
} // namespace
