/*
 * Checks the skin's colours and drawing routines against exact numbers. A routine runs inside a
 * Recording, whose Graphics paints into RecordingContext; that notes a primitive as a DrawOp with
 * the fill in force, then passes the call to a software renderer. Tests read the notes through
 * paints() or ofKind() and address layers by index, so painting order is part of what they pin,
 * and they check the count before indexing. The grain and speckle tests replay juce::Random with
 * the routine's seed, which pins the number and order of random draws too. The last tests compare
 * finished pixels made by render().
 */
#include <gtest/gtest.h>

#include "TessivarLookAndFeel.h"
#include "UiTestSupport.h"

#include <cmath>
#include <functional>
#include <vector>

using uitest::anyPainted;
using uitest::samePixels;

namespace
{
using LnF = TessivarLookAndFeel;

//==============================================================================
// A context that paints through the software renderer and also writes down every
// primitive with the fill it was painted in, so the routines' colours, gradients and
// shapes can be checked exactly rather than guessed back from blended pixels.
struct DrawOp
{
    // The first five kinds put down paint and are the ones paints() lets through. A new painting
    // kind has to be added there as well, or tests that count layers will not see it.
    enum class Kind { fillPath, fillRect, fillRectList, drawGlyph, drawImage, clipToPath, saveState, restoreState };

    Kind kind;
    // A copy taken when the primitive was drawn. juce::FillType copies its gradient along with it,
    // so later fill changes do not reach back into the note.
    juce::FillType fill;
    // Includes the transform passed with the call, but not an origin or transform set on the
    // context earlier. Left empty for glyphs and for state changes.
    juce::Rectangle<float> bounds;
    // Kept for fillPath and clipToPath as it was handed over, before the call's transform. Its
    // points agree with bounds when that transform is the identity, which the knob's star test
    // relies on.
    juce::Path path;
    // The translation part of the glyph's transform, so y is the baseline. Other kinds leave it at
    // the origin.
    juce::Point<float> glyphOrigin;
};

class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    // juce::Image is a handle to shared pixels, so the inner renderer draws into the caller's
    // image and not into a copy.
    explicit RecordingContext (const juce::Image& target) : inner (target) {}

    std::vector<DrawOp> ops;

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> o) override { inner.setOrigin (o); }
    void addTransform (const juce::AffineTransform& t) override { inner.addTransform (t); }
    float getPhysicalPixelScaleFactor() override { return inner.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return inner.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return inner.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { inner.excludeClipRectangle (r); }

    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        record (DrawOp::Kind::clipToPath, p.getBoundsTransformed (t), p);
        inner.clipToPath (p, t);
    }

    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { inner.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return inner.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return inner.getClipBounds(); }
    bool isClipEmpty() const override { return inner.isClipEmpty(); }

    void saveState() override
    {
        // The fill belongs to the saved graphics state, so this mirror must be pushed and popped
        // in step with the renderer. With red set, then save, blue, restore and fillRect, the
        // rectangle has to be noted as red; without the stack it would be noted as blue.
        fillStack.push_back (currentFill);
        record (DrawOp::Kind::saveState, {});
        inner.saveState();
    }

    void restoreState() override
    {
        // A restore with no matching save leaves the mirrored fill alone. The note is made after
        // the pop, so it carries the restored fill.
        if (! fillStack.empty())
        {
            currentFill = fillStack.back();
            fillStack.pop_back();
        }
        record (DrawOp::Kind::restoreState, {});
        inner.restoreState();
    }

    void beginTransparencyLayer (float o) override { inner.beginTransparencyLayer (o); }
    void endTransparencyLayer() override { inner.endTransparencyLayer(); }

    void setFill (const juce::FillType& f) override
    {
        currentFill = f;
        inner.setFill (f);
    }

    void setOpacity (float o) override
    {
        // Mirrors the fade in the noted fill. Otherwise a colour set opaque and then faded would
        // be noted with its old alpha.
        currentFill.setOpacity (o);
        inner.setOpacity (o);
    }

    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }

    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        // Both fillRect overloads end up as the same kind with float bounds. The replace flag is
        // passed on but not noted.
        record (DrawOp::Kind::fillRect, r.toFloat());
        inner.fillRect (r, replace);
    }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        record (DrawOp::Kind::fillRect, r);
        inner.fillRect (r);
    }

    void fillRectList (const juce::RectangleList<float>& list) override
    {
        // A list becomes one op whose bounds enclose all its rectangles. The frame that
        // juce::Graphics::drawRect builds from four strips therefore counts as a single paint with
        // the frame's outer rectangle.
        record (DrawOp::Kind::fillRectList, list.getBounds());
        inner.fillRectList (list);
    }

    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        record (DrawOp::Kind::fillPath, p.getBoundsTransformed (t), p);
        inner.fillPath (p, t);
    }

    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
    {
        record (DrawOp::Kind::drawImage, i.getBounds().toFloat().transformedBy (t));
        inner.drawImage (i, t);
    }

    // Passed on without a note, so a line arriving here does not show up in paints(). A line drawn
    // with a thickness comes from juce::Graphics as a filled path and is noted by fillPath.
    void drawLine (const juce::Line<float>& l) override { inner.drawLine (l); }
    void setFont (const juce::Font& f) override { inner.setFont (f); }
    const juce::Font& getFont() override { return inner.getFont(); }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        record (DrawOp::Kind::drawGlyph, {});
        // record() has just appended the glyph's op, so back() is that op. This must stay directly
        // after the call.
        ops.back().glyphOrigin = { t.mat02, t.mat12 };
        inner.drawGlyph (glyph, t);
    }

    std::vector<DrawOp> ofKind (DrawOp::Kind kind) const
    {
        std::vector<DrawOp> result;
        for (auto& op : ops)
            if (op.kind == kind)
                result.push_back (op);
        return result;
    }

    // The painting primitives only, in order (state and clip changes left out).
    std::vector<DrawOp> paints() const
    {
        std::vector<DrawOp> result;
        for (auto& op : ops)
            if (op.kind == DrawOp::Kind::fillPath || op.kind == DrawOp::Kind::fillRect
                || op.kind == DrawOp::Kind::fillRectList || op.kind == DrawOp::Kind::drawGlyph
                || op.kind == DrawOp::Kind::drawImage)
                result.push_back (op);
        return result;
    }

