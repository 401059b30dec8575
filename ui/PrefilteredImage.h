#pragma once

#include <JuceHeader.h>

// JUCE 7's software renderer reads at most four source pixels for each pixel it draws,
// at any quality above low, so an image drawn at well under half its size turns into
// noise. Images the editor draws small are drawn from copies already reduced, with an
// area filter, to the size they are drawn at: the renderer then copies them one to one
// (or only turns them). The copies are made when a component learns its size, never
// while painting, and are shared by every editor.
namespace PrefilteredImage
{
// True when drawing a sourceSize image into a destSize box is more than a 2:1
// reduction in either direction: the sizes at which the renderer starts to alias.
bool needsPrefilter (juce::Point<int> sourceSize, juce::Point<int> destSize) noexcept;

// The area of source resampled to width x height, each output pixel the average of
// the source pixels it covers (premultiplied, so transparent pixels add no colour).
// ARGB; null when the source is null, the area is empty or the size is not positive.
juce::Image resample (const juce::Image& source, juce::Rectangle<int> area, int width, int height);

// A vertical film strip of `frames` equal frames, each resampled to side x side on its
// own (no frame bleeds into its neighbour) and stacked in the same order.
juce::Image resampleFilmStrip (const juce::Image& strip, int frames, int side);

// The shared copies. `get` returns the copy of the whole source at width x height,
// making it the first time it is asked for (the source itself when drawing it at that
// size needs no prefilter, null for a null source or an empty size); `find` only looks,
// for painting code that must never make one.
juce::Image get (const juce::Image& source, int width, int height);
juce::Image find (const juce::Image& source, int width, int height);

// The same for a film strip whose frames are drawn side x side.
juce::Image getFilmStrip (const juce::Image& strip, int frames, int side);
juce::Image findFilmStrip (const juce::Image& strip, int frames, int side);
} // namespace PrefilteredImage
