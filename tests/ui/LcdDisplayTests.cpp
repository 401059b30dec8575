/*
 * Paints the LCD readout into a software renderer that records fonts and glyphs, so the tests can
 * check text, font and cell positions without comparing pictures. record() runs the display's
 * paint and sorts the glyphs by colour into the faint ghost cells and the characters over them.
 * expectShows() then compares the characters with the codes the same font gives for the expected
 * text, and their places with the ghosts. The last test reads pixels instead, as bezel and glass
 * are not glyphs.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "SkinColours.h"
#include "TessivarLcdDisplay.h"

#include <vector>

namespace
{
// Renders for real and notes every font set and every glyph drawn, with the colour it
// was drawn in, so the readout's text can be checked without reading pixels.
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    struct Glyph
    {
        int glyph;
        juce::Point<float> origin;
        juce::Font font;
        juce::Colour colour;
    };

    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    // Notes the font and passes it on, so that the base class still draws with it. The tests take
    // the first font set as the one for the readout.
    void setFont (const juce::Font& font) override
    {
        fonts.push_back (font);
        juce::LowLevelGraphicsSoftwareRenderer::setFont (font);
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        // The translation of the transform is the glyph's origin on its baseline. The colour comes
        // from the renderer's current state, because it is not among the arguments of this call.
        glyphs.push_back ({ glyphNumber, { t.getTranslationX(), t.getTranslationY() }, getFont(), stack->fillType.colour });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    std::vector<juce::Font> fonts;
    std::vector<Glyph> glyphs;
};

// Both glyph lists keep the drawing order, which the position checks rely on: entry n of the
// ghosts is cell n.
struct Recording
{
    std::vector<juce::Font> fonts;
    std::vector<GlyphRecorder::Glyph> ghosts, characters;
};

Recording record (TessivarLcdDisplay& display)
{
    // An image needs at least one pixel each way, while the displays tested go down to size 0.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, display.getWidth()), juce::jmax (1, display.getHeight()), true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        display.paint (g);
    }

    Recording r;
    r.fonts = recorder.fonts;

    for (const auto& glyph : recorder.glyphs)
    {
        // Ghosts use the ink colour at alpha 0x1A, which is 26 of 255 or about a tenth. Colour is
        // what separates the two layers, so a glyph in any third colour is reported as a failure
        // and not dropped.
        if (glyph.colour == SkinColours::lcdInk.withAlpha ((juce::uint8) 0x1A))
            r.ghosts.push_back (glyph);
        else if (glyph.colour == SkinColours::lcdInk)
            r.characters.push_back (glyph);
        else
            ADD_FAILURE() << "glyph in an unexpected colour " << glyph.colour.toString();
    }

    return r;
}

// Gives the codes that the font uses for a text, so that expectations can be written as strings.
// It must be given the font that was recorded, as codes may differ between typefaces.
std::vector<int> glyphCodes (const juce::Font& font, const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphs, offsets);

    // One glyph per character here; drawing skips the spaces.
    std::vector<int> codes;
    for (int i = 0; i < glyphs.size() && i < text.length(); ++i)
        if (! juce::CharacterFunctions::isWhitespace (text[i]))
            codes.push_back (glyphs[i]);

    return codes;
}

std::vector<int> codesOf (const std::vector<GlyphRecorder::Glyph>& glyphs)
{
    std::vector<int> codes;
    for (const auto& g : glyphs)
        codes.push_back (g.glyph);
    return codes;
}

// Checks that exactly `expected` is shown, each visible character over the ghost "8" of its cell.
void expectShows (const Recording& r, const juce::String& expected, int cells)
{
    // Checked first because the loop below uses the cell number as an index into the ghosts.
    ASSERT_EQ ((int) r.ghosts.size(), cells);
    ASSERT_FALSE (r.fonts.empty());
    const auto font = r.fonts.front();

    EXPECT_EQ (codesOf (r.characters), glyphCodes (font, expected)) << expected;

    // Two counters are needed because spaces take a cell but draw no glyph. In "IN 0.0dB" the
    // first 0 is the third glyph, k = 2, but stands in cell 3.
    size_t k = 0;
    for (int cell = 0; cell < expected.length() && k < r.characters.size(); ++cell)
    {
        if (juce::CharacterFunctions::isWhitespace (expected[cell]))
            continue;

        EXPECT_NEAR (r.characters[k].origin.x, r.ghosts[(size_t) cell].origin.x, 1.0e-3f) << "cell " << cell;
        EXPECT_NEAR (r.characters[k].origin.y, r.ghosts[(size_t) cell].origin.y, 1.0e-3f) << "cell " << cell;
        ++k;
    }
}

struct LayoutCase
{
    const char* name;
    int width, height, cells;
    float fontHeight;
    juce::Rectangle<int> textBox;
};

// The font height is the smaller of two limits: the glass width divided by 0.62 per cell, and the
// glass height times 0.72. Six cells give the divisor 3.72 and twelve give 7.44. In the last row
// four cells would allow about 190 / 2.48 = 76, so the height decides.
const LayoutCase layoutCases[] = {
    { "hpfDisplay", 67, 27, 6, 15.215054f, { 5, 2, 57, 23 } },    // width-limited: 56.6 / 3.72
    { "valueDisplay", 140, 51, 12, 17.419355f, { 5, 2, 130, 47 } }, // width-limited: 129.6 / 7.44
    { "tallCells", 200, 30, 4, 18.432f, { 5, 2, 190, 26 } },        // height-limited: 25.6 x 0.72
};
} // namespace

class LcdLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P (LcdLayout, FontFillsTheGlassAndTheCellsStartAtTheTextBox)
{
    const auto& c = GetParam();
    TessivarLcdDisplay display;
    display.setSize (c.width, c.height);
    display.setNumCells (c.cells);
    // Fills the row with visible characters, so that there are as many characters as ghosts and
    // the two layers can be checked alike.
    display.setText (juce::String::repeatedString ("0", c.cells));

    const auto r = record (display);
    ASSERT_EQ ((int) r.ghosts.size(), c.cells);
    ASSERT_EQ ((int) r.characters.size(), c.cells);

    const auto& font = r.fonts.front();
    EXPECT_NEAR (font.getHeight(), c.fontHeight, 1.0e-3f);
    EXPECT_TRUE (font.isBold());
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());

    // Left-justified, centred vertically in the box: the first cell's baseline shows both.
    const auto expectedBaseline = (float) c.textBox.getY()
                                  + ((float) c.textBox.getHeight() - font.getHeight()) * 0.5f + font.getAscent();

    // Both layers must start at the same point, or the characters would not lie over their ghosts.
    for (const auto* glyphs : { &r.ghosts, &r.characters })
    {
        EXPECT_NEAR (glyphs->front().origin.x, (float) c.textBox.getX(), 1.0e-3f);
        EXPECT_NEAR (glyphs->front().origin.y, expectedBaseline, 1.0e-3f);
    }

    // Every cell fits inside the box's width.
    const auto advance = (r.ghosts.back().origin.x - r.ghosts.front().origin.x) / (float) juce::jmax (1, c.cells - 1);
    // The spacing is the distance from first to last origin divided by one less than the cell
    // count, so six cells have five gaps. One more spacing after the last origin gives the right
    // edge of the last cell.
    EXPECT_LE (r.ghosts.back().origin.x + advance, (float) c.textBox.getRight() + 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (LcdDisplay, LcdLayout, ::testing::ValuesIn (layoutCases),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
struct TextCase
{
    const char* name;
    std::function<void (TessivarLcdDisplay&)> action;
    int cells;
    juce::String shown;
};

// The cutoff rows pin the limit between word and number: 20.5 still reads OFF, while 20.51 rounds
// to 21HZ. In the last row three cells hold "A B", which is just two glyphs, because the space
// uses up a cell.
const TextCase textCases[] = {
    { "initialReady", [] (TessivarLcdDisplay&) {}, 11, "READY" },
    { "lowestCutoffIsOff", [] (TessivarLcdDisplay& d) { d.setFrequency (20.5f); }, 6, "OFF" },
    { "twentyIsOff", [] (TessivarLcdDisplay& d) { d.setFrequency (20.0f); }, 6, "OFF" },
    { "justAboveRoundsUp", [] (TessivarLcdDisplay& d) { d.setFrequency (20.51f); }, 6, "21HZ" },
    { "halfRoundsAwayFromZero", [] (TessivarLcdDisplay& d) { d.setFrequency (120.5f); }, 6, "121HZ" },
    { "belowHalfRoundsDown", [] (TessivarLcdDisplay& d) { d.setFrequency (120.49f); }, 6, "120HZ" },
    { "topCutoff", [] (TessivarLcdDisplay& d) { d.setFrequency (500.0f); }, 6, "500HZ" },
    { "longTextIsCut", [] (TessivarLcdDisplay& d) { d.setText ("ABCDEFGHIJKLMN"); }, 12, "ABCDEFGHIJKL" },
    { "innerSpacesKeepTheirCells", [] (TessivarLcdDisplay& d) { d.setText ("IN 0.0dB"); }, 12, "IN 0.0dB" },
    { "leadingSpaceShiftsByACell", [] (TessivarLcdDisplay& d) { d.setText (" 7"); }, 6, " 7" },
    { "cutCountsCellsNotGlyphs", [] (TessivarLcdDisplay& d) { d.setText ("A B C D"); }, 3, "A B" },
};
} // namespace

class LcdText : public ::testing::TestWithParam<TextCase> {};

TEST_P (LcdText, ShowsTheTextCutOrPaddedToTheCells)
{
    const auto& c = GetParam();
    TessivarLcdDisplay display;
    display.setSize (140, 51);
    // Eleven is the count a new display has. Leaving the setter out for those rows tests that
    // default.
    if (c.cells != 11)
        display.setNumCells (c.cells);
    c.action (display);

    expectShows (record (display), c.shown, c.cells);
}

INSTANTIATE_TEST_SUITE_P (LcdDisplay, LcdText, ::testing::ValuesIn (textCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (LcdDisplay, GhostCellsAreAllEights)
{
    TessivarLcdDisplay display;
    display.setSize (140, 51);
    const auto r = record (display);

    // The starting text has five letters, yet eleven ghosts are drawn: their number follows the
    // cells and not the text.
    ASSERT_EQ (r.ghosts.size(), 11u);
    EXPECT_EQ (codesOf (r.ghosts), glyphCodes (r.fonts.front(), "88888888888"));
}

TEST (LcdDisplay, ZeroCellsDrawNoTextAndTinyDisplaysKeepTheSmallestFont)
{
    TessivarLcdDisplay none;
    none.setSize (67, 27);
    none.setNumCells (0);
    auto r = record (none);
    EXPECT_TRUE (r.ghosts.empty());
    EXPECT_TRUE (r.characters.empty());

    // Sizes at which the computed height would be too small or the glass has no area; the font
    // must then stay at the lower limit of 7.
    for (const auto size : { 12, 4, 0 })
    {
        TessivarLcdDisplay tiny;
        tiny.setSize (size, size);
        r = record (tiny);
        ASSERT_FALSE (r.fonts.empty()) << size;
        EXPECT_FLOAT_EQ (r.fonts.front().getHeight(), 7.0f) << size;
    }
}

TEST (LcdDisplay, BezelGlassAndInkColours)
{
    TessivarLcdDisplay display;
    display.setSize (140, 51);
    display.setText ("");

    juce::Image image (juce::Image::ARGB, 140, 51, true);
    {
        juce::Graphics g (image);
        display.paint (g);
    }

    // The outer ring is the dark bezel grey; the glass is pale green, lighter at the top.
    EXPECT_EQ (image.getPixelAt (70, 0), juce::Colour (0xFF8D8F93u));
    // Both glass samples share one column, so they differ by the vertical shading alone; column
    // 120 also lies to the right of the reflection.
    const auto glassTop = image.getPixelAt (120, 5);
    const auto glassBottom = image.getPixelAt (120, 45);
    EXPECT_GT (glassTop.getGreen(), glassTop.getRed());
    EXPECT_GT (glassTop.getGreen(), glassTop.getBlue());
    EXPECT_GT (glassTop.getGreen(), glassBottom.getGreen());

    // The reflection brightens the glass's left part only (compared above the ghost cells).
    const auto leftOfBand = image.getPixelAt (15, 5);
    // Same row as the left sample, so the vertical shading is equal in both and the reflection
    // accounts for the difference.
    const auto rightOfBand = image.getPixelAt (120, 5);
    EXPECT_GT (leftOfBand.getGreen(), rightOfBand.getGreen());
}
