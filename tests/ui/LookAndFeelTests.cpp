#include <gtest/gtest.h>

#include "TessivarLookAndFeel.h"
#include "UiTestSupport.h"

#include <cmath>
#include <functional>

using uitest::samePixels;

namespace
{
constexpr float startAngle = -0.75f * juce::MathConstants<float>::pi; // -135 degrees
constexpr float endAngle = 0.75f * juce::MathConstants<float>::pi;    // +135 degrees

juce::Image blankImage (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

// A strip whose frames are told apart by their red byte (2 x frame index), so the
// frame shown can be read back from any pixel of the knob.
juce::Image makeSyntheticStrip (int frames, int frameSize = 10)
{
    juce::Image strip (juce::Image::ARGB, frameSize, frames * frameSize, true, juce::SoftwareImageType());
    juce::Graphics g (strip);

    for (int i = 0; i < frames; ++i)
    {
        g.setColour (juce::Colour ((juce::uint8) (2 * i), (juce::uint8) 0x80, (juce::uint8) 0x40));
        g.fillRect (0, i * frameSize, frameSize, frameSize);
    }

    return strip;
}

//==============================================================================
// Draws sliders through the look-and-feel; puts the shared film strip back afterwards
// so no other test sees what these ones set.
class LookAndFeelKnob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedStrip = TessivarLookAndFeel::knobFilmStrip;
        savedFrames = TessivarLookAndFeel::knobFilmStripFrames;
        TessivarLookAndFeel::knobFilmStrip = {};
        TessivarLookAndFeel::knobFilmStripFrames = 0;

        slider.setLookAndFeel (&lnf);
        slider.setBounds (0, 0, 300, 300);
    }

    void TearDown() override
    {
        slider.setLookAndFeel (nullptr);
        TessivarLookAndFeel::knobFilmStrip = savedStrip;
        TessivarLookAndFeel::knobFilmStripFrames = savedFrames;
    }

    static void useStrip (const juce::Image& strip, int frames)
    {
        TessivarLookAndFeel::knobFilmStrip = strip;
        TessivarLookAndFeel::knobFilmStripFrames = frames;
    }

    // The knob occupies (x, y, w, h) of a 300 x 300 image.
    juce::Image drawKnob (float sliderPos, int x = 100, int y = 100, int w = 100, int h = 100)
    {
        auto image = blankImage (300, 300);
        juce::Graphics g (image);
        lnf.drawRotarySlider (g, x, y, w, h, sliderPos, startAngle, endAngle, slider);
        return image;
    }

    // Frame shown by a knob drawn at the default place: read at the left edge of the
    // drawn square, outside the speckled face. r = 48, centre (150, 150), square 102..197.
    static int frameShown (const juce::Image& image)
    {
        return image.getPixelAt (106, 150).getRed() / 2;
    }

    // The 11 ring LEDs of a knob at the default place (r = 48, ring radius 88.8).
    static juce::Colour ledCentre (const juce::Image& image, int i)
    {
        const auto a = startAngle + (endAngle - startAngle) * ((float) i / 10.0f);
        const auto px = 150.0f + std::sin (a) * 88.8f;
        const auto py = 150.0f - std::cos (a) * 88.8f;
        return image.getPixelAt ((int) std::floor (px), (int) std::floor (py));
    }

    static bool looksLit (juce::Colour c) { return c.getRed() > 0x80; }

    TessivarLookAndFeel lnf;
    juce::Slider slider;
    juce::Image savedStrip;
    int savedFrames = 0;
};

TEST_F (LookAndFeelKnob, ConstructorSetsTextColours)
{
    EXPECT_EQ (lnf.findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xFFE6E8EAu);
    EXPECT_EQ (lnf.findColour (juce::Label::textColourId).getARGB(), 0xFFE6E8EAu);
}

TEST_F (LookAndFeelKnob, FilmStripFrameFollowsPositionAndClamps)
{
    const struct { int frames; float pos; int frame; } cases[] = {
        { 128, 0.0f, 0 },      { 128, 0.5f, 64 },   { 128, 1.0f, 127 }, { 128, 0.25f, 32 },
        { 128, -0.003f, 0 },   { 128, -0.05f, 0 },  { 128, 1.004f, 127 }, { 128, 1.2f, 127 },
        { 2, 0.49f, 0 },       { 2, 0.5f, 1 },      // halves round away from zero
        { 4, 0.5f, 2 },        { 4, 1.0f, 3 },
    };

    for (auto& c : cases)
    {
        useStrip (makeSyntheticStrip (c.frames), c.frames);
        const auto image = drawKnob (c.pos);
        EXPECT_EQ (frameShown (image), c.frame) << c.frames << " frames at " << c.pos;
        EXPECT_EQ (image.getPixelAt (106, 150).getGreen(), 0x80) << c.frames << " frames at " << c.pos;
    }
}

