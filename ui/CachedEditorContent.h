#pragma once

#include <JuceHeader.h>

#include <functional>

// The component inside the editor that holds everything the editor shows, with a
// picture of itself that it keeps between frames.
//
// JUCE's Unity peer ignores repaint (area): on every host frame it paints the whole
// editor into the host's texture through a vertical flip (Unity textures start at the
// bottom row), and then swaps red and blue over the whole texture. So the texture has to
// be written in full each frame, but only what changed needs drawing. This component's
// cache keeps its picture in the orientation the host draws in (upside down under the
// Unity peer), redraws into it only the areas invalidated since the last frame, with the
// same transform the peer uses (so each pixel comes out exactly as a direct paint would
// give it), and then draws the picture through the flip that cancels the peer's: the
// renderer copies the pixels without resampling.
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

    void paint (juce::Graphics& g) override;

private:
    class Cache;
    Cache* cache = nullptr; // owned by juce::Component through setCachedComponentImage

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedEditorContent)
};
