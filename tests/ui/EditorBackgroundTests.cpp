#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "ui/EditorTestSupport.h"

#include "ParamIDs.h"
#include "TessivarLookAndFeel.h"

#include <cmath>

using namespace editortest;

namespace
{
using Editor = TessivarAudioProcessorEditor;

juce::Image solidImage (juce::Colour colour, int w = 40, int h = 24)
{
    juce::Image image (juce::Image::ARGB, w, h, false);
    image.clear (image.getBounds(), colour);
    return image;
}

// Whether a pixel is the plate colour, or that colour darkened by a later panel's
// shadow: the plate colours are pure, and everything else drawn is close to grey.
bool isPlateColour (juce::Colour pixel, juce::Colour plate)
{
    const auto matches = [] (juce::uint8 p, juce::uint8 c) { return c == 0 ? p == 0 : p >= 16; };
    return matches (pixel.getRed(), plate.getRed()) && matches (pixel.getGreen(), plate.getGreen())
        && matches (pixel.getBlue(), plate.getBlue());
}

// The smallest rectangle holding every pixel of this plate colour.
juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int x0 = image.getWidth(), y0 = image.getHeight(), x1 = -1, y1 = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isPlateColour (data.getPixelColour (x, y), colour))
            {
                x0 = std::min (x0, x); y0 = std::min (y0, y);
                x1 = std::max (x1, x); y1 = std::max (y1, y);
            }

    return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// Black at this alpha byte composited over an opaque colour.
juce::Colour darkenedBy (juce::Colour c, std::initializer_list<int> alphas)
{
    float r = c.getRed(), g = c.getGreen(), b = c.getBlue();

    for (auto a : alphas)
    {
        const auto keep = 1.0f - (float) a / 255.0f;
        r *= keep; g *= keep; b *= keep;
    }

    return juce::Colour ((juce::uint8) std::lround (r), (juce::uint8) std::lround (g), (juce::uint8) std::lround (b));
}

void expectNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance);
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance);
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance);
    EXPECT_EQ (actual.getAlpha(), expected.getAlpha());
}

struct EditorBackgroundTest : ::testing::Test
{
    EditorRig rig;
    void SetUp() override { rig.build(); }
    Editor& editor() { return *rig.editor; }
    const juce::Image& cache() { return editor().getBackground(); }

    // The editor's background at its size, from another skin.
    juce::Image backgroundWith (const EditorSkin& skin)
    {
        return renderEditorBackground (editor().getWidth(), editor().getHeight(), editor().getPanels(), skin);
    }

    // Transparent plates: only the grain and the shadows remain.
    static EditorSkin clearPlates()
    {
        const auto clear = [] { return juce::Image (juce::Image::ARGB, 16, 16, true); };
        EditorSkin skin;
        skin.headerPlate = clear();
        skin.knobsPlate = clear();
        skin.meterPlate = clear();
        skin.thdPlate = clear();
        return skin;
    }
};
} // namespace

TEST_F (EditorBackgroundTest, CacheIsTheEditorsSizeAndPaintOnlyCopiesIt)
{
    ASSERT_TRUE (cache().isValid());
    EXPECT_TRUE (samePixels (cache(), backgroundWith (editor().getSkin())));
    EXPECT_EQ (cache().getBounds(), juce::Rectangle<int> (0, 0, 1100, 630));
    EXPECT_EQ (cache().getFormat(), juce::Image::ARGB);

    juce::Image painted (juce::Image::ARGB, 1100, 630, true);
    {
        juce::Graphics g (painted);
        editor().paint (g);
    }
    // Under the host's flipped peer the copy is a blit; in this plain context it is
    // resampled, and the renderer leaves the target's last column a shade translucent.
    EXPECT_TRUE (samePixels (painted.getClippedImage ({ 0, 0, 1099, 630 }), cache().getClippedImage ({ 0, 0, 1099, 630 })));

    // Controls and levels never touch the background.
    const auto* before = cache().getPixelData();
    rig.hostSets (ParamIDs::power, 0.0f);
    rig.hostSets (ParamIDs::input, 20.0f);
    rig.processor->inputLevelDb = -3.0f;
    EXPECT_EQ (cache().getPixelData(), before);

    editor().setSize (1650, 945);
    EXPECT_EQ (cache().getBounds(), juce::Rectangle<int> (0, 0, 1650, 945));
    EXPECT_NE (cache().getPixelData(), before);
}