TEST_F (LookAndFeelKnob, FilmStripFrameIsScaledIntoTheKnobSquare)
{
    // r = 48, d = 95.04: the frame fills (102, 102) .. (197, 197) and nothing beyond.
    useStrip (makeSyntheticStrip (128), 128);
    const auto image = drawKnob (0.0f);

    EXPECT_EQ (image.getPixelAt (103, 103).getAlpha(), 0xFF);
    EXPECT_EQ (image.getPixelAt (195, 195).getAlpha(), 0xFF);
    EXPECT_EQ (image.getPixelAt (100, 150).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (150, 199).getAlpha(), 0);
}

TEST_F (LookAndFeelKnob, SpeckleDependsOnlyOnTheDrawingPosition)
{
    useStrip (makeSyntheticStrip (128), 128);

    // Same position: the same pixels.
    EXPECT_TRUE (samePixels (drawKnob (0.3f), drawKnob (0.3f)));

    // Seen through the face, the speckle marks the flat frame colour.
    const auto image = drawKnob (0.0f);
    int marked = 0;
    for (int y = 130; y < 170; ++y)
        for (int x = 130; x < 170; ++x)
            marked += image.getPixelAt (x, y) != image.getPixelAt (106, 150);
    EXPECT_GT (marked, 50);

    // Moved by one pixel the knob is the same shape but the dots are reseeded.
    const auto moved = drawKnob (0.0f, 101, 100);
    int differing = 0;
    for (int y = 110; y < 190; ++y)
        for (int x = 110; x < 190; ++x)
            differing += image.getPixelAt (x, y) != moved.getPixelAt (x + 1, y);
    EXPECT_GT (differing, 0);
}

TEST_F (LookAndFeelKnob, MissingStripOrTooFewFramesGiveTheVectorKnob)
{
    const struct { juce::Image strip; int frames; const char* name; } cases[] = {
        { juce::Image(), 128, "invalid strip" },
        { makeSyntheticStrip (128), 1, "one frame" },
        { makeSyntheticStrip (128), 0, "no frames" },
    };

    for (auto& c : cases)
    {
        useStrip (c.strip, c.frames);
        const auto image = drawKnob (0.0f);

        // Between the body (radius 42.24) and the shadow disc (radius 48) only the
        // half-black shadow shows; a frame of the strip would be opaque there.
        EXPECT_EQ (image.getPixelAt (106, 150).getARGB(), 0x80000000u) << c.name;
        // The body's gradient starts at surface.brighter (0.08) near its upper left.
        const auto body = image.getPixelAt (133, 129);
        EXPECT_NEAR (body.getRed(), 0x3E, 6) << c.name;
        EXPECT_NEAR (body.getBlue(), 0x48, 6) << c.name;
    }
}

TEST_F (LookAndFeelKnob, VectorPointerColour)
{
    // At mid travel the pointer stands straight up from (150, 140.7) to (150, 119.6).
    const struct { juce::uint32 fill; bool expectAmber; const char* name; } cases[] = {
        { 0x00000000, true, "transparent black becomes amber" },
        { 0xFF3080F0, false, "an opaque colour is used as given" },
        { 0x00FF0000, false, "another transparent colour is used as given" },
    };

    for (auto& c : cases)
    {
        slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (c.fill));
        const auto pointer = drawKnob (0.5f).getPixelAt (150, 128);

        if (c.expectAmber)
            EXPECT_EQ (pointer.getARGB(), 0xFFFFB020u) << c.name;
        else if (c.fill >> 24 == 0xFF)
            EXPECT_EQ (pointer.getARGB(), c.fill) << c.name;
        else
            EXPECT_LT (pointer.getRed(), 0x60) << c.name;
    }
}

