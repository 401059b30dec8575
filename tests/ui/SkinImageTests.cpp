/*
 * Compares the PNGs in BinaryData with hard-coded expectations, first from the raw file bytes and
 * then from the images JUCE decodes. Decoding goes through load, so tests of the same picture can
 * share one cached image. Plate tests turn fractional positions into pixels, check their alpha,
 * and for rectangular holes walk outwards to find the rim and compare its brightness. Film strip
 * tests treat a strip as stacked bands of 300 rows, with frame f starting at row f * 300. Because
 * positions and sizes are written out here, a redrawn picture needs its table entries changed with
 * it.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <BinaryData.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The embedded skin: each PNG decodes to the size and pixel format the editor relies on,
// the plates are see-through exactly where their controls sit, and the film strips
// hold their frames in the expected order.

namespace
{
struct Embedded
{
    const char* name;
    const char* data;
    // Length of the embedded file in bytes, not a pixel measure.
    int size;
    int width, height;
    // Decides both the PNG colour type and the decoded JUCE format that the tests expect.
    bool alpha;
};

// The order matters, since SkinImageCache picks entries 4, 7 and 9 by index. Names must also stay
// distinct once everything but letters is removed, because they become test names. The strip
// heights are whole frames: 128 * 300 = 38400 and 2 * 300 = 600.
const Embedded images[] = {
    { "knob strip", BinaryData::tessivar_knob_filmstrip_png, BinaryData::tessivar_knob_filmstrip_pngSize, 300, 38400, true },
    { "power strip", BinaryData::tessivar_power_filmstrip_png, BinaryData::tessivar_power_filmstrip_pngSize, 300, 600, true },
    { "header", BinaryData::panel_header_png, BinaryData::panel_header_pngSize, 1521, 135, false },
    { "second header", BinaryData::panel_header2_png, BinaryData::panel_header2_pngSize, 1581, 145, true },
    { "knobs plate", BinaryData::panel_knobs_png, BinaryData::panel_knobs_pngSize, 918, 495, true },
    { "meter plate", BinaryData::panel_meter_png, BinaryData::panel_meter_pngSize, 645, 494, true },
    { "THD plate", BinaryData::panel_thd_png, BinaryData::panel_thd_pngSize, 1582, 229, true },
    { "gold monogram", BinaryData::brisquel_monogram_png, BinaryData::brisquel_monogram_pngSize, 1010, 911, true },
    { "white monogram", BinaryData::monogramnb_png, BinaryData::monogramnb_pngSize, 878, 750, true },
    { "About photograph", BinaryData::fennorak_about_png, BinaryData::fennorak_about_pngSize, 213, 260, false },
    { "logo", BinaryData::tessivar_logo_png, BinaryData::tessivar_logo_pngSize, 1849, 793, true },
    { "knob cutout", BinaryData::tessivar_knob_cutout_png, BinaryData::tessivar_knob_cutout_pngSize, 736, 613, true },
    { "logo source", BinaryData::tessivar_logo_source_png, BinaryData::tessivar_logo_source_pngSize, 1983, 793, false },
};

juce::Image load (const char* data, int size)
{
    // Data that cannot be decoded gives an invalid image rather than an exception, so callers
    // check isValid, the height or a pixel count before relying on the result.
    return juce::ImageCache::getFromMemory (data, size);
}

class SkinImage : public ::testing::TestWithParam<Embedded> {};

TEST_P (SkinImage, IsOneCompletePngOfTheExpectedLayout)
{
    const auto& e = GetParam();
    const auto* bytes = reinterpret_cast<const unsigned char*> (e.data);
    // Fatal, so that the fixed offsets below and the look back from the end stay inside the data.
    ASSERT_GT (e.size, 57);

    static const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    EXPECT_EQ (std::memcmp (bytes, signature, 8), 0);
    // The header chunk must come first: its length is at byte 8, its type at 12 and its fields
    // from 16. Were it elsewhere, the reads below would pick up unrelated bytes.
    ASSERT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);
    // PNG stores integers with the high byte first, whatever the platform. A width of 300 is
    // stored as 00 00 01 2C, which gives 256 + 44.
    const auto be32 = [] (const unsigned char* p) { return (int) ((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]); };
    EXPECT_EQ (be32 (bytes + 16), e.width);
    EXPECT_EQ (be32 (bytes + 20), e.height);
    EXPECT_EQ (bytes[24], 8) << "bit depth";
    // Colour type 6 is RGB with alpha and 2 is plain RGB.
    EXPECT_EQ (bytes[25], e.alpha ? 6 : 2) << "colour type";
    EXPECT_EQ (bytes[28], 0) << "interlace";
    // Nothing after the end chunk (length 0, "IEND", CRC).
    EXPECT_EQ (std::memcmp (bytes + e.size - 8, "IEND", 4), 0);
}

TEST_P (SkinImage, DecodesToItsSizeAndFormat)
{
    const auto& e = GetParam();
    const auto img = load (e.data, e.size);
    ASSERT_TRUE (img.isValid());
    EXPECT_EQ (img.getWidth(), e.width);
    EXPECT_EQ (img.getHeight(), e.height);
    // The file header can be right while the decoder still picks another format, so the flag is
    // checked again on the decoded image.
    EXPECT_EQ (img.getFormat(), e.alpha ? juce::Image::ARGB : juce::Image::RGB);
    EXPECT_EQ (img.hasAlphaChannel(), e.alpha);
}

INSTANTIATE_TEST_SUITE_P (All, SkinImage, ::testing::ValuesIn (images),
                          [] (const auto& info) {
                              // GoogleTest accepts only letters, digits and underscores in a
                              // parameter name, so the spaces have to go: "knob strip" becomes
                              // "knobstrip".
                              return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
                          });

TEST (SkinImageCache, SecondLoadReturnsTheAlreadyDecodedImage)
{
    for (const auto& e : { images[4], images[7], images[9] })
    {
        const auto first = load (e.data, e.size);
        const auto second = load (e.data, e.size);
        ASSERT_TRUE (first.isValid()) << e.name;
        // Equal pixel data pointers prove that both images share one buffer. Comparing pixels
        // would also pass after a second decode. Both images are still alive here, so the address
        // cannot have been reused.
        EXPECT_EQ (first.getPixelData(), second.getPixelData()) << e.name;
    }
}

//==============================================================================
// Hole centres (as fractions of the plate) must be fully transparent, so the control
// placed there shows the dark background around it; points of the plate body between
// the holes must be opaque.
struct PlatePoint
{
    const char* what;
    // Fractions of the plate's width and height, measured from the top left.
    float x, y;
    bool hole;
};

struct PlateCase
{
    const char* name;
    const char* data;
    int size;
    std::vector<PlatePoint> points;
};

std::vector<PlateCase> plateCases()
{
    std::vector<PlateCase> cases;

    PlateCase knobs { "knobs", BinaryData::panel_knobs_png, BinaryData::panel_knobs_pngSize, {} };
    knobs.points = { { "input", 0.15735f, 0.5245f, true },   { "output", 0.59f, 0.5245f, true },
                     { "attack", 0.403f, 0.21815f, true },   { "release", 0.4025f, 0.76365f, true },
                     { "SC HPF", 0.8965f, 0.6705f, true },   { "filter slot", 0.8975f, 0.917f, true },
                     { "between input and output", 0.40f, 0.50f, false },
                     { "under the value readout", 0.16f, 0.125f, false },
                     { "right of the ratio column", 0.86f, 0.30f, false } };
    // One window behind each ratio segment, and plate between the windows.
    const float segments[6][2] = { { 0.0f, 0.1284f }, { 0.1746f, 0.303f }, { 0.3479f, 0.4763f },
                                   { 0.5224f, 0.6509f }, { 0.6983f, 0.8267f }, { 0.8716f, 1.0f } };
    for (int i = 0; i < 6; ++i)
    {
        const auto mid = (segments[i][0] + segments[i][1]) * 0.5f;
        // The segment fractions run along the ratio column, which starts at 0.129 of the plate's
        // height and is 0.802 of it tall. Segment 0 has its middle at 0.0642, so y is 0.129 +
        // 0.802 * 0.0642 = 0.1805, or row 89 of 495.
        knobs.points.push_back ({ "ratio segment", 0.77f, 0.129f + 0.802f * mid, true });
        // Six windows have five gaps between them, and segments[i + 1] would run past the array
        // for the last one.
        if (i < 5)
        {
            const auto gap = (segments[i][1] + segments[i + 1][0]) * 0.5f;
            knobs.points.push_back ({ "between ratio segments", 0.77f, 0.129f + 0.802f * gap, false });
        }
    }
    cases.push_back (knobs);

    // The frame point between the mode holes shares their height, so it fails if the IN and GR
    // holes run together.
    cases.push_back ({ "meter", BinaryData::panel_meter_png, BinaryData::panel_meter_pngSize,
                       { { "needle window", 0.499f, 0.4425f, true },
                         { "window corner", 0.07f, 0.095f, true },
                         { "mode hole IN", 0.20f, 0.922f, true },
                         { "mode hole GR", 0.49f, 0.922f, true },
                         { "mode hole OUT", 0.80f, 0.922f, true },
                         { "frame above the window", 0.5f, 0.04f, false },
                         { "frame between mode holes", 0.345f, 0.922f, false } } });

    cases.push_back ({ "THD", BinaryData::panel_thd_png, BinaryData::panel_thd_pngSize,
                       { { "scope", 0.077f, 0.4805f, true },
                         { "LED ladder", 0.45075f, 0.568f, true },
                         { "LED ladder end", 0.16f, 0.568f, true },
                         { "drive knob", 0.825f, 0.4325f, true },
                         { "clip key", 0.9175f, 0.3035f, true },
                         { "limit key", 0.9175f, 0.657f, true },
                         { "between the keys", 0.9175f, 0.48f, false },
                         { "above the ladder", 0.45f, 0.2f, false },
                         { "below the ladder", 0.45f, 0.9f, false } } });

    cases.push_back ({ "second header", BinaryData::panel_header2_png, BinaryData::panel_header2_pngSize,
                       { { "power switch", 0.0671f, 0.4778f, true },
                         { "power LED", 0.0671f, 0.7978f, true },
                         { "middle of the strip", 0.5f, 0.5f, false },
                         { "right end", 0.95f, 0.5f, false } } });
    return cases;
}

TEST (SkinPlates, HolesAreClearAndTheBodyIsSolid)
{
    for (const auto& plate : plateCases())
    {
        const auto img = load (plate.data, plate.size);
        ASSERT_TRUE (img.isValid()) << plate.name;
        for (const auto& p : plate.points)
        {
            // The cast truncates, and a fraction of 1.0 would give the width itself, one past the
            // last column. The clamp keeps such a point on the plate.
            const auto x = juce::jlimit (0, img.getWidth() - 1, (int) (p.x * (float) img.getWidth()));
            const auto y = juce::jlimit (0, img.getHeight() - 1, (int) (p.y * (float) img.getHeight()));
            const auto alpha = img.getPixelAt (x, y).getAlpha();
            // Both limits are exact, so a point on the soft edge of a hole fails either way. Table
            // points need to keep clear of the rims.
            if (p.hole)
                EXPECT_EQ (alpha, 0) << plate.name << ": " << p.what << " at " << x << ", " << y;
            else
                EXPECT_EQ (alpha, 255) << plate.name << ": " << p.what << " at " << x << ", " << y;
        }
        // Rounded corners: the very corner pixels let the background through.
        EXPECT_EQ (img.getPixelAt (0, 0).getAlpha(), 0) << plate.name;
        EXPECT_EQ (img.getPixelAt (img.getWidth() - 1, img.getHeight() - 1).getAlpha(), 0) << plate.name;
    }
}

//==============================================================================
class KnobFilmStripFrame : public ::testing::TestWithParam<int> {};

// The red pointer's centroid in one 300 x 300 frame, relative to the frame's centre.
juce::Point<double> pointerCentroid (const juce::Image& strip, int frame, int& count)
{
    // With no matching pixel the function returns the origin, which looks like a perfectly centred
    // pointer. Callers have to test count before using the point.
    double sx = 0, sy = 0;
    count = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
        {
            const auto c = strip.getPixelAt (x, frame * 300 + y);
            // The alpha limit drops soft edge pixels, and the colour limits keep only strong red
            // with little green or blue.
            if (c.getAlpha() > 200 && c.getRed() > 140 && c.getGreen() < 70 && c.getBlue() < 70)
            {
                // Pixel centres are summed, not pixel corners. The centres of columns 0 to 299
                // average exactly 150, so a symmetric shape gives an offset of zero.
                sx += x + 0.5;
                sy += y + 0.5;
                ++count;
            }
        }
    return count > 0 ? juce::Point<double> (sx / count - 150.0, sy / count - 150.0) : juce::Point<double>();
}

TEST_P (KnobFilmStripFrame, PointerTurnsClockwiseOverTheKnobsSweep)
{
    const auto frame = GetParam();
    const auto strip = load (BinaryData::tessivar_knob_filmstrip_png, BinaryData::tessivar_knob_filmstrip_pngSize);
    ASSERT_EQ (strip.getHeight(), 128 * 300);

    int count = 0;
    const auto c = pointerCentroid (strip, frame, count);
    ASSERT_GT (count, 60) << "no red pointer in frame " << frame;

    // Clockwise from 12 o'clock, y pointing down.
    const auto angle = std::atan2 (c.x, -c.y) * 180.0 / juce::MathConstants<double>::pi;
    // The 128 frames cover 270 degrees in 127 steps: frame 0 is at -135, 63 at about -1.06, 64 at
    // about 1.06 and 127 at 135.
    const auto expected = -135.0 + 270.0 * frame / 127.0;
    EXPECT_NEAR (angle, expected, 1.5) << "frame " << frame;
    // A centroid close to the middle would make the angle depend on a few stray pixels.
    EXPECT_GT (c.getDistanceFromOrigin(), 15.0);

    // The knob body (fully opaque) is centred in its frame.
    double ox = 0, oy = 0;
    // An off-centre body would make the knob wobble as the frames change, so its centroid may
    // stray by at most 0.75 pixel each way.
    int opaque = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if (strip.getPixelAt (x, frame * 300 + y).getAlpha() == 255)
            {
                ox += x + 0.5;
                oy += y + 0.5;
                ++opaque;
            }
    ASSERT_GT (opaque, 1000);
    EXPECT_NEAR (ox / opaque, 150.0, 0.75);
    EXPECT_NEAR (oy / opaque, 150.0, 0.75);
    // Transparent ground at the frame's corners.
    EXPECT_EQ (strip.getPixelAt (2, frame * 300 + 2).getAlpha(), 0);
}

// Both ends of the sweep, the two middle frames, and a mirrored pair between them: 32 and 95 lie
// at about -67 and 67 degrees.
INSTANTIATE_TEST_SUITE_P (Frames, KnobFilmStripFrame, ::testing::Values (0, 32, 63, 64, 95, 127));

TEST (KnobFilmStrip, MiddleFramesStraddleTwelveOClock)
{
    const auto strip = load (BinaryData::tessivar_knob_filmstrip_png, BinaryData::tessivar_knob_filmstrip_pngSize);
    int n63 = 0, n64 = 0;
    const auto a = pointerCentroid (strip, 63, n63);
    const auto b = pointerCentroid (strip, 64, n64);
    ASSERT_GT (n63, 60);
    ASSERT_GT (n64, 60);
    EXPECT_LT (a.y, 0.0); // both point up
    EXPECT_LT (b.y, 0.0);
    EXPECT_LT (a.x, 0.0); // 63 just left of straight up, 64 just right
    EXPECT_GT (b.x, 0.0);
    // An even number of frames leaves none exactly upright, so the two nearest must mirror each
    // other about the vertical.
    EXPECT_NEAR (a.x, -b.x, 0.2);
}

TEST (PowerFilmStrip, OffFrameHasTheLeverDownOnFrameUp)
{
    const auto strip = load (BinaryData::tessivar_power_filmstrip_png, BinaryData::tessivar_power_filmstrip_pngSize);
    ASSERT_EQ (strip.getHeight(), 600);

    // Opaque lever pixels beyond the bezel, above or below the centre of a frame.
    const auto leverPixels = [&] (int frame, int y0, int y1) {
        // Counts in rows y0 up to but not including y1, and only in the 60 middle columns, where
        // the lever lies.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 120; x < 180; ++x)
                if (strip.getPixelAt (x, frame * 300 + y).getAlpha() > 250)
                    ++n;
        return n;
    };
    // The two bands mirror each other about row 150: 40..85 above matches 215..260 below. Each
    // frame must fill one and leave the other empty, so swapped frames fail.
    EXPECT_GT (leverPixels (0, 215, 260), 100) << "off: lever down";
    EXPECT_EQ (leverPixels (0, 40, 85), 0);
    EXPECT_GT (leverPixels (1, 40, 85), 100) << "on: lever up";
    EXPECT_EQ (leverPixels (1, 215, 260), 0);
}
} // namespace

//==============================================================================
// A light speck: a few bevel pixels in a corner of a rectangular hole brighter than
// anything along the hole's straight sides (the rim turning through the direction that
// faces the key light squarely).
namespace
{
struct RectHole
{
    const char* what;
    float x, y; // a point inside the hole, as fractions of the plate
};

// What a pixel adds over a dark background: its premultiplied luminance.
float light (const juce::Image::BitmapData& data, int x, int y)
{
    // Outside the plate there is no light. This lets brightest take areas that run over the edge,
    // since getPixelColour does no clipping of its own.
    if (x < 0 || y < 0 || x >= data.width || y >= data.height)
        return 0.0f;
    const auto c = data.getPixelColour (x, y);
    // The colour comes back without alpha applied, so it is multiplied in here. The result runs
    // from 0 to 255: white at alpha 128 gives about 128, and a clear pixel gives 0 whatever its
    // colour.
    return (0.30f * c.getFloatRed() + 0.59f * c.getFloatGreen() + 0.11f * c.getFloatBlue()) * c.getFloatAlpha() * 255.0f;
}

float brightest (const juce::Image::BitmapData& data, juce::Rectangle<int> area)
{
    // An empty area leaves this at 0.
    auto m = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            m = std::max (m, light (data, x, y));
    return m;
}
} // namespace

TEST (SkinPlates, NoLightSpeckInAnyCornerOfARectangularHole)
{
    struct PlateHoles
    {
        const char* name;
        const char* data;
        int size;
        std::vector<RectHole> holes;
    };

    std::vector<RectHole> knobHoles { { "filter slot", 0.8975f, 0.917f } };
    // The same fractions and column mapping as in plateCases. If the ratio windows move, both
    // places have to follow.
    const float segments[6][2] = { { 0.0f, 0.1284f }, { 0.1746f, 0.303f }, { 0.3479f, 0.4763f },
                                   { 0.5224f, 0.6509f }, { 0.6983f, 0.8267f }, { 0.8716f, 1.0f } };
    for (const auto& s : segments)
        knobHoles.push_back ({ "ratio segment", 0.77f, 0.129f + 0.802f * (s[0] + s[1]) * 0.5f });

    const PlateHoles plates[] {
        { "knobs", BinaryData::panel_knobs_png, BinaryData::panel_knobs_pngSize, knobHoles },
        { "meter", BinaryData::panel_meter_png, BinaryData::panel_meter_pngSize, { { "needle window", 0.499f, 0.4425f } } },
        { "THD", BinaryData::panel_thd_png, BinaryData::panel_thd_pngSize,
          { { "LED ladder", 0.45075f, 0.568f }, { "clip key", 0.9175f, 0.3035f }, { "limit key", 0.9175f, 0.657f } } },
    };

    for (const auto& plate : plates)
    {
        const auto img = load (plate.data, plate.size);
        ASSERT_TRUE (img.isValid()) << plate.name;
        const juce::Image::BitmapData data (img, juce::Image::BitmapData::readOnly);

        for (const auto& hole : plate.holes)
        {
            SCOPED_TRACE (std::string (plate.name) + ": " + hole.what);
            const auto cx = (int) (hole.x * (float) img.getWidth()), cy = (int) (hole.y * (float) img.getHeight());
            // The walk below has to begin inside the hole. From a solid pixel it would measure
            // nothing useful.
            ASSERT_EQ (img.getPixelAt (cx, cy).getAlpha(), 0);

            // The hole's extent: every pixel not fully solid, along the rows and columns through the point.
            const auto open = [&] (int x, int y) { return img.getPixelAt (x, y).getAlpha() < 255; };
            int l = cx, r = cx, t = cy, b = cy;
            while (open (l - 1, cy)) --l;
            while (open (r + 1, cy)) ++r;
            while (open (cx, t - 1)) --t;
            while (open (cx, b + 1)) ++b;

            // The rims along the middle halves of the four sides, six pixels deep.
            const int qx = (r - l) / 4, qy = (b - t) / 4;
            // Each strip reaches five pixels beyond the extent and one inside it; the top one
            // covers rows t - 5 to t + 1. The brightest of the four sides is the reference,
            // because the rims need not be equally lit.
            const auto sides = std::max ({ brightest (data, { l + qx, t - 5, r - l - 2 * qx, 7 }),
                                           brightest (data, { l + qx, b - 1, r - l - 2 * qx, 7 }),
                                           brightest (data, { l - 5, t + qy, 7, b - t - 2 * qy }),
                                           brightest (data, { r - 1, t + qy, 7, b - t - 2 * qy }) });

            const juce::Point<int> corners[] { { l, t }, { r, t }, { l, b }, { r, b } };
            // A 9 x 9 square around each corner of the extent takes in the bend of the rim. It may
            // exceed the brightest side by 8 on the 0 to 255 scale, which allows for small
            // differences in shading.
            for (const auto& corner : corners)
                EXPECT_LE (brightest (data, { corner.x - 4, corner.y - 4, 9, 9 }), sides + 8.0f)
                    << "corner " << corner.x << ", " << corner.y << " of the hole " << l << ".." << r << " x " << t << ".." << b;
        }
    }
}