TEST_F (EditorBackgroundTest, PlatesFillTheirPanelsRoundedToWholePixels)
{
    struct Case
    {
        juce::Image EditorSkin::*plate;
        juce::Colour colour;
        juce::Rectangle<int> expected;
    };

    const Case cases[] {
        { &EditorSkin::headerPlate, juce::Colour (0xFFFF00FF), { 6, 6, 1088, 97 } },
        { &EditorSkin::knobsPlate, juce::Colour (0xFF00FF00), { 6, 109, 635, 343 } },
        { &EditorSkin::meterPlate, juce::Colour (0xFF0000FF), { 647, 109, 447, 343 } },
        { &EditorSkin::thdPlate, juce::Colour (0xFFFFFF00), { 6, 461, 1088, 157 } },
    };

    // Plates of exactly the rounded size are copied pixel for pixel, so any other
    // rounding would shift or stretch them and blur their edges.
    EditorSkin skin;

    for (const auto& c : cases)
        skin.*c.plate = solidImage (c.colour, c.expected.getWidth(), c.expected.getHeight());

    const auto background = backgroundWith (skin);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.colour.toDisplayString (true).toStdString());
        EXPECT_EQ (boundsOfColour (background, c.colour), c.expected);

        // Drawn opaque: away from the neighbours' shadows, each plate is its exact colour.
        EXPECT_EQ (background.getPixelAt (c.expected.getCentreX(), c.expected.getCentreY()), c.colour);
        EXPECT_EQ (background.getPixelAt (c.expected.getX(), c.expected.getY()), c.colour);
    }
}

TEST_F (EditorBackgroundTest, MissingHeaderImageGivesADrawnPlateWithScrews)
{
    auto skin = clearPlates();
    auto expected = backgroundWith (skin).createCopy();

    // Nothing drawn later reaches into the header's inset plate, so drawing it last on
    // the plate-less background must give the same pixels.
    {
        juce::Graphics g (expected);
        // (12, 12, 1076, 84.568), to the last bit of the header's height.
        const auto header = editor().getPanels().header;
        const juce::Rectangle<float> plate (header.getX() + 6.0f, header.getY() + 6.0f,
                                            header.getWidth() - 12.0f, header.getHeight() - 12.0f);
        EXPECT_NEAR (plate.getBottom(), 96.568f, 6e-4f);
        TessivarLookAndFeel::drawPanel (g, plate, 6.0f);

        // Screws at (21, 21), (1079, 21), (21, 87.568) and (1079, 87.568).
        for (auto centre : { juce::Point<float> (21.0f, 21.0f), juce::Point<float> (1079.0f, 21.0f),
                             juce::Point<float> (21.0f, plate.getBottom() - 9.0f),
                             juce::Point<float> (1079.0f, plate.getBottom() - 9.0f) })
            TessivarLookAndFeel::drawKnobCap (g, centre, 3.4f);
    }

    skin.headerPlate = {};
    EXPECT_TRUE (samePixels (backgroundWith (skin), expected));
}

TEST_F (EditorBackgroundTest, ShadowRingsDarkenTowardThePanel)
{
    // Under the THD panel (bottom edge at 618) nothing but the grain and that panel's
    // shadow is drawn; its rings end at 619.3, 620.6, ... 627.1.
    juce::Image grain (juce::Image::ARGB, 1100, 630, true);
    {
        juce::Graphics g (grain);
        TessivarLookAndFeel::drawGrainBackground (g, { 0.0f, 0.0f, 1100.0f, 630.0f });
    }

    for (int x : { 100, 550, 1000 })
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (cache().getPixelAt (x, 628), grain.getPixelAt (x, 628));          // beyond the largest ring
        expectNear (cache().getPixelAt (x, 626), darkenedBy (grain.getPixelAt (x, 626), { 80 }), 2);
        expectNear (cache().getPixelAt (x, 622), darkenedBy (grain.getPixelAt (x, 622), { 80, 69, 57, 46 }), 3);
    }
}

TEST_F (EditorBackgroundTest, ZeroSizeKeepsTheLastBackgroundAndDrawsNothingWithoutOne)
{
    const auto* built = cache().getPixelData();

    editor().setSize (0, 630);
    EXPECT_EQ (cache().getPixelData(), built);
    editor().setSize (1100, 0);
    EXPECT_EQ (cache().getPixelData(), built);

    // Nothing to draw at an empty size.
    EXPECT_TRUE (renderEditorBackground (0, 630, editor().getPanels(), editor().getSkin()).isNull());
    EXPECT_TRUE (renderEditorBackground (1100, 0, editor().getPanels(), editor().getSkin()).isNull());

    // The next real size builds it again.
    editor().setSize (300, 200);
    EXPECT_EQ (cache().getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
}

TEST_F (EditorBackgroundTest, TwoEditorsOfOneSizeRenderTheSameBackground)
{
    EditorRig other;
    other.build();
    EXPECT_TRUE (samePixels (cache(), other.editor->getBackground()));

    editor().setSize (1650, 945);
    other.editor->setSize (1650, 945);
    EXPECT_TRUE (samePixels (cache(), other.editor->getBackground()));
}
