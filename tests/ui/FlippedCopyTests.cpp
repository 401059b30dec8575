#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "FlipCancellingImage.h"

namespace
{
juce::Image drawFlipped (const juce::Image& source, juce::Graphics::ResamplingQuality quality)
{
    juce::Image target (juce::Image::ARGB, source.getWidth(), source.getHeight(), true);
    juce::LowLevelGraphicsSoftwareRenderer renderer (target);
    renderer.addTransform (juce::AffineTransform::verticalFlip ((float) source.getHeight()));
    juce::Graphics g (renderer);
    g.setImageResamplingQuality (quality);
    g.drawImageAt (source, 0, 0);
    return target;
}

int pixelsOffByRows (const juce::Image& source, const juce::Image& flipped, int rowShift)
{
    const int w = source.getWidth(), h = source.getHeight();
    int wrong = 0;

    // The outermost pixels depend on how the renderer rounds the image's edges; the
    // interior shows whether each pixel is taken from the right place.
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x)
            wrong += flipped.getPixelAt (x, h - 1 - y) != source.getPixelAt (x, y + rowShift);

    return wrong;
}

// The Unity peer paints the editor through a vertical flip, so the cached background and
// needle face are resampled on every frame. The default filtered sampling keeps that an
// exact copy; nearest-pixel sampling, tempting for speed, lands one row off.
TEST (FlippedCopy, FilteredSamplingCopiesExactlyWhereNearestSamplingShiftsARow)
{
    juce::Image source (juce::Image::ARGB, 97, 61, true);
    juce::Random random (5);

    for (int y = 0; y < source.getHeight(); ++y)
        for (int x = 0; x < source.getWidth(); ++x)
            source.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));

    EXPECT_EQ (pixelsOffByRows (source, drawFlipped (source, juce::Graphics::mediumResamplingQuality), 0), 0);
    EXPECT_GT (pixelsOffByRows (source, drawFlipped (source, juce::Graphics::lowResamplingQuality), 0), 0);
    EXPECT_EQ (pixelsOffByRows (source, drawFlipped (source, juce::Graphics::lowResamplingQuality), 1), 0);
}
} // namespace

namespace
{
juce::Image noiseImage (int w, int h, bool opaque)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Random random (11);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto argb = (juce::uint32) random.nextInt();
            image.setPixelAt (x, y, juce::Colour (opaque ? (argb | 0xff000000u) : argb));
        }

    return image;
}

int countDifferences (const juce::Image& a, const juce::Image& b, int flipRowsOfB)
{
    int wrong = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            wrong += a.getPixelAt (x, y) != b.getPixelAt (x, flipRowsOfB ? a.getHeight() - 1 - y : y);

    return wrong;
}

struct FlipCase
{
    int w, h, x, y;
    bool opaque;
};

// Drawn in a plain context the copy reproduces the cached image; drawn under the host's
// flip it reproduces the flipped image, as a blit would.
TEST (FlipCancellingImage, DrawsTheCachedPixelsExactlyWithAndWithoutTheHostFlip)
{
    for (const auto c : { FlipCase { 97, 61, 0, 0, true }, FlipCase { 40, 30, 7, 5, false }, FlipCase { 3, 2, 0, 0, true } })
    {
        const auto upright = noiseImage (c.w, c.h, c.opaque);
        FlipCancellingImage copy;
        copy.update (upright);
        ASSERT_TRUE (copy.isValid());

        const int cw = c.w + c.x, ch = c.h + c.y;
        juce::Image plain (juce::Image::ARGB, cw, ch, true), flipped (juce::Image::ARGB, cw, ch, true);

        {
            juce::Graphics g (plain);
            copy.draw (g, c.x, c.y);
        }
        {
            juce::LowLevelGraphicsSoftwareRenderer renderer (flipped);
            renderer.addTransform (juce::AffineTransform::verticalFlip ((float) ch));
            juce::Graphics g (renderer);
            copy.draw (g, c.x, c.y);
        }

        // In the plain context the copy is resampled, and the renderer leaves the target's
        // last column a shade translucent; under the host's flip it is a blit.
        const int judged = juce::jmin (c.w, cw - 1 - c.x);
        EXPECT_EQ (countDifferences (plain.getClippedImage ({ c.x, c.y, judged, c.h }), upright.getClippedImage ({ 0, 0, judged, c.h }), false), 0) << c.w;
        EXPECT_EQ (countDifferences (flipped.getClippedImage ({ c.x, 0, c.w, c.h }), upright, true), 0) << c.w;
    }

    FlipCancellingImage empty;
    empty.update ({});
    EXPECT_FALSE (empty.isValid());
}
} // namespace
