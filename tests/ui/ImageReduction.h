#pragma once

// A plain reference for the reduced copies the editor draws: each output pixel the exact
// area average of the source pixels under it, and a measure of how far a drawing is from it.

#include <JuceHeader.h>

#include <cmath>
#include <vector>

namespace uitest
{
// For each output cell of a row or column: the source indices it covers and how much
// of each (the overlaps of [i, i + 1) with [o * step, (o + 1) * step)).
inline std::vector<std::vector<std::pair<int, double>>> coverage (int sourceLength, int outputLength)
{
    std::vector<std::vector<std::pair<int, double>>> cells ((size_t) outputLength);
    const auto step = (double) sourceLength / outputLength;

    for (int o = 0; o < outputLength; ++o)
    {
        const auto from = o * step, to = (o + 1) * step;

        for (auto i = (int) std::floor (from); i < sourceLength && i < to; ++i)
        {
            const auto overlap = std::min (to, i + 1.0) - std::max (from, (double) i);
            if (overlap > 0.0)
                cells[(size_t) o].push_back ({ i, overlap / step });
        }
    }

    return cells;
}

// The area of source averaged down to width x height, premultiplied, as an ARGB image.
inline juce::Image areaAverage (const juce::Image& source, juce::Rectangle<int> area, int width, int height)
{
    const auto argb = source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData src (argb, juce::Image::BitmapData::readOnly);
    juce::Image out (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);

    const auto columns = coverage (area.getWidth(), width);
    const auto rows = coverage (area.getHeight(), height);

    for (int oy = 0; oy < height; ++oy)
        for (int ox = 0; ox < width; ++ox)
        {
            double sum[4] {};

            for (const auto& [sy, wy] : rows[(size_t) oy])
                for (const auto& [sx, wx] : columns[(size_t) ox])
                {
                    const auto* p = src.getPixelPointer (area.getX() + sx, area.getY() + sy);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += wx * wy * p[c];
                }

            auto* q = dst.getPixelPointer (ox, oy);
            for (int c = 0; c < 4; ++c)
                q[c] = (juce::uint8) juce::jlimit (0, 255, (int) std::lround (sum[c]));
        }

    return out;
}

struct PixelDifference
{
    double mean = 0.0; // per channel, over the area
    int largest = 0;
};

// How far two images differ over an area, channel by channel (premultiplied values).
inline PixelDifference difference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    const auto ca = a.convertedToFormat (juce::Image::ARGB);
    const auto cb = b.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData da (ca, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (cb, juce::Image::BitmapData::readOnly);

    PixelDifference d;
    double total = 0.0;
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            for (int c = 0; c < 4; ++c)
            {
                const auto delta = std::abs ((int) da.getPixelPointer (x, y)[c] - (int) db.getPixelPointer (x, y)[c]);
                total += delta;
                d.largest = std::max (d.largest, delta);
            }

    d.mean = total / juce::jmax (1.0, 4.0 * area.getWidth() * area.getHeight());
    return d;
}

// The bound a drawing of a reduced image must keep to its area average: small on average
// and nowhere far off. Drawing from the full image misses it (the pointer of a small knob
// breaks up into dots, a thin stroke flickers in and out).
inline bool closeToAreaAverage (const PixelDifference& d)
{
    return d.mean < 0.75 && d.largest <= 16;
}
} // namespace uitest