private:
    void record (DrawOp::Kind kind, juce::Rectangle<float> bounds, const juce::Path& p = {})
    {
        ops.push_back ({ kind, currentFill, bounds, p, {} });
    }

    juce::LowLevelGraphicsSoftwareRenderer inner;
    juce::FillType currentFill;
    std::vector<juce::FillType> fillStack;
};

// Runs a drawing routine into a fresh transparent image through the recorder.
struct Recording
{
    // The drawing is finished before the constructor returns, so ops is complete once a test holds
    // the object. The image starts out cleared to transparent.
    Recording (int w, int h, const std::function<void (juce::Graphics&)>& draw)
        : image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType()),
          context (image)
    {
        juce::Graphics g (context);
        draw (g);
    }

    // Must stay declared before context: members are built in declaration order, and context needs
    // a finished image to paint into.
    juce::Image image;
    RecordingContext context;
};

// Paints through an ordinary Graphics without the recorder, for tests that compare finished
// pixels.
juce::Image render (int w, int h, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    draw (g);
    return image;
}

// Meaningful for solid fills. A gradient keeps its colours in fill.gradient, so gradient layers go
// through expectGradient instead.
juce::uint32 argbOf (const juce::FillType& fill) { return fill.colour.getARGB(); }

void expectNear (juce::Point<float> actual, juce::Point<float> expected, float tol = 1.0e-3f)
{
    EXPECT_NEAR (actual.x, expected.x, tol);
    EXPECT_NEAR (actual.y, expected.y, tol);
}

// Compares the four edges, so a wrong width shows up as a wrong right edge. The default tolerance
// suits filled shapes; checks on stroked outlines pass their own.
void expectRectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tol = 0.02f)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tol);
    EXPECT_NEAR (actual.getY(), expected.getY(), tol);
    EXPECT_NEAR (actual.getRight(), expected.getRight(), tol);
    EXPECT_NEAR (actual.getBottom(), expected.getBottom(), tol);
}

void expectGradient (const juce::FillType& fill, bool radial, juce::Point<float> p1, juce::Point<float> p2,
                     std::vector<std::pair<double, juce::uint32>> stops)
{
    // A failed ASSERT leaves this helper but not the test that called it. Here it protects the
    // dereference of fill.gradient below, which a solid fill does not have.
    ASSERT_TRUE (fill.isGradient());
    const auto& gradient = *fill.gradient;
    EXPECT_EQ (gradient.isRadial, radial);
    expectNear (gradient.point1, p1);
    expectNear (gradient.point2, p2);
    ASSERT_EQ (gradient.getNumColours(), (int) stops.size());

    for (int i = 0; i < (int) stops.size(); ++i)
    {
        // Positions are doubles and the tolerance is tight enough to notice a float constant:
        // 0.62f is about 5e-9 above 0.62 and would fail.
        EXPECT_NEAR (gradient.getColourPosition (i), stops[(size_t) i].first, 1.0e-9) << "stop " << i;
        EXPECT_EQ (gradient.getColour (i).getARGB(), stops[(size_t) i].second) << "stop " << i;
    }
}

