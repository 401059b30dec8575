/*
 * Paints the monogram through a software renderer that logs image draws, then checks the size of
 * the source image, the box it lands in and the resampling quality. A component of a chosen size
 * goes through recordPaint, and the resulting list is compared with fixed boxes, or must be bare
 * when the component has no area. The press tests skip painting: they call the mouse handlers
 * directly and count the callbacks.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "BrisquelMonogram.h"
#include "UiTestSupport.h"

#include <vector>

namespace
{
// Renders for real and notes each image drawn: its size, where it lands and at what quality.
class ImageRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    struct Draw
    {
        int sourceWidth, sourceHeight;
        juce::Rectangle<float> destination;
        juce::Graphics::ResamplingQuality quality;
    };

    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override
    {
        // drawImage is not told the quality, so the latest setting is kept here to be stored with
        // the next draw.
        quality = q;
        juce::LowLevelGraphicsSoftwareRenderer::setInterpolationQuality (q);
    }

    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        // The destination is the image's own bounds mapped through the transform of this call
        // alone; an origin or transform set on the context earlier is not included.
        draws.push_back ({ image.getWidth(), image.getHeight(),
                           image.getBounds().toFloat().transformedBy (t), quality });
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, t);
    }

    std::vector<Draw> draws;

private:
    juce::Graphics::ResamplingQuality quality = juce::Graphics::mediumResamplingQuality;
};

std::vector<ImageRecorder::Draw> recordPaint (BrisquelMonogram& monogram)
{
    // A component with no width or height still gets a target of at least 1 px a side, so an empty
    // log comes from paint itself and not from an invalid target.
    juce::Image target (juce::Image::ARGB, juce::jmax (1, monogram.getWidth()), juce::jmax (1, monogram.getHeight()), true);
    ImageRecorder recorder (target);
    {
        juce::Graphics g (recorder);
        monogram.paint (g);
    }
    return recorder.draws;
}

// Drawn at more than a 2:1 reduction, the picture comes from a copy reduced to exactly
// the destination's size; otherwise from the full image.
struct FitCase
{
    const char* name;
    int width, height;
    juce::Rectangle<int> destination;
    bool fromReducedCopy;
};

// The picture is 1010 x 911. In a 50 x 50 box the width limits it: 911 x 50 / 1010 = 45.1, so 45
// px high, and the spare 5 px put the top at 2. In 606 x 546 the height limits it to 605 px wide,
// a reduction of about 1.67, so the full image is used.
const FitCase fitCases[] = {
    { "editorBox50x50", 50, 50, { 0, 2, 50, 45 }, true },
    { "wide100x50", 100, 50, { 22, 0, 55, 50 }, true },
    { "tall50x100", 50, 100, { 0, 27, 50, 45 }, true },
    { "overHalf606x546", 606, 546, { 0, 0, 605, 546 }, false },
    { "natural1010x911", 1010, 911, { 0, 0, 1010, 911 }, false },
};
} // namespace

class MonogramFit : public ::testing::TestWithParam<FitCase> {};

TEST_P (MonogramFit, DrawsTheWholePictureFittedAndCentred)
{
   #if ! JUCE_TARGET_HAS_BINARY_DATA
    GTEST_SKIP() << "built without the embedded skin: the monogram has no picture to fit";
   #endif

    const auto& c = GetParam();
    BrisquelMonogram monogram;
    monogram.setSize (c.width, c.height);

    const auto draws = recordPaint (monogram);
    // Fatal on purpose: front() below needs an entry, and a second draw would leave it unclear
    // which one is being measured.
    ASSERT_EQ (draws.size(), 1u);

    const auto& d = draws.front();
    // The source size is what tells the two paths apart: the reduced copy has the destination's
    // size, the full image its natural one.
    EXPECT_EQ (d.sourceWidth, c.fromReducedCopy ? c.destination.getWidth() : 1010);
    EXPECT_EQ (d.sourceHeight, c.fromReducedCopy ? c.destination.getHeight() : 911);
    EXPECT_EQ (d.quality, juce::Graphics::highResamplingQuality);

    const auto dest = d.destination;
    EXPECT_NEAR (dest.getX(), (float) c.destination.getX(), 1.0e-3f);
    EXPECT_NEAR (dest.getY(), (float) c.destination.getY(), 1.0e-3f);
    EXPECT_NEAR (dest.getWidth(), (float) c.destination.getWidth(), 1.0e-3f);
    EXPECT_NEAR (dest.getHeight(), (float) c.destination.getHeight(), 1.0e-3f);
}

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P (Monogram, MonogramFit, ::testing::ValuesIn (fitCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Monogram, AnEmptyBoxDrawsNothing)
{
    for (const auto& size : { juce::Point<int> (0, 50), juce::Point<int> (50, 0), juce::Point<int> (0, 0) })
    {
        BrisquelMonogram monogram;
        monogram.setSize (size.x, size.y);
        EXPECT_TRUE (recordPaint (monogram).empty()) << size.x << " x " << size.y;
    }
}

TEST (Monogram, EveryPressAnywhereCallsOnClickAndReleasesDoNot)
{
    BrisquelMonogram monogram;
    monogram.setSize (50, 50);
    int clicks = 0;
    monogram.onClick = [&] { ++clicks; };

    struct Press { juce::Point<float> position; juce::ModifierKeys::Flags button; };
    const Press presses[] = {
        { { 25.0f, 25.0f }, juce::ModifierKeys::leftButtonModifier },
        { { 0.0f, 0.0f }, juce::ModifierKeys::rightButtonModifier },   // a corner outside the picture
        { { 49.5f, 49.5f }, juce::ModifierKeys::middleButtonModifier },
        { { 25.0f, 1.0f }, juce::ModifierKeys::noModifiers },
    };

    // Raised once per press and compared again after the release, so a callback fired by mouseUp
    // would show as one click too many.
    int expected = 0;
    for (const auto& p : presses)
    {
        const auto event = uitest::pressAt (monogram, p.position, juce::ModifierKeys (p.button));
        monogram.mouseDown (event);
        EXPECT_EQ (clicks, ++expected);
        monogram.mouseUp (event);
        EXPECT_EQ (clicks, expected);
    }

    // Without a callback a press does nothing at all.
    monogram.onClick = nullptr;
    monogram.mouseDown (uitest::pressAt (monogram, { 25.0f, 25.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (clicks, expected);
}

TEST (Monogram, ShowsAPointingHandAndLetsTheHeaderShowThrough)
{
    BrisquelMonogram monogram;
    EXPECT_TRUE (monogram.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_FALSE (monogram.isOpaque());
    EXPECT_TRUE (monogram.getName().isEmpty());
}
