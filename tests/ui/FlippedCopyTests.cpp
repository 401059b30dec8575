#include <JuceHeader.h>
#include <gtest/gtest.h>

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