//==============================================================================
TEST (SkinPalette, ColoursHoldTheirArgbValues)
{
    // Compared as packed ARGB, so a wrong alpha fails just like a wrong channel. The name is there
    // for the failure message.
    const struct { juce::Colour colour; juce::uint32 argb; const char* name; } cases[] = {
        { SkinColours::gold, 0xFFE8C02A, "gold" },
        { SkinColours::panelDark, 0xFF202327, "panelDark" },
        { SkinColours::panelLight, 0xFF474B52, "panelLight" },
        { SkinColours::textDim, 0xFF8A8F96, "textDim" },
        { SkinColours::red, 0xFFE0392C, "red" },
        { SkinColours::surface, 0xFF2F333A, "surface" },
        { SkinColours::white, 0xFFFFFFFF, "white" },
        { SkinColours::black, 0xFF000000, "black" },
        { SkinColours::lcdInk, 0xFF2B2F22, "lcdInk" },
        { SkinColours::amber, 0xFFFFB020, "amber" },
        { SkinColours::textLight, 0xFFE6E8EA, "textLight" },
        { SkinColours::deepShade, 0xFF0A0A0B, "deepShade" },
        { SkinColours::ledGreen, 0xFF3ECF5A, "ledGreen" },
        { SkinColours::engraveHighlight, 0xFFD9DBDC, "engraveHighlight" },
    };

    for (auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.argb) << c.name;
}

//==============================================================================
TEST (SkinPalette, MeterRampHitsItsStopsAndClamps)
{
    // The five stops sit a quarter apart. Values outside 0 to 1 take the nearest end, and NaN has
    // to come out as the low end, cyan.
    const struct { float t; juce::uint32 argb; } cases[] = {
        { -1.0f, 0xFF00E5FF }, { 0.0f, 0xFF00E5FF },  { 0.25f, 0xFF3ECF5A }, { 0.5f, 0xFFF5E642 },
        { 0.75f, 0xFFFF8C1A }, { 1.0f, 0xFFE0392C },  { 2.0f, 0xFFE0392C },
        { std::nanf (""), 0xFF00E5FF },
    };

    for (auto& c : cases)
        EXPECT_EQ (LnF::meterColourRamp (c.t).getARGB(), c.argb) << "t = " << c.t;
}

TEST (SkinPalette, MeterRampBlendsNeighbouringStops)
{
    // 0.125 sits halfway between cyan (00 E5 FF) and green (3E CF 5A).
    const auto mid = LnF::meterColourRamp (0.125f);
    // Halfway gives red (0 + 62) / 2 = 31, green (229 + 207) / 2 = 218 and blue (255 + 90) / 2 =
    // 172.5. The tolerance of 1 leaves the rounding of such halves open.
    EXPECT_EQ (mid.getAlpha(), 0xFF);
    EXPECT_NEAR (mid.getRed(), 0x1F, 1);
    EXPECT_NEAR (mid.getGreen(), 0xDA, 1);
    EXPECT_NEAR (mid.getBlue(), 0xAC, 1);

    // Just below a stop the colour is still the lower neighbour's blend, not a jump.
    const auto nearYellow = LnF::meterColourRamp (0.4999f);
    // 0.4999 is 0.9996 of the way from the stop at 0.25 to the one at 0.5, so red is 62 + 0.9996 *
    // 183 = 244.9, next to yellow's 245.
    EXPECT_NEAR (nearYellow.getRed(), 0xF5, 2);
    EXPECT_NEAR (nearYellow.getGreen(), 0xE6, 2);
    EXPECT_NEAR (nearYellow.getBlue(), 0x42, 2);
}

//==============================================================================
struct LedCase
{
    juce::uint32 colour;
    bool lit;
    // Centre and edge colours of the body gradient. For a lit LED the centre lies a fifth of the
    // way to white and the edge is 5/7 of the colour, both cut to whole numbers: red 62 gives 62 +
    // 0.2 * 193 = 100.6, so 0x64, and 62 * 5 / 7 = 44.3, so 0x2C.
    juce::uint32 inner, outer;
    juce::uint32 spot;
};

class SkinLed : public ::testing::TestWithParam<LedCase> {};

