#pragma once

// Shared by the UI tests: render components into images, compare and scan their pixels
// and fake mouse presses, all without a display.

#include <JuceHeader.h>

namespace uitest
{
// The component and its children as they would appear, on a transparent image of the
// component's size (at least 1 x 1).
inline juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return false;

    return true;
}

// Whether anything at all was painted: any pixel not fully transparent.
inline bool anyPainted (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour (x, y).getAlpha() != 0)
                return true;

    return false;
}

// A mouse event at p on c, as the framework delivers it to c's own handlers.
inline juce::MouseEvent pressAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods,
                                 int numberOfClicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, p, now, numberOfClicks, false);
}

// A left-button press. A separate overload rather than a default: ModifierKeys converts
// silently from int, so a click count could otherwise pass for modifier flags.
inline juce::MouseEvent pressAt (juce::Component& c, juce::Point<float> p, int numberOfClicks = 1)
{
    return pressAt (c, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), numberOfClicks);
}
} // namespace uitest
