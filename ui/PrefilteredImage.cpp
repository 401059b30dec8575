#include "PrefilteredImage.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#if defined(__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wconversion"
 #pragma GCC diagnostic ignored "-Wsign-conversion"
 #pragma GCC diagnostic ignored "-Wshadow"
 #pragma GCC diagnostic ignored "-Wcast-align"
 #pragma GCC diagnostic ignored "-Wunused-parameter"
 #pragma GCC diagnostic ignored "-Wunused-function"
 #pragma GCC diagnostic ignored "-Wdouble-promotion"
 #pragma GCC diagnostic ignored "-Wfloat-conversion"
 #pragma GCC diagnostic ignored "-Wmissing-field-initializers"
 #pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
 #pragma GCC diagnostic ignored "-Wold-style-cast"
 #pragma GCC diagnostic ignored "-Wuseless-cast"
 #pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb_image_resize.h>
#if defined(__GNUC__)
 #pragma GCC diagnostic pop
#endif

namespace PrefilteredImage
{
bool needsPrefilter (juce::Point<int> sourceSize, juce::Point<int> destSize) noexcept
{
    return sourceSize.x > 2 * destSize.x || sourceSize.y > 2 * destSize.y;
}

namespace
{
// Resamples the area of an ARGB bitmap into the rows of dest starting at destRow.
bool resampleInto (const juce::Image::BitmapData& src, juce::Rectangle<int> area,
                   juce::Image::BitmapData& dest, int destRow, int width, int height)
{
    // JUCE keeps ARGB pixels premultiplied, four bytes each with alpha last in memory on
    // every little-endian target; a box filter on premultiplied values is the area
    // average, and never gives a colour brighter than its alpha.
    return stbir_resize_uint8_generic (src.getPixelPointer (area.getX(), area.getY()), area.getWidth(), area.getHeight(),
                                       src.lineStride,
                                       dest.getLinePointer (destRow), width, height, dest.lineStride,
                                       4, 3, STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP,
                                       STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr) != 0;
}

juce::Image asArgb (const juce::Image& image)
{
    return image.getFormat() == juce::Image::ARGB ? image : image.convertedToFormat (juce::Image::ARGB);
}
} // namespace

juce::Image resample (const juce::Image& source, juce::Rectangle<int> area, int width, int height)
{
    area = area.getIntersection (source.getBounds());

    if (! source.isValid() || area.isEmpty() || width <= 0 || height <= 0)
        return {};

    const auto argb = asArgb (source);
    juce::Image result (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());

    const juce::Image::BitmapData src (argb, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dest (result, juce::Image::BitmapData::writeOnly);

    if (! resampleInto (src, area, dest, 0, width, height))
        return {};

    return result;
}

juce::Image resampleFilmStrip (const juce::Image& strip, int frames, int side)
{
    if (! strip.isValid() || frames < 1 || side <= 0 || strip.getHeight() / frames <= 0)
        return {};

    const auto frameHeight = strip.getHeight() / frames;
    const auto argb = asArgb (strip);
    juce::Image result (juce::Image::ARGB, side, side * frames, false, juce::SoftwareImageType());

    const juce::Image::BitmapData src (argb, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dest (result, juce::Image::BitmapData::writeOnly);

    // A knob strip is 128 frames of 90,000 pixels: the frames are shared out over a few
    // threads, each reducing every n-th frame into its own rows of the result.
    const auto workers = juce::jlimit (1, 8, juce::jmin (frames, (int) std::thread::hardware_concurrency()));
    std::atomic<bool> failed { false };

    const auto reduceFrames = [&] (int first)
    {
        for (int i = first; i < frames; i += workers)
            if (! resampleInto (src, { 0, i * frameHeight, strip.getWidth(), frameHeight }, dest, i * side, side, side))
                failed = true;
    };

    std::vector<std::thread> helpers;
    for (int k = 1; k < workers; ++k)
        helpers.emplace_back (reduceFrames, k);

    reduceFrames (0);

    for (auto& t : helpers)
        t.join();

    return failed ? juce::Image() : result;
}

namespace
{
// The copies made so far, each with the source it was made from (kept, so that a source
// freed and another decoded at the same address can never be mistaken for it).
class Copies final : public juce::DeletedAtShutdown
{
public:
    ~Copies() override { clearSingletonInstance(); }

    juce::Image find (const juce::Image& source, int frames, int width, int height) const
    {
        for (const auto& e : entries)
            if (e.source == source && e.frames == frames && e.width == width && e.height == height)
                return e.copy;

        return {};
    }

    juce::Image add (const juce::Image& source, int frames, int width, int height, juce::Image copy)
    {
        dropUnreachable();
        entries.push_back ({ source, frames, width, height, copy });
        return copy;
    }

    // Only the message thread makes, looks up and paints editors: no lock.
    JUCE_DECLARE_SINGLETON (Copies, false)

private:
    struct Entry
    {
        juce::Image source;
        int frames, width, height;
        juce::Image copy;
    };

    // Held only here, a source can never be asked for again (nobody else has it to ask
    // with), and its copies go with it. Copies of live sources stay, however many, so
    // that the next editor of the same size finds them ready; past a budget, those that
    // no component holds go too (a host that keeps resizing must not grow this forever).
    void dropUnreachable()
    {
        const auto holdersHere = [this] (const juce::Image& source)
        {
            return (int) std::count_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.source == source; });
        };

        entries.erase (std::remove_if (entries.begin(), entries.end(),
                                       [&] (const Entry& e) { return e.source.getReferenceCount() <= holdersHere (e.source); }),
                       entries.end());

        constexpr size_t budgetBytes = 64u << 20;
        size_t bytes = 0;

        for (const auto& e : entries)
            bytes += (size_t) e.copy.getWidth() * (size_t) e.copy.getHeight() * 4u;

        for (auto it = entries.begin(); bytes > budgetBytes && it != entries.end();)
        {
            if (it->copy.getReferenceCount() == 1)
            {
                bytes -= (size_t) it->copy.getWidth() * (size_t) it->copy.getHeight() * 4u;
                it = entries.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    std::vector<Entry> entries;
};

JUCE_IMPLEMENT_SINGLETON (Copies)
} // namespace

juce::Image find (const juce::Image& source, int width, int height)
{
    if (! source.isValid() || width <= 0 || height <= 0)
        return {};

    if (! needsPrefilter ({ source.getWidth(), source.getHeight() }, { width, height }))
        return source;

    return Copies::getInstance()->find (source, 1, width, height);
}

juce::Image get (const juce::Image& source, int width, int height)
{
    if (auto copy = find (source, width, height); copy.isValid() || ! source.isValid() || width <= 0 || height <= 0)
        return copy;

    return Copies::getInstance()->add (source, 1, width, height, resample (source, source.getBounds(), width, height));
}

juce::Image findFilmStrip (const juce::Image& strip, int frames, int side)
{
    if (! strip.isValid() || frames < 1 || side <= 0)
        return {};

    if (! needsPrefilter ({ strip.getWidth(), strip.getHeight() / frames }, { side, side }))
        return strip;

    return Copies::getInstance()->find (strip, frames, side, side);
}

juce::Image getFilmStrip (const juce::Image& strip, int frames, int side)
{
    if (auto copy = findFilmStrip (strip, frames, side); copy.isValid() || ! strip.isValid() || frames < 1 || side <= 0)
        return copy;

    return Copies::getInstance()->add (strip, frames, side, side, resampleFilmStrip (strip, frames, side));
}
} // namespace PrefilteredImage