TEST_P (SkinLed, BodySpotAndRim)
{
    const auto c = GetParam();
    // Off the origin and wider than high, so a routine that forgets the offset or swaps width and
    // height gives different numbers.
    const juce::Rectangle<float> bounds (10.0f, 20.0f, 40.0f, 30.0f);
    Recording rec (64, 64, [&] (juce::Graphics& g) { LnF::drawLed (g, bounds, juce::Colour (c.colour), c.lit); });

    const auto paints = rec.context.paints();
    ASSERT_EQ (paints.size(), 3u);

    // The gradient's centre is up and to the left, at (22.8, 28.4), and its radius reaches to the
    // bottom right corner of the bounds.
    expectGradient (paints[0].fill, true, { 10.0f + 0.32f * 40.0f, 20.0f + 0.28f * 30.0f }, { 50.0f, 50.0f },
                    { { 0.0, c.inner }, { 1.0, c.outer } });
    expectRectNear (paints[0].bounds, bounds);

    EXPECT_EQ (argbOf (paints[1].fill), c.spot);
    // The spot works out at (19.6, 25.4) with a size of 10.4 x 5.4.
    expectRectNear (paints[1].bounds, { 10.0f + 0.24f * 40.0f, 20.0f + 0.18f * 30.0f, 0.26f * 40.0f, 0.18f * 30.0f });

    EXPECT_EQ (argbOf (paints[2].fill), 0x99000000u);
    // The rim is centred on the body's outline, so half its width lies outside the bounds: 0.4 px
    // here.
    expectRectNear (paints[2].bounds, bounds.expanded (0.4f), 0.1f);
}

INSTANTIATE_TEST_SUITE_P (Cases, SkinLed, ::testing::Values (
    LedCase { 0xFF3ECF5A, true, 0xFF64D87B, 0xFF2C9340, 0x73FFFFFF },   // lit green
    LedCase { 0xFFFFB020, true, 0xFFFFBF4C, 0xFFB67D16, 0x73FFFFFF },   // lit amber
    LedCase { 0x803ECF5A, true, 0x8064D87B, 0x802C9340, 0x73FFFFFF },   // translucent keeps its alpha
    LedCase { 0xFFE0392C, false, 0xFF1C1E22, 0xFF08090A, 0x1AFFFFFF },  // unlit ignores the colour
    LedCase { 0x00000000, false, 0xFF1C1E22, 0xFF08090A, 0x1AFFFFFF }));

//==============================================================================
TEST (SkinKnobCap, DomeRimAndSixPointedStar)
{
    const juce::Point<float> c (40.0f, 30.0f);
    const float r = 20.0f;
    Recording rec (80, 80, [&] (juce::Graphics& g) { LnF::drawKnobCap (g, c, r); });

    const auto paints = rec.context.paints();
    ASSERT_EQ (paints.size(), 4u);

    expectGradient (paints[0].fill, true, { c.x - 0.4f * r, c.y - 0.4f * r }, { c.x + 0.5f * r, c.y + 0.5f * r },
                    { { 0.0, 0xFF5F6268 }, { 1.0, 0xFF181A1E } });
    expectRectNear (paints[0].bounds, { c.x - r, c.y - r, 2 * r, 2 * r });

    EXPECT_EQ (argbOf (paints[1].fill), 0x99000000u);
    // The rim scales with the cap, reaching 0.06 * 20 = 1.2 px beyond the radius.
    expectRectNear (paints[1].bounds, juce::Rectangle<float> (c.x - r, c.y - r, 2 * r, 2 * r).expanded (0.06f * r), 0.1f);

    // The star: twelve corners alternating 0.58 r and 0.28 r, starting straight up.
    EXPECT_EQ (argbOf (paints[2].fill), 0xD9000000u);
    std::vector<juce::Point<float>> vertices;
    bool closed = false;
    // Corners are the end points of move and line elements. The closing element adds no point, so
    // a path that repeated its first corner before closing would count 13.
    for (juce::Path::Iterator it (paints[2].path); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            vertices.push_back ({ it.x1, it.y1 });
        else if (it.elementType == juce::Path::Iterator::closePath)
            closed = true;
    }

    ASSERT_EQ (vertices.size(), 12u);
    EXPECT_TRUE (closed);
    expectNear (vertices[0], { c.x, c.y - 0.58f * r });
    expectNear (vertices[3], { c.x + 0.28f * r, c.y });
    expectNear (vertices[6], { c.x, c.y + 0.58f * r });
    // Corner i lies 30 * i degrees clockwise from the top, with even corners on the outer radius.
    // Corner 8 is at 240 degrees, so it is left of the centre by 11.6 * sin 60 = 10.05 and below
    // it by 11.6 / 2 = 5.8, which is 0.29 r.
    expectNear (vertices[8], { c.x - 0.58f * r * std::sin (juce::MathConstants<float>::pi / 3.0f), c.y + 0.29f * r });
    expectNear (vertices[9], { c.x - 0.28f * r, c.y });

    // The outline's mitred joints reach out past the points, further than the
    // 0.3 px half-width that round or bevelled joints would.
    EXPECT_EQ (argbOf (paints[3].fill), 0x0FFFFFFFu);
    // A tip's half angle is about 22.5 degrees, so a mitre on the 0.3 px half-width reaches 0.3 /
    // sin 22.5 = 0.78 px past the point. The limits below leave room around that value.
    const auto overshoot = paints[2].bounds.getY() - paints[3].bounds.getY();
    EXPECT_GT (overshoot, 0.35f);
    EXPECT_LT (overshoot, 1.5f);
}