TEST_F (LookAndFeelKnob, PointerColourIsInheritedFromTheParent)
{
    // As in the editor: the look-and-feel is set on the parent and inherited.
    juce::Component parent;
    parent.setLookAndFeel (&lnf);
    slider.setLookAndFeel (nullptr);
    parent.addAndMakeVisible (slider);
    parent.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xFF20E040));

    EXPECT_EQ (drawKnob (0.5f).getPixelAt (150, 128).getARGB(), 0xFF20E040u);
    parent.removeChildComponent (&slider);
    parent.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelKnob, LedRingLightsUpToThePosition)
{
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentBlack);
    slider.getProperties().set ("ledRing", false); // only its presence counts

    const struct { float pos; int lit; } cases[] = {
        { 0.0f, 1 }, { 0.04f, 1 }, { 0.25f, 3 }, { 0.5f, 6 }, { 0.96f, 11 }, { 1.0f, 11 },
    };

    for (const bool filmStrip : { false, true })
    {
        useStrip (filmStrip ? makeSyntheticStrip (128) : juce::Image(), 128);

        for (auto& c : cases)
        {
            const auto image = drawKnob (c.pos);
            for (int i = 0; i <= 10; ++i)
            {
                const auto led = ledCentre (image, i);
                EXPECT_EQ (led.getAlpha(), 0xFF) << "LED " << i << " at " << c.pos;
                EXPECT_EQ (looksLit (led), i < c.lit) << "LED " << i << " at " << c.pos << (filmStrip ? " strip" : " vector");

                // A zero fill colour lights the LEDs amber: red over green over blue.
                if (i < c.lit)
                {
                    EXPECT_GT (led.getGreen(), 0x60);
                    EXPECT_LT (led.getBlue(), led.getGreen());
                }
            }
        }
    }
}

TEST_F (LookAndFeelKnob, NoLedRingWithoutTheProperty)
{
    const auto image = drawKnob (1.0f);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ (ledCentre (image, i).getAlpha(), 0) << "LED " << i;
}

TEST_F (LookAndFeelKnob, TinyKnobAreaCollapsesTheRingOntoTheCentre)
{
    // A 4 x 4 area leaves r = 0: no knob is visible, only the ring's 4 px LEDs, all at
    // the centre (152, 152).
    useStrip (makeSyntheticStrip (128), 128);
    slider.getProperties().set ("ledRing", true);
    const auto image = drawKnob (0.5f, 150, 150, 4, 4);

    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
        {
            if (image.getPixelAt (x, y).getAlpha() != 0)
            {
                ASSERT_TRUE (x >= 149 && x <= 154 && y >= 149 && y <= 154) << x << ", " << y;
            }
        }

    EXPECT_EQ (image.getPixelAt (151, 151).getAlpha(), 0xFF);
}

//==============================================================================
class LookAndFeelLabel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        label.setBounds (0, 0, 140, 24);
        label.setJustificationType (juce::Justification::centred);
        label.setText ("Input", juce::dontSendNotification);
        // Colours and a font that drawLabel must ignore.
        label.setFont (juce::Font (20.0f, juce::Font::italic));
        label.setColour (juce::Label::backgroundColourId, juce::Colours::red);
        label.setColour (juce::Label::outlineColourId, juce::Colours::blue);
        label.setColour (juce::Label::textColourId, juce::Colours::green);
    }

    juce::Image drawnLabel()
    {
        auto image = blankImage (140, 24);
        juce::Graphics g (image);
        lnf.drawLabel (g, label);
        return image;
    }

    static juce::Image engraved (const juce::String& text, const juce::Font& font)
    {
        auto image = blankImage (140, 24);
        juce::Graphics g (image);
        TessivarLookAndFeel::drawEngravedText (g, text, { 0.0f, 0.0f, 140.0f, 24.0f }, font, juce::Justification::centred);
        return image;
    }

    TessivarLookAndFeel lnf;
    juce::Label label;
};

TEST_F (LookAndFeelLabel, LabelFontIsSmallWideBold)
{
    const auto font = lnf.getLabelFont (label);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (font.getHeight(), 11.0f);
    EXPECT_TRUE (font.isBold());
    EXPECT_FALSE (font.isItalic());
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.14f);
}

TEST_F (LookAndFeelLabel, DrawsUpperCaseEngravedTextInTheLabelFont)
{
    const auto labelFont = lnf.getLabelFont (label);
    const auto expected = engraved ("INPUT", labelFont);

    ASSERT_FALSE (samePixels (expected, engraved ("Input", labelFont)));

    EXPECT_TRUE (samePixels (drawnLabel(), expected));

    // Disabled looks the same, and nothing of the label's background is drawn.
    label.setEnabled (false);
    const auto disabled = drawnLabel();
    EXPECT_TRUE (samePixels (disabled, expected));
    EXPECT_EQ (disabled.getPixelAt (1, 1).getAlpha(), 0);
}

TEST_F (LookAndFeelLabel, CustomFontPropertyKeepsTheLabelsOwnFont)
{
    label.getProperties().set ("customFont", 0);
    EXPECT_TRUE (samePixels (drawnLabel(), engraved ("INPUT", label.getFont())));
}
} // namespace
