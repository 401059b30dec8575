#pragma once

#include <JuceHeader.h>

#include <functional>

// The component inside the editor that holds everything the editor shows, with a
// picture of itself that it keeps between frames.
//
// JUCE's Unity peer ignores repaint (area): on every host frame it paints the whole
// editor into the host's texture through a vertical flip (Unity textures start at the
// bottom row), and then swaps red and blue over the whole texture. This component's
// cache keeps its picture in the orientation the host draws in (upside down under the
// Unity peer), redraws into it only the areas invalidated since the last frame, with the
// same transform the peer uses (so each pixel comes out exactly as a direct paint would
// give it), and then draws the picture through the flip that cancels the peer's: the
// renderer copies the pixels without resampling.
//
// Under the Unity host it also keeps a copy of that picture in the texture's own bytes
// (R, G, B, A, rows bottom-up), updated only where it was redrawn, and can write the
// texture itself (writeHostTexture): only the row spans that changed since its last write
// into the same texture, with no pass over the rest, where the peer's path costs a whole
// paint and a whole red/blue swap per frame.
//
// JUCE uses a component's cached image only when a parent paints that component, never
// on the top-level component the peer paints; hence a component of its own here.
class CachedEditorContent : public juce::Component
{
public:
    CachedEditorContent();
    ~CachedEditorContent() override;

    // What the content draws behind its children (the editor's background).
    std::function<void (juce::Graphics&)> paintBackground;

    // Whether whoever paints the editor does so through a vertical flip of the editor's
    // height, as JUCE's Unity peer does. Drawing stays correct either way; only a cache
    // in the host's orientation is a plain copy, and gives exactly the bytes of a direct paint.
    void setHostFlipsVertically (bool shouldFlip);
    bool hostFlipsVertically() const noexcept;

    // With the cache off, every paint draws the whole content directly.
    void setCacheEnabled (bool shouldCache);
    bool isCacheEnabled() const noexcept;

    // Brings the picture up to date and writes it into the host's texture (width x height
    // pixels of R, G, B, A bytes, the bottom row first, as Unity's texture holds them),
    // byte for byte as JUCE's Unity peer would leave it: all of it when wholeFrame is set
    // or the texture's address or size differs from the last write, else only the row spans
    // redrawn since and the last column (which the peer's paint blends anew every frame).
    // Writes nothing and returns false where
    // the picture cannot stand for the texture (the cache off, a host that does not flip,
    // a texture of another size than the content): the caller paints it some other way.
    bool writeHostTexture (juce::uint8* pixels, int width, int height, bool wholeFrame);

    void paint (juce::Graphics& g) override;

private:
    class Cache;
    Cache* cache = nullptr; // owned by juce::Component through setCachedComponentImage

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedEditorContent)
};