//==============================================================================
struct PanelCase
{
    float w, h;
    // Speckles expected on the plate. 720 on 300 x 200 is 0.012 per square pixel; that density
    // would give about 1 on the smallest plate and 8400 on the largest, hence the limits of 200
    // and 2200.
    size_t dots;
};

class SkinPanel : public ::testing::TestWithParam<PanelCase> {};

TEST_P (SkinPanel, PlateSpeckleAndEdges)
{
    const auto c = GetParam();
    const juce::Rectangle<float> bounds (3.0f, 4.0f, c.w, c.h);
    const float corner = 6.0f;
    Recording rec ((int) c.w + 8, (int) c.h + 8, [&] (juce::Graphics& g) { LnF::drawPanel (g, bounds, corner); });

    const auto& ops = rec.context.ops;
    const auto paints = rec.context.paints();
    // The three paints besides the dots are the plate before them and the dark edge and light
    // highlight after them. The indexes below depend on this order.
    ASSERT_EQ (paints.size(), c.dots + 3);

    expectGradient (paints[0].fill, false, { 3.0f, 4.0f }, { 3.0f, 4.0f + c.h },
                    { { 0.0, 0xFF4F535A }, { 1.0, 0xFF202327 } });
    expectRectNear (paints[0].bounds, bounds);

    // The dots are clipped to the plate's rounded outline, and the clip is put back after.
    const auto clips = rec.context.ofKind (DrawOp::Kind::clipToPath);
    ASSERT_EQ (clips.size(), 1u);
    expectRectNear (clips[0].bounds, bounds);

    // Searched for in ops and not in paints, because the saves and restores it is compared with
    // are missing from paints.
    size_t firstDot = 0;
    while (ops[firstDot].kind != DrawOp::Kind::fillRect || ops[firstDot].bounds.getWidth() != 1.0f)
        ++firstDot;

    int saves = 0, restores = 0;
    for (size_t i = 0; i < ops.size(); ++i)
    {
        if (ops[i].kind == DrawOp::Kind::saveState) { ++saves; EXPECT_LT (i, firstDot); }
        // The last dot is at firstDot + dots - 1 because the dots form one unbroken run in ops.
        // Colour changes between them are not noted, so they do not break it up.
        if (ops[i].kind == DrawOp::Kind::restoreState) { ++restores; EXPECT_GT (i, firstDot + c.dots - 1); }
    }
    EXPECT_EQ (saves, restores);

    int whites = 0, blacks = 0;
    for (size_t i = 1; i <= c.dots; ++i)
    {
        const auto& dot = paints[i];
        ASSERT_EQ (dot.kind, DrawOp::Kind::fillRect);
        EXPECT_EQ (dot.bounds.getWidth(), 1.0f);
        EXPECT_EQ (dot.bounds.getHeight(), 1.0f);
        // Just the dot's top left corner has to be inside. A dot near the right or bottom edge may
        // stick out, and the clip cuts it off.
        EXPECT_TRUE (bounds.contains (dot.bounds.getPosition()));
        const auto argb = argbOf (dot.fill);
        whites += argb == 0x09FFFFFFu;
        blacks += argb == 0x09000000u;
    }
    // Together the two counts cover the dots completely, so none has a third colour.
    EXPECT_EQ ((size_t) (whites + blacks), c.dots);
    EXPECT_GT (whites, 0);
    EXPECT_GT (blacks, 0);

    const auto& edge = paints[c.dots + 1];
    EXPECT_EQ (argbOf (edge.fill), 0x80000000u);
    // The outer side of the edge line falls on the plate's own bounds, so the line is drawn
    // inwards. The highlight starts 1.1 px further in.
    expectRectNear (edge.bounds, bounds, 0.05f);

    const auto& highlight = paints[c.dots + 2];
    EXPECT_EQ (argbOf (highlight.fill), 0x0FFFFFFFu);
    expectRectNear (highlight.bounds, bounds.reduced (1.1f), 0.05f);
}

