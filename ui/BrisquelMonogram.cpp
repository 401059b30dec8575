#include "BrisquelMonogram.h"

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

void BrisquelMonogram::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto iw = (float) image.getWidth();
    const auto ih = (float) image.getHeight();

    const auto scale = juce::jmin (w / iw, h / ih);
    const auto dw = (int) (iw * scale);
    const auto dh = (int) (ih * scale);
    const auto dx = (int) (w * 0.5f - (float) dw * 0.5f);
    const auto dy = (int) (h * 0.5f - (float) dh * 0.5f);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, dx, dy, dw, dh, 0, 0, image.getWidth(), image.getHeight());
}
