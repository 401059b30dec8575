/*
 * Paints a monospaced readout on a glass pane set in a bezel. The setters only store a value and
 * ask for a repaint; paint() works out the whole layout again from the current size, text and cell
 * count. The layers go down from back to front: bezel, glass, faint eights, characters, and last
 * the reflections, which lie over the characters.
 */
#include "TessivarLcdDisplay.h"

#include "JuceCompat.h"
#include "SkinColours.h"

#include <cmath>

namespace
{
const juce::Colour bezelDark { 0xFF8D8F93u };
const juce::Colour bezelLight { 0xFFC8C9CCu };
const juce::Colour glassLight { 0xFFB7C19Fu };
const juce::Colour glassDark { 0xFFA8B28Du };

constexpr float glassInset = 2.2f;
constexpr float glassCorner = 1.5f;
constexpr float cellWidthPerHeight = 0.62f;
} // namespace

TessivarLcdDisplay::TessivarLcdDisplay() = default;
TessivarLcdDisplay::~TessivarLcdDisplay() = default;

void TessivarLcdDisplay::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void TessivarLcdDisplay::setNumCells (int n)
{
    // paint() divides by this count to fit the font, so it has to be at least 1.
    numCells = n;
    repaint();
}

void TessivarLcdDisplay::setFrequency (float hz)
{
    // The limit sits half a hertz above 20, so 20.5 reads OFF and 20.6 is rounded to 21HZ.
    if (hz <= 20.5f)
        setText ("OFF");
    else
        setText (juce::String ((int) std::roundf (hz)) + "HZ");
}

void TessivarLcdDisplay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (bezelDark);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

    g.setGradientFill (juce::ColourGradient (bezelLight, 0.0f, 0.0f, bezelDark, 0.0f, h, false));
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 2.5f);

    const auto gw = juce::jmax (w - 4.4f, 0.0f);
    const auto gh = juce::jmax (h - 4.4f, 0.0f);
    const juce::Rectangle<float> glass (glassInset, glassInset, gw, gh);

    g.setGradientFill (juce::ColourGradient (glassLight, glassInset, glassInset,
                                             glassDark, glassInset, glassInset + gh, false));
    g.fillRoundedRectangle (glass, glassCorner);

    const juce::Rectangle<float> glassEdge (2.7f, 2.7f, juce::jmax (gw - 1.0f, 0.0f), juce::jmax (gh - 1.0f, 0.0f));
    g.setColour (SkinColours::black.withAlpha (0.35f));
    g.drawRoundedRectangle (glassEdge, glassCorner, 0.8f);

    // As tall as the glass allows unless the cells would not fit across; never unreadable.
    const auto textArea = glass.reduced (3.0f, 0.0f);
    const auto tw = textArea.getWidth();
    const auto th = textArea.getHeight();
    // A line of text is taken to be numCells * 0.62 font heights wide. With 11 cells, an area 150
    // wide allows about 22, but a glass 24 high allows only 17.28, which wins. The floor of 7 is
    // applied last and overrides both limits.
    const auto fontHeight = juce::jmax (7.0f, juce::jmin (tw / ((float) numCells * cellWidthPerHeight), th * 0.72f));
    g.setFont (tessivar::makeFont (tessivar::FontOptions (juce::Font::getDefaultMonospacedFontName(),
                                                          fontHeight, juce::Font::bold)));

    const auto textBox = textArea.toNearestInt();

    g.setColour (SkinColours::lcdInk.withAlpha (0.1f));
    g.drawText (juce::String::repeatedString ("8", numCells), textBox, juce::Justification::centredLeft, false);

    g.setColour (SkinColours::lcdInk);
    // Same box, font, justification and number of characters as the eights, so each character
    // falls on its own cell.
    g.drawText (text.substring (0, numCells).paddedRight (' ', numCells), textBox,
                juce::Justification::centredLeft, false);

    // The reflection's lower left corner lies outside the glass; the clip keeps it off the bezel.
    g.saveState();

    juce::Path glassShape;
    glassShape.addRoundedRectangle (glass, glassCorner);
    g.reduceClipRegion (glassShape);

    juce::Path reflection;
    reflection.startNewSubPath (glassInset, glassInset);
    reflection.lineTo (glassInset + 0.4f * gw, glassInset);
    reflection.lineTo (glassInset + 0.18f * gw, glassInset + gh);
    reflection.lineTo (glassInset - 0.05f * gw, glassInset + gh);
    reflection.closeSubPath();

    g.setColour (SkinColours::white.withAlpha (0.1f));
    g.fillPath (reflection);

    g.setColour (SkinColours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (glassEdge, glassCorner, 0.8f);

    g.restoreState();
}