INSTANTIATE_TEST_SUITE_P (Cases, SkinPanel, ::testing::Values (
    PanelCase { 10.0f, 10.0f, 200 },      // small plates keep the minimum sprinkle
    PanelCase { 300.0f, 200.0f, 720 },
    PanelCase { 1000.0f, 700.0f, 2200 })); // large plates are capped

TEST (SkinPanel, SpeckleTakesThreeDrawsPerDotFromSeed1337)
{
    // 50 x 40 is small enough for the minimum of 200 dots, which with the three other layers gives
    // 203 paints.
    const juce::Rectangle<float> bounds (3.0f, 4.0f, 50.0f, 40.0f);
    Recording rec (60, 50, [&] (juce::Graphics& g) { LnF::drawPanel (g, bounds, 4.0f); });
    const auto paints = rec.context.paints();
    ASSERT_EQ (paints.size(), 203u);

    // Replays the routine's generator: x, y, then shade for a dot. One extra, missing or swapped
    // draw shifts the values that follow, so the comparison can be exact.
    juce::Random random (1337);
    for (size_t i = 1; i <= 200; ++i)
    {
        const auto px = 3.0f + random.nextFloat() * 50.0f;
        const auto py = 4.0f + random.nextFloat() * 40.0f;
        const auto white = random.nextFloat() > 0.5f;
        ASSERT_EQ (paints[i].bounds.getPosition(), juce::Point<float> (px, py)) << "dot " << i;
        ASSERT_EQ (argbOf (paints[i].fill), white ? 0x09FFFFFFu : 0x09000000u) << "dot " << i;
    }
}

