#include "BrisquelMonogram.h"

#include "PrefilteredImage.h"

namespace
{
// The image fitted into the bounds, keeping its proportions, centred.
juce::Rectangle<int> fittedPlace (const juce::Image& image, int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;
    const auto iw = (float) image.getWidth();
    const auto ih = (float) image.getHeight();

    const auto scale = juce::jmin (w / iw, h / ih);
    const auto dw = (int) (iw * scale);
    const auto dh = (int) (ih * scale);
    return { (int) (w * 0.5f - (float) dw * 0.5f), (int) (h * 0.5f - (float) dh * 0.5f), dw, dh };
}
} // namespace

BrisquelMonogram::BrisquelMonogram()
{
   #if JUCE_TARGET_HAS_BINARY_DATA
    image = juce::ImageCache::getFromMemory (BinaryData::brisquel_monogram_png, BinaryData::brisquel_monogram_pngSize);
   #endif

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

BrisquelMonogram::~BrisquelMonogram() = default;

void BrisquelMonogram::mouseDown (const juce::MouseEvent&)
{
    // The action is on the press, whichever button and wherever in the bounds.
    if (onClick)
        onClick();
}

void BrisquelMonogram::resized()
{
    // Twenty times smaller in the header than in its image: reduced once for this size.
    if (image.isValid())
    {
        const auto place = fittedPlace (image, getWidth(), getHeight());
        imageAtSize = PrefilteredImage::get (image, place.getWidth(), place.getHeight());
    }
}

void BrisquelMonogram::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;

    const auto place = fittedPlace (image, getWidth(), getHeight());

    // The copy resized made for this size; the full image only if it made none.
    auto source = PrefilteredImage::find (image, place.getWidth(), place.getHeight());
    if (! source.isValid())
        source = image;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (source, place.getX(), place.getY(), place.getWidth(), place.getHeight(),
                 0, 0, source.getWidth(), source.getHeight());
}
