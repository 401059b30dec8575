#pragma once

// The few JUCE 8 behaviours this code relies on, rebuilt once on top of JUCE 7.

#include <JuceHeader.h>

#include "ApproximatelyEqual.h"

namespace tessivar
{
// JUCE 8's FontOptions: a font described by typeface name, style, height and kerning.
// An empty name stands for the default sans-serif typeface.
class FontOptions
{
public:
    FontOptions() = default;
    explicit FontOptions (float fontHeight) : height (fontHeight) {}
    FontOptions (const juce::String& typefaceName, float fontHeight, int fontStyleFlags)
        : name (typefaceName), height (fontHeight), styleFlags (fontStyleFlags) {}

    FontOptions withName (const juce::String& x) const { auto o = *this; o.name = x; return o; }
    FontOptions withHeight (float x) const { auto o = *this; o.height = x; return o; }
    FontOptions withStyleFlags (int x) const { auto o = *this; o.styleFlags = x; return o; }
    FontOptions withKerningFactor (float x) const { auto o = *this; o.kerning = x; return o; }
    FontOptions withHorizontalScale (float x) const { auto o = *this; o.horizontalScale = x; return o; }

    const juce::String& getName() const noexcept { return name; }
    float getHeight() const noexcept { return height; }
    int getStyleFlags() const noexcept { return styleFlags; }
    float getKerningFactor() const noexcept { return kerning; }
    float getHorizontalScale() const noexcept { return horizontalScale; }

private:
    juce::String name;
    float height = 14.0f;
    int styleFlags = juce::Font::plain;
    float kerning = 0.0f;
    float horizontalScale = 1.0f;
};

// JUCE 7 looks an italic request up as the style "Italic" (or "Bold Italic") and falls
// back to the family's first face when that name is missing, so a family that calls its
// slanted face "Oblique" (DejaVu Sans, the usual Linux default) comes out upright. JUCE 8
// picks the family's slanted face whatever it is called; this does the same.
inline void useFamilysSlantedFace (juce::Font& font)
{
    if ((font.getStyleFlags() & juce::Font::italic) == 0)
        return;

    const auto typeface = font.getTypefacePtr();

    if (typeface == nullptr)
        return;

    const auto styles = juce::Font::findAllTypefaceStyles (typeface->getName());

    if (styles.contains (font.getTypefaceStyle()))
        return;

    const auto wantsBold = (font.getStyleFlags() & juce::Font::bold) != 0;

    for (const auto& style : styles)
    {
        auto words = juce::StringArray::fromTokens (style, false);
        const auto slanted = words.contains ("Italic", true) || words.contains ("Oblique", true);
        const auto bold = words.contains ("Bold", true);

        for (auto* word : { "Bold", "Italic", "Oblique" })
            words.removeString (word, true);

        // The plain slanted face of the weight asked for: "Bold Oblique" must not stand
        // in for "Oblique", nor "Condensed Oblique" for either.
        if (slanted && bold == wantsBold && words.isEmpty())
        {
            font.setTypefaceStyle (style);
            return;
        }
    }
}

// JUCE 8's Font (FontOptions) constructor.
inline juce::Font makeFont (const FontOptions& options)
{
    const auto typefaceName = options.getName().isEmpty() ? juce::Font::getDefaultSansSerifFontName()
                                                          : options.getName();
    juce::Font font (typefaceName, options.getHeight(), options.getStyleFlags());
    useFamilysSlantedFace (font);
    font.setExtraKerningFactor (options.getKerningFactor());
    font.setHorizontalScale (options.getHorizontalScale());
    return font;
}

// JUCE 8's GlyphArrangement::getStringWidth: the width of the bounding box of the
// text laid out on one line, trailing whitespace included.
inline float getStringWidth (const juce::Font& font, juce::StringRef text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace tessivar