TEST (SkinPanel, LeavesTheCallersClipAsItWas)
{
    juce::Image image (juce::Image::ARGB, 100, 100, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // A clip smaller than the image, so that a reset to the full image would not pass for a proper
    // restore.
    g.reduceClipRegion (5, 5, 80, 70);
    const auto before = g.getClipBounds();
    LnF::drawPanel (g, { 10.0f, 10.0f, 60.0f, 50.0f }, 8.0f);
    EXPECT_EQ (g.getClipBounds(), before);
}

//==============================================================================
TEST (SkinGrainBackground, LayersInOrderWithGrainRows)
{
    const juce::Rectangle<float> bounds (100.0f, 50.0f, 200.0f, 140.0f);
    Recording rec (320, 200, [&] (juce::Graphics& g) { LnF::drawGrainBackground (g, bounds); });
    const auto paints = rec.context.paints();
    ASSERT_GE (paints.size(), 6u);

    EXPECT_EQ (argbOf (paints[0].fill), 0xFF2E3136u);
    expectRectNear (paints[0].bounds, bounds);

    expectGradient (paints[1].fill, false, { 100.0f, 50.0f }, { 100.0f, 190.0f }, { { 0.0, 0xFF3C3F45 }, { 1.0, 0xFF1E1F23 } });

    // The sheen's far point is 0.6 of the right edge (180), not x + 0.6 w (220).
    expectGradient (paints[2].fill, false, { 100.0f, 190.0f }, { 180.0f, 50.0f },
                    { { 0.0, 0x00000000 }, { 0.5, 0x0DFFFFFF }, { 0.62, 0x00000000 }, { 1.0, 0x0DFFFFFF } });

    // The vignette and the border are the last two layers, so they are counted from the end; how
    // many grain lines come before them depends on the random draws.
    const auto vignetteIndex = paints.size() - 2;
    expectGradient (paints[vignetteIndex].fill, true, { 200.0f, 120.0f }, { 100.0f, 50.0f },
                    { { 0.0, 0x00000000 }, { 0.8, 0x00000000 }, { 1.0, 0x8C000000 } });
    expectRectNear (paints[vignetteIndex].bounds, bounds);

    EXPECT_EQ (paints.back().kind, DrawOp::Kind::fillRectList);
    EXPECT_EQ (argbOf (paints.back().fill), 0x99000000u);
    expectRectNear (paints.back().bounds, bounds);

    // 140 / 1.4 = 100 candidate rows; each drawn one is a full-width 0.6 px line.
    const auto lines = std::vector<DrawOp> (paints.begin() + 3, paints.begin() + (long) vignetteIndex);
    // A row draws a line for a random value above 0.7 or below 0.2, about half the time, so
    // roughly 50 of 100 rows are expected.
    EXPECT_GT (lines.size(), 20u);
    EXPECT_LT (lines.size(), 80u);

    int light = 0, dark = 0;
    float lastY = -1.0f;
    for (auto& line : lines)
    {
        const auto argb = argbOf (line.fill);
        const auto alpha = (int) (argb >> 24);
        if ((argb & 0xFFFFFF) == 0xFFFFFF)
        {
            ++light;
            // A light line's alpha is its random value times 0.05 * 255. Just above 0.7 that is
            // 8.9, rounded to 9, and near 1 it is 12.75, rounded to 13.
            EXPECT_GE (alpha, 9);
            EXPECT_LE (alpha, 13);
        }
        else
        {
            ++dark;
            EXPECT_EQ (argb, 0x14000000u);
        }

        EXPECT_NEAR (line.bounds.getX(), 100.0f, 0.01f);
        EXPECT_NEAR (line.bounds.getWidth(), 200.0f, 0.01f);
        EXPECT_NEAR (line.bounds.getHeight(), 0.6f, 0.01f);

        // Row i sits between y + 1.4 i and y + 1.4 i + 0.6.
        const auto yy = line.bounds.getCentreY();
        const auto row = std::floor ((yy - 50.0f) / 1.4f);
        EXPECT_LE (yy - 50.0f - 1.4f * row, 0.6f + 1.0e-3f);
        EXPECT_LT (row, 100.0f);
        // Rows are 1.4 px apart and the jitter stays within 0.6 px, so lines painted from top to
        // bottom have strictly rising positions.
        EXPECT_GT (yy, lastY);
        lastY = yy;
    }
    EXPECT_GT (light, 0);
    EXPECT_GT (dark, 0);
}

TEST (SkinGrainBackground, GrainTakesTwoDrawsPerRowFromSeed42)
{
    const juce::Rectangle<float> bounds (0.0f, 10.0f, 64.0f, 70.0f);
    Recording rec (64, 90, [&] (juce::Graphics& g) { LnF::drawGrainBackground (g, bounds); });
    const auto paints = rec.context.paints();

    // Rows that draw nothing still use up their two draws.
    std::vector<std::pair<float, juce::uint32>> expected;
    // 70 / 1.4 gives 50 rows. The first draw of a row is its offset and the second picks its
    // shade, even if the row ends up empty.
    juce::Random random (42);
    for (int i = 0; i < 50; ++i)
    {
        const auto yy = 10.0f + 1.4f * (float) i + 0.6f * random.nextFloat();
        const auto v = random.nextFloat();
        // A value of 0.8 gives 0.8 * 0.05 * 255 = 10.2, rounded to 10, so the line is 0x0AFFFFFF.
        // Values from 0.2 to 0.7 add nothing.
        if (v > 0.7f)
            expected.push_back ({ yy, (juce::uint32) juce::roundToInt (v * 0.05f * 255.0f) << 24 | 0xFFFFFFu });
        else if (v < 0.2f)
            expected.push_back ({ yy, 0x14000000u });
    }

    // Base, body and sheen come before the lines, vignette and border after them; that makes the 5
    // here and the offset of 3 below.
    ASSERT_EQ (paints.size(), expected.size() + 5);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (paints[i + 3].bounds.getCentreY(), expected[i].first, 1.0e-4f) << "line " << i;
        EXPECT_EQ (argbOf (paints[i + 3].fill), expected[i].second) << "line " << i;
    }
}

TEST (SkinGrainBackground, BoundsUnderOneRowHighDrawNoGrain)
{
    // 1.3 / 1.4 is less than one row, so the row count comes down to zero.
    Recording rec (40, 10, [&] (juce::Graphics& g) { LnF::drawGrainBackground (g, { 2.0f, 3.0f, 30.0f, 1.3f }); });
    const auto paints = rec.context.paints();

    // Base, body, sheen, vignette and border; no line between sheen and vignette.
    ASSERT_EQ (paints.size(), 5u);
    EXPECT_EQ (argbOf (paints[0].fill), 0xFF2E3136u);
    EXPECT_TRUE (paints[3].fill.isGradient() && paints[3].fill.gradient->isRadial);
    EXPECT_EQ (argbOf (paints[4].fill), 0x99000000u);
}

