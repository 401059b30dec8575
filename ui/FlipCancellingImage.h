#pragma once

#include <JuceHeader.h>

#include <cstring>

// JUCE's Unity peer paints the editor through a vertical flip (Unity textures start at
// the bottom row), and under any transform but a translation the software renderer
// resamples every image it draws: for the full-size cached background that costs more
// than the rest of a frame. This keeps an upside-down copy of a cached image, with a
// border of repeated edge pixels, and draws it through a flip of its own: under the peer's flip the
// two cancel and the renderer blits the pixels (the border falls outside the component
// and is clipped away); in an unflipped context the copy is resampled back upright.
class FlipCancellingImage
{
public:
    void update (const juce::Image& image)
    {
        if (! image.isValid())
        {
            reset();
            return;
        }

        const auto upright = image.convertedToFormat (juce::Image::ARGB);
        const int w = upright.getWidth(), h = upright.getHeight();
        flipped = juce::Image (juce::Image::ARGB, w + 2 * border, h + 2 * border, false);
        uprightHeight = h;

        const juce::Image::BitmapData src (upright, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData dst (flipped, juce::Image::BitmapData::writeOnly);

        // Raw premultiplied pixels, so nothing is lost to rounding; the border repeats
        // the edge pixels, so filtering at the edges reads the same values again.
        for (int fy = 0; fy < h + 2 * border; ++fy)
        {
            const int sy = juce::jlimit (0, h - 1, h - 1 + border - fy);

            for (int fx = 0; fx < w + 2 * border; ++fx)
            {
                const int sx = juce::jlimit (0, w - 1, fx - border);
                std::memcpy (dst.getPixelPointer (fx, fy), src.getPixelPointer (sx, sy), 4);
            }
        }
    }

    void reset()
    {
        flipped = {};
        uprightHeight = 0;
    }

    bool isValid() const noexcept { return flipped.isValid(); }

    void draw (juce::Graphics& g, int x, int y) const
    {
        // Row k + border of the copy holds upright row h - 1 - k.
        g.drawImageTransformed (flipped, juce::AffineTransform::verticalFlip ((float) (uprightHeight + 2 * border))
                                             .translated ((float) (x - border), (float) (y - border)));
    }

private:
    static constexpr int border = 2;

    juce::Image flipped;
    int uprightHeight = 0;
};
