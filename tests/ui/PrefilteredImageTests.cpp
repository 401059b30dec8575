/*
 * Checks that images drawn much smaller than their source are area-averaged, that the reduced
 * copies are cached and shared, and that a built editor already has the copies it needs. The first
 * tests feed seeded noise or solid frames straight to PrefilteredImage and compare the result with
 * a reference average or known colours. The EditorImages tests build an editor, look copies up by
 * source and size, and render one knob against the same reference. A copy is found by its exact
 * pixel size, so the sizes worked out here must round as the drawing code does.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "ImageReduction.h"
#include "PrefilteredImage.h"
#include "TessivarLookAndFeel.h"

#if __has_include(<BinaryData.h>)
 #include <BinaryData.h>
 #define TESSIVAR_TEST_HAS_SKIN 1
#else
 #define TESSIVAR_TEST_HAS_SKIN 0
#endif

namespace
{
// Fine detail that aliases as soon as it is sampled rather than averaged: seeded noise,
// premultiplied (no colour above its alpha), with transparent and opaque patches.
juce::Image noise (int width, int height, int seed)
{
    // Left uncleared because the loops below write all four bytes of every pixel.
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    juce::Random random (seed);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Patches are 17 x 13 pixels and cycle through three kinds along each axis: x 0 to 16
            // in the top row is transparent, x 17 to 33 opaque, and x 34 to 50 has a random alpha
            // per pixel.
            const auto alpha = (x / 17 + y / 13) % 3 == 0 ? 0 : (x / 17 + y / 13) % 3 == 1 ? 255 : random.nextInt (256);
            auto* p = data.getPixelPointer (x, y);
            // nextInt excludes its upper bound, so alpha + 1 lets a colour reach alpha but not
            // pass it. Breaking that would make the source invalid as premultiplied data, and the
            // check on the reduced image would mean nothing.
            for (int c = 0; c < 3; ++c)
                p[c] = (juce::uint8) (alpha == 0 ? 0 : random.nextInt (alpha + 1));
            p[3] = (juce::uint8) alpha;
        }

    return image;
}

// One reduction: the source size and the size it is brought down to, in pixels.
struct ReduceCase
{
    int sourceWidth, sourceHeight, width, height;
};

class PrefilteredResample : public ::testing::TestWithParam<ReduceCase> {};

// The sizes the editor draws at: knobs, the pivot's monogram, the header monogram, the photo.
TEST_P (PrefilteredResample, IsTheAreaAverageOfTheSource)
{
    const auto c = GetParam();
    // The seed comes from the target size, so each case gets its own picture and a failure repeats
    // exactly: 36 x 36 gives 36 * 31 + 36 = 1152.
    const auto source = noise (c.sourceWidth, c.sourceHeight, c.width * 31 + c.height);

    const auto reduced = PrefilteredImage::resample (source, source.getBounds(), c.width, c.height);
    // An assertion that stops the test, since the pixel loop below reads c.width by c.height
    // pixels and would run outside a smaller image.
    ASSERT_EQ (reduced.getBounds(), juce::Rectangle<int> (c.width, c.height));
    EXPECT_EQ (reduced.getFormat(), juce::Image::ARGB);

    const auto d = uitest::difference (reduced, uitest::areaAverage (source, source.getBounds(), c.width, c.height),
                                       reduced.getBounds());
    // The two bounds work together: the mean catches a slight error spread over the picture, the
    // largest a few bad pixels that the mean would hide.
    EXPECT_LT (d.mean, 1.0);
    EXPECT_LE (d.largest, 12);

    // Still premultiplied: no colour brighter than its pixel's alpha.
    const juce::Image::BitmapData data (reduced, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
        {
            const auto* p = data.getPixelPointer (x, y);
            ASSERT_TRUE (p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]) << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P (EditorSizes, PrefilteredResample, ::testing::Values (
    ReduceCase { 300, 300, 36, 36 }, ReduceCase { 300, 300, 73, 73 }, ReduceCase { 300, 300, 136, 136 },
    ReduceCase { 878, 750, 23, 20 }, ReduceCase { 1010, 911, 50, 45 }, ReduceCase { 213, 260, 62, 76 }));

TEST (PrefilteredImage, BadInputGivesANullImage)
{
    const auto source = noise (40, 40, 1);
    EXPECT_FALSE (PrefilteredImage::resample ({}, { 0, 0, 10, 10 }, 5, 5).isValid());
    EXPECT_FALSE (PrefilteredImage::resample (source, {}, 5, 5).isValid());
    EXPECT_FALSE (PrefilteredImage::resample (source, source.getBounds(), 0, 5).isValid());
    EXPECT_FALSE (PrefilteredImage::resample (source, source.getBounds(), 5, -1).isValid());
    EXPECT_FALSE (PrefilteredImage::resampleFilmStrip (source, 0, 5).isValid());
    EXPECT_FALSE (PrefilteredImage::resampleFilmStrip (source, 41, 5).isValid()); // frames under a pixel high
    EXPECT_FALSE (PrefilteredImage::get ({}, 5, 5).isValid());
    EXPECT_FALSE (PrefilteredImage::get (source, 0, 0).isValid());
    EXPECT_FALSE (PrefilteredImage::getFilmStrip (source, 2, 0).isValid());
}

TEST (PrefilteredImage, FilmStripFramesAreReducedApart)
{
    // Four solid frames: a frame that took in its neighbour's rows would show a blend at its edges.
    const juce::Colour colours[] { juce::Colours::red, juce::Colours::lime, juce::Colours::blue, juce::Colours::white };
    juce::Image strip (juce::Image::ARGB, 100, 400, true, juce::SoftwareImageType());
    {
        // The inner scope destroys the Graphics before the strip is read, so all drawing has ended
        // by then.
        juce::Graphics g (strip);
        for (int i = 0; i < 4; ++i)
        {
            g.setColour (colours[i]);
            g.fillRect (0, i * 100, 100, 100);
        }
    }

    // The last argument is the side of one reduced frame, so four frames stacked downwards give 13
    // x 52.
    const auto reduced = PrefilteredImage::resampleFilmStrip (strip, 4, 13);
    ASSERT_EQ (reduced.getBounds(), juce::Rectangle<int> (13, 52));

    // y / 13 is the frame a row belongs to: rows 0 to 12 are red, 13 to 25 lime. Averaging a solid
    // opaque colour must return that colour, so the comparison is exact.
    for (int y = 0; y < 52; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ (reduced.getPixelAt (x, y), colours[y / 13]) << x << ", " << y;
}

TEST (PrefilteredImage, CopiesAreMadeOncePerSizeAndShared)
{
    const auto source = noise (200, 100, 7);

    // Has to come before the first get at this size; the same call further down does find the
    // copy.
    EXPECT_FALSE (PrefilteredImage::find (source, 20, 10).isValid()) << "find never makes a copy";

    const auto first = PrefilteredImage::get (source, 20, 10);
    ASSERT_EQ (first.getBounds(), juce::Rectangle<int> (20, 10));
    // juce::Image is a handle to shared pixels, so equal getPixelData pointers prove that one copy
    // is shared, where equal pixels would only prove that two look alike.
    EXPECT_EQ (PrefilteredImage::get (source, 20, 10).getPixelData(), first.getPixelData());
    EXPECT_EQ (PrefilteredImage::find (source, 20, 10).getPixelData(), first.getPixelData());
    EXPECT_NE (PrefilteredImage::get (source, 21, 10).getPixelData(), first.getPixelData());

    // At 2:1 or less the renderer copes: the source itself is drawn.
    EXPECT_EQ (PrefilteredImage::get (source, 100, 50).getPixelData(), source.getPixelData());
    // find also hands back the source when no reduction is needed (200 / 150 and 100 / 80 are both
    // under 2), so a valid result does not by itself mean a copy exists.
    EXPECT_EQ (PrefilteredImage::find (source, 150, 80).getPixelData(), source.getPixelData());

    // A film strip's copy (two frames reduced apart) is told apart from the whole image's
    // at the same size.
    const auto strip = PrefilteredImage::getFilmStrip (source, 2, 20);
    // Each 200 x 50 frame becomes a 20 x 20 square, and two of them stack to 20 x 40.
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (20, 40));
    EXPECT_NE (strip.getPixelData(), PrefilteredImage::get (source, 20, 40).getPixelData());
    EXPECT_EQ (PrefilteredImage::getFilmStrip (source, 2, 20).getPixelData(), strip.getPixelData());
}

//==============================================================================
using editortest::Parts;

// The side of the square a knob's frame fills, for its slider's size.
int knobSide (const juce::Slider& slider)
{
    // Takes 2 px off each side, and the inner jmax keeps a tiny slider from giving a negative
    // radius. A 40 x 60 slider gives min (36, 56) / 2 = 18, then 1.98 * 18 = 35.64, so a side of
    // 36.
    const auto r = (float) juce::jmin (juce::jmax (slider.getWidth() - 4, 0), juce::jmax (slider.getHeight() - 4, 0)) / 2.0f;
    return juce::roundToInt (1.98f * r);
}

class EditorImages : public ::testing::Test
{
protected:
    void SetUp() override
    {
       #if ! TESSIVAR_TEST_HAS_SKIN
        // GTEST_SKIP returns from SetUp, so the editor is not built and the test body does not
        // run.
        GTEST_SKIP() << "built without the embedded skin";
       #endif
        rig.build();
    }

    editortest::EditorRig rig;
};

// Uses only find and findFilmStrip and renders nothing, so the test cannot create the copies it
// looks for.
TEST_F (EditorImages, EverySmallImageHasItsReducedCopyBeforeAnyPaint)
{
    const auto& strip = TessivarLookAndFeel::knobFilmStrip;
    ASSERT_TRUE (strip.isValid());

    const editortest::KnobParts knobs[] { Parts::inputKnob (*rig.editor), Parts::outputKnob (*rig.editor),
                                          Parts::attackKnob (*rig.editor), Parts::releaseKnob (*rig.editor),
                                          Parts::scHpfKnob (*rig.editor), Parts::driveKnob (*rig.editor) };

    for (const auto& k : knobs)
    {
        const auto* knob = &k;
        const auto side = knobSide (knob->slider);
        SCOPED_TRACE (knob->label.getText() + " side " + juce::String (side));
        // A side of 149 passes (298) and 150 does not: a 300 px frame would then be at exactly
        // 2:1, where no reduced copy is called for.
        ASSERT_LT (2 * side, 300) << "every knob of the editor is drawn at more than 2:1";
        const auto copy = PrefilteredImage::findFilmStrip (strip, 128, side);
        ASSERT_TRUE (copy.isValid());
        EXPECT_EQ (copy.getBounds(), juce::Rectangle<int> (side, side * 128));
    }

    // The power switch's frames, drawn into the button's square.
    auto& power = Parts::powerButton (*rig.editor);
    const auto powerSide = juce::jmin (power.getWidth(), power.getHeight());
    // getFromMemory returns the decoded image the cache already holds for this data instead of
    // decoding it again, so the lookup uses the shared picture.
    const auto powerStrip = juce::ImageCache::getFromMemory (BinaryData::tessivar_power_filmstrip_png,
                                                             BinaryData::tessivar_power_filmstrip_pngSize);
    ASSERT_LT (2 * powerSide, 300);
    EXPECT_EQ (PrefilteredImage::findFilmStrip (powerStrip, 2, powerSide).getBounds(),
               juce::Rectangle<int> (powerSide, 2 * powerSide));

    // The header monogram (50 x 45 in its 50 x 50 box) and the pivot's monogram (23 x 20).
    const auto monogram = juce::ImageCache::getFromMemory (BinaryData::brisquel_monogram_png,
                                                           BinaryData::brisquel_monogram_pngSize);
    EXPECT_TRUE (PrefilteredImage::find (monogram, 50, 45).isValid());
    const auto hub = juce::ImageCache::getFromMemory (BinaryData::monogramnb_png, BinaryData::monogramnb_pngSize);
    EXPECT_TRUE (PrefilteredImage::find (hub, 23, 20).isValid());

    // The About photograph, 62 x 76, made with the overlay.
    const auto photo = juce::ImageCache::getFromMemory (BinaryData::fennorak_about_png, BinaryData::fennorak_about_pngSize);
    EXPECT_TRUE (PrefilteredImage::find (photo, 62, 76).isValid());
}

TEST_F (EditorImages, SmallKnobIsTheAreaAverageOfItsFrameAndRepaintsIdentically)
{
    auto& slider = Parts::scHpfKnob (*rig.editor).slider;
    const auto& strip = TessivarLookAndFeel::knobFilmStrip;
    const auto frames = TessivarLookAndFeel::knobFilmStripFrames;

    // The two ends select the first and last frames, and 120 one between them.
    for (const auto value : { slider.getMinimum(), 120.0, slider.getMaximum() })
    {
        // The synchronous notification runs the listeners before the render below, not later from
        // the message loop.
        slider.setValue (value, juce::sendNotificationSync);
        const auto pos = (float) slider.valueToProportionOfLength (slider.getValue());
        // Picks the nearest frame: with 128 frames, a position of 0.5 gives 63.5, which rounds to
        // 64. The limit keeps the index inside the strip.
        const auto frame = juce::jlimit (0, frames - 1, (int) std::round ((float) (frames - 1) * pos));
        const auto frameHeight = strip.getHeight() / frames;
        SCOPED_TRACE ("frame " + juce::String (frame));

        const auto drawn = uitest::render (slider);
        EXPECT_TRUE (uitest::samePixels (drawn, uitest::render (slider))) << "a repaint changed the knob";

        // Where the frame lands, as the look-and-feel places it.
        const auto bw = (float) (slider.getWidth() - 4), bh = (float) (slider.getHeight() - 4);
        const auto r = juce::jmin (bw, bh) / 2.0f;
        const auto d = 1.98f * r;
        // The frame is centred in the area left by the 2 px margins, with its corner rounded to
        // whole pixels. For a 40 x 60 slider d is 35.64, so x is 2 + 18 - 17.82 = 2.18, giving 2,
        // and y is 2 + 28 - 17.82 = 12.18, giving 12.
        const juce::Rectangle<int> square (juce::roundToInt (2.0f + bw / 2.0f - d / 2.0f), juce::roundToInt (2.0f + bh / 2.0f - d / 2.0f),
                                           knobSide (slider), knobSide (slider));

        const juce::Rectangle<int> frameArea (0, frame * frameHeight, strip.getWidth(), frameHeight);
        auto expected = juce::Image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (expected);
            // Drawn at its own size and a whole-pixel position, so the reference average is not
            // resampled a second time.
            g.drawImageAt (uitest::areaAverage (strip, frameArea, square.getWidth(), square.getHeight()), square.getX(), square.getY());
        }

        // What drawing the full frame gives: the renderer samples it instead of averaging.
        auto sampled = juce::Image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (sampled);
            g.drawImage (strip, square.getX(), square.getY(), square.getWidth(), square.getHeight(),
                         frameArea.getX(), frameArea.getY(), frameArea.getWidth(), frameArea.getHeight());
        }

        // The faint speckle over the face is on the drawn knob only; it stays well inside the bound.
        const auto ours = uitest::difference (drawn, expected, square);
        const auto theirs = uitest::difference (sampled, expected, square);
        EXPECT_TRUE (uitest::closeToAreaAverage (ours)) << "mean " << ours.mean << ", largest " << ours.largest;
        // A control for the check above: if plain sampling also passed, the bound would be too
        // loose to tell the two ways of drawing apart.
        EXPECT_FALSE (uitest::closeToAreaAverage (theirs)) << "the bound would not catch a knob drawn from the full frame";
    }
}
} // namespace