//==============================================================================
TEST (SkinEngravedText, ShadowHighlightAndFaceOnOneLine)
{
    const auto font = juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::bold);
    const juce::String text ("a long caption that could never fit this narrow box");

    Recording rec (120, 60, [&] (juce::Graphics& g)
    {
        LnF::drawEngravedText (g, text, { 5.0f, 20.0f, 60.0f, 18.0f }, font, juce::Justification::centred);
    });

    const auto glyphs = rec.context.ofKind (DrawOp::Kind::drawGlyph);
    ASSERT_FALSE (glyphs.empty());
    // The text is painted three times with the same glyphs, so the glyph list divides into three
    // equal runs: shadow, highlight, face.
    ASSERT_EQ (glyphs.size() % 3, 0u);
    const auto perPass = glyphs.size() / 3;

    const juce::uint32 colours[] = { 0xBF000000u, 0x1FD9DBDCu, 0xFFE6E8EAu };
    float baselines[3] {};

    for (size_t pass = 0; pass < 3; ++pass)
    {
        baselines[pass] = glyphs[pass * perPass].glyphOrigin.y;
        for (size_t i = 0; i < perPass; ++i)
        {
            const auto& glyph = glyphs[pass * perPass + i];
            EXPECT_EQ (argbOf (glyph.fill), colours[pass]) << "pass " << pass;
            // Exact equality is wanted: a caption broken over two lines would give glyphs of one
            // pass different baselines.
            EXPECT_EQ (glyph.glyphOrigin.y, baselines[pass]) << "wrapped in pass " << pass;
        }
    }

    // Whole-pixel offsets: shadow one below the face, highlight one above.
    EXPECT_FLOAT_EQ (baselines[0] - baselines[2], 1.0f);
    // y grows downwards, so minus one means above the face.
    EXPECT_FLOAT_EQ (baselines[1] - baselines[2], -1.0f);
}

TEST (SkinEngravedText, LeavesItsFontOnTheContext)
{
    const auto font = juce::Font (juce::Font::getDefaultSansSerifFontName(), 13.0f, juce::Font::italic);
    juce::Image image (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // A clearly different font is set first, so the check fails if the routine puts the caller's
    // font back or sets none.
    g.setFont (juce::Font (30.0f));
    LnF::drawEngravedText (g, "SC HPF", { 0.0f, 0.0f, 200.0f, 40.0f }, font, juce::Justification::centredLeft);
    EXPECT_EQ (g.getCurrentFont(), font);
}

//==============================================================================
TEST (SkinDrawing, EveryRoutineRepaintsIdentically)
{
    const auto font = juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::bold);

    // The bounds are partly fractional, so blended edge pixels are compared as well.
    const struct { const char* name; std::function<void (juce::Graphics&)> draw; } cases[] = {
        { "drawLed lit", [] (juce::Graphics& g) { LnF::drawLed (g, { 3.5f, 4.2f, 30.0f, 30.0f }, SkinColours::amber, true); } },
        { "drawLed unlit", [] (juce::Graphics& g) { LnF::drawLed (g, { 3.5f, 4.2f, 30.0f, 30.0f }, SkinColours::amber, false); } },
        { "drawEngravedText", [font] (juce::Graphics& g) { LnF::drawEngravedText (g, "RATIO", { 2.0f, 10.0f, 90.0f, 20.0f }, font, juce::Justification::centred); } },
        { "drawKnobCap", [] (juce::Graphics& g) { LnF::drawKnobCap (g, { 40.3f, 30.7f }, 18.0f); } },
        { "drawPanel", [] (juce::Graphics& g) { LnF::drawPanel (g, { 1.0f, 2.0f, 110.0f, 70.0f }, 7.0f); } },
        { "drawGrainBackground", [] (juce::Graphics& g) { LnF::drawGrainBackground (g, { 0.0f, 0.0f, 120.0f, 80.0f }); } },
    };

    for (auto& c : cases)
    {
        const auto first = render (120, 80, c.draw);
        const auto second = render (120, 80, c.draw);
        // Two empty images would also match, so the first one has to show some paint.
        EXPECT_TRUE (anyPainted (first)) << c.name;
        EXPECT_TRUE (samePixels (first, second)) << c.name;
    }
}

TEST (SkinDrawing, PanelSpeckleIsVisibleAndFixed)
{
    // The same plate with the speckle seeded afresh must come out the same; a plate
    // whose dots were random per call would differ somewhere in these 10,000 pixels.
    const auto draw = [] (juce::Graphics& g) { LnF::drawPanel (g, { 0.0f, 0.0f, 100.0f, 100.0f }, 0.0f); };
    const auto a = render (100, 100, draw);
    const auto b = render (100, 100, draw);
    EXPECT_TRUE (samePixels (a, b));

    // And the speckle really marks the plate: along a row of the smooth vertical
    // gradient, some pixels stand out from their neighbours.
    int marked = 0;
    // The plate's gradient runs from top to bottom, so without dots a pixel equals its left
    // neighbour. Staying 10 px inside keeps the edge lines out of the count, and this area still
    // holds about 0.64 of the 200 dots, some 128.
    for (int y = 10; y < 90; ++y)
        for (int x = 10; x < 90; ++x)
            marked += a.getPixelAt (x, y) != a.getPixelAt (x - 1, y);
    EXPECT_GT (marked, 50);
}
} // namespace
