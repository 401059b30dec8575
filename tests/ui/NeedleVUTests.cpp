/*
 * Exercises the needle meter with no window and no running timer: a test writes levels or power
 * into a processor, steps the needle by calling timerCallback itself, then paints. Painting goes
 * either through RecordingContext, which renders in software while logging the low-level calls, or
 * straight into an image when pixels matter. The log is then split by kind, glyphs are grouped
 * into runs of text and paths are reduced to vertices, so that positions, colours and readouts can
 * be compared with hand-worked numbers for a 390 x 246 meter. The face image is cached by the
 * meter, so tests that look at it must paint first. Parameterised suites cover the scales, the
 * clamping, the readout text and the strip height.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "JuceCompat.h"
#include "ParamIDs.h"
#include "TessivarAudioProcessor.h"
#include "TessivarNeedleVU.h"
#include "ImageReduction.h"
#include "UiTestSupport.h"

#if __has_include(<BinaryData.h>)
 #include <BinaryData.h>
#endif

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace
{
// One drawing call as it reached the low-level context, with the transform and fill
// that were current.
struct DrawCall
{
    // rect covers the three rectangle fills, and path covers fillPath as well as drawLine, so a
    // count of paths does not include filled rectangles.
    enum class Kind { path, image, glyph, rect };

    Kind kind;
    juce::Path path;                 // in component coordinates
    juce::FillType fill;
    juce::AffineTransform transform; // image and glyph calls: to component coordinates
    juce::Image image;
    juce::Font font { 12.0f };
    int glyph = 0;
};

// A software renderer that also keeps a log of what was drawn.
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    // The renderer draws into the target while the log is kept, so clip queries made during
    // painting get real answers.
    explicit RecordingContext (const juce::Image& target) : renderer (target) {}

    // In order of arrival. State changes and clipping are not logged; their effect on fill, font
    // and transform is captured in the calls that follow them.
    std::vector<DrawCall> calls;

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> o) override
    {
        // The new offset has to act before the transform already in force. Under a scale of 2, an
        // origin of (10, 5) must move drawing by (20, 10); the opposite order would give (10, 5).
        state.transform = juce::AffineTransform::translation ((float) o.x, (float) o.y).followedBy (state.transform);
        renderer.setOrigin (o);
    }
    void addTransform (const juce::AffineTransform& t) override
    {
        // Same order as in setOrigin: the added transform applies first, then the one it is nested
        // in.
        state.transform = t.followedBy (state.transform);
        renderer.addTransform (t);
    }
    float getPhysicalPixelScaleFactor() override { return renderer.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return renderer.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return renderer.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { renderer.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { renderer.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { renderer.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return renderer.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return renderer.getClipBounds(); }
    bool isClipEmpty() const override { return renderer.isClipEmpty(); }
    // The logged state and the renderer's own state are pushed together, and restoreState pops
    // both, so the log and the pixels keep describing the same drawing.
    void saveState() override { saved.push_back (state); renderer.saveState(); }
    void restoreState() override
    {
        // back() on an empty vector is undefined, so a restore without a matching save leaves the
        // logged state as it is.
        if (! saved.empty()) { state = saved.back(); saved.pop_back(); }
        renderer.restoreState();
    }
    void beginTransparencyLayer (float o) override { renderer.beginTransparencyLayer (o); }
    void endTransparencyLayer() override { renderer.endTransparencyLayer(); }
    void setFill (const juce::FillType& f) override { state.fill = f; renderer.setFill (f); }
    // Opacity is stored as the alpha of the fill colour. That is how the hub test can read the
    // opacity of an image call from fill.colour.
    void setOpacity (float o) override { state.fill.setOpacity (o); renderer.setOpacity (o); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { renderer.setInterpolationQuality (q); }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        // Passed on untransformed, because record() applies the current transform to rectangles.
        record (DrawCall::Kind::rect, rectPath (r.toFloat()), {});
        renderer.fillRect (r, replace);
    }
    void fillRect (const juce::Rectangle<float>& r) override
    {
        record (DrawCall::Kind::rect, rectPath (r), {});
        renderer.fillRect (r);
    }
    void fillRectList (const juce::RectangleList<float>& r) override
    {
        juce::Path p;
        // The whole list becomes one call with one path, however many rectangles it holds.
        for (auto& rect : r)
            p.addRectangle (rect);
        record (DrawCall::Kind::rect, p, {});
        renderer.fillRectList (r);
    }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        juce::Path copy (p);
        // The path's own transform comes first, then the context's. The result is already in
        // component coordinates, which is why record() must not transform this kind again.
        copy.applyTransform (t.followedBy (state.transform));
        record (DrawCall::Kind::path, copy, {});
        renderer.fillPath (p, t);
    }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
    {
        // record() returns a reference into the calls vector, so the image is filled in at once,
        // before another push could reallocate the storage.
        auto& call = record (DrawCall::Kind::image, {}, t.followedBy (state.transform));
        call.image = i;
        renderer.drawImage (i, t);
    }
    void drawLine (const juce::Line<float>& l) override
    {
        juce::Path p;
        p.addLineSegment (l, 1.0f);
        record (DrawCall::Kind::path, p, {});
        renderer.drawLine (l);
    }
    // Kept in the logged state too, so that each glyph call carries its font; textRuns splits on
    // it and TextRun::reads looks glyphs up with it.
    void setFont (const juce::Font& f) override { state.font = f; renderer.setFont (f); }
    const juce::Font& getFont() override { return renderer.getFont(); }
    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        auto& call = record (DrawCall::Kind::glyph, {}, t.followedBy (state.transform));
        call.glyph = glyphNumber;
        renderer.drawGlyph (glyphNumber, t);
    }

    // Returns copies in drawing order. An index into the result counts calls of that kind alone:
    // image 1 is the second image drawn, whatever paths or glyphs came between.
    std::vector<DrawCall> ofKind (DrawCall::Kind kind) const
    {
        std::vector<DrawCall> result;
        for (auto& c : calls)
            if (c.kind == kind)
                result.push_back (c);
        return result;
    }

private:
    // The part of the graphics state that the log needs, tracked here beside the renderer's own
    // copy. The transform starts as the identity, which makes component coordinates the base.
    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
        juce::Font font { 12.0f };
    };

    static juce::Path rectPath (juce::Rectangle<float> r)
    {
        juce::Path p;
        p.addRectangle (r);
        return p;
    }

    // Takes a snapshot of the current fill and font along with the call. The returned reference
    // stays valid until the next call is recorded.
    DrawCall& record (DrawCall::Kind kind, const juce::Path& p, const juce::AffineTransform& t)
    {
        // Aggregate initialisation, so the values must follow the order in which DrawCall declares
        // its members: kind, path, fill, transform, image, font, glyph.
        DrawCall call { kind, p, state.fill, t, {}, state.font, 0 };
        if (kind == DrawCall::Kind::rect)
            call.path.applyTransform (state.transform);
        calls.push_back (call);
        return calls.back();
    }

    juce::LowLevelGraphicsSoftwareRenderer renderer;
    State state;
    // One entry for each saveState that has not been restored yet.
    std::vector<State> saved;
};

// A run of glyphs drawn with one font and fill: one piece of text.
struct TextRun
{
    // Never empty in a run made by textRuns, which adds a glyph right after opening a run.
    // origin(), font() and alpha() call front() and depend on that.
    std::vector<DrawCall> glyphs;

    // The glyph's local (0, 0) lies on the baseline, so this is the start of the baseline, not the
    // top left of the text.
    juce::Point<float> origin() const { return juce::Point<float>().transformedBy (glyphs.front().transform); }
    const juce::Font& font() const { return glyphs.front().font; }
    juce::uint8 alpha() const { return glyphs.front().fill.colour.getAlpha(); }

    // The log holds glyph numbers, not characters, so the expected text is turned into glyph
    // numbers with the run's own font and the two lists are compared. Positions are ignored; tests
    // check those through origin().
    bool reads (const juce::String& text) const
    {
        juce::Array<int> expected;
        juce::Array<float> offsets;
        font().getGlyphPositions (text, expected, offsets);

        // Compared first so that the loop below cannot index past the end of expected, and so that
        // a longer text starting with the same characters does not match.
        if ((size_t) expected.size() != glyphs.size())
            return false;

        for (size_t i = 0; i < glyphs.size(); ++i)
            if (glyphs[i].glyph != expected[(int) i])
                return false;

        return true;
    }
};

// A new run starts after any call that is not a glyph, or when the font or fill colour changes.
// Two texts drawn back to back with the same font and colour would merge into one; captions and
// values stay apart because their fonts are 7 and 12.5 high.
std::vector<TextRun> textRuns (const RecordingContext& recorder)
{
    std::vector<TextRun> runs;
    bool lastWasGlyph = false;

    for (auto& c : recorder.calls)
    {
        const bool isGlyph = c.kind == DrawCall::Kind::glyph;
        if (isGlyph)
        {
            // The checks on the left guard the back() calls on the right, which need an existing
            // run with at least one glyph.
            const bool continues = lastWasGlyph && ! runs.empty()
                                   && runs.back().font() == c.font
                                   && runs.back().glyphs.back().fill.colour == c.fill.colour;
            if (! continues)
                runs.push_back ({});
            runs.back().glyphs.push_back (c);
        }
        lastWasGlyph = isGlyph;
    }
    return runs;
}

// Collects the start of each subpath and the end of each straight segment. The closing element
// adds no point, so a closed triangle gives exactly three vertices, and curve elements are
// skipped.
std::vector<juce::Point<float>> vertices (const juce::Path& p)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (p); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.push_back ({ it.x1, it.y1 });
    return points;
}

class NeedleVUTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The meter keeps reading this processor, so a test changes the levels or the power there
        // and then ticks or paints.
        meter = std::make_unique<TessivarNeedleVU> (processor);
        meter->stopTimer(); // the tests step the needle themselves
        meter->setBounds (0, 0, 390, 246);
    }

    // Parameters take a normalised value from the host side, hence 1 and 0. Nothing reaches the
    // needle until the next timerCallback, or the face until the next paint.
    void setPower (bool on)
    {
        processor.parameters.getParameter (ParamIDs::power)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    // Writes the values the meter reads directly, without processing audio. Gain reduction is
    // given as a positive amount: 3 means 3 dB of reduction and is shown as -3.0.
    void setLevels (float inDb, float grDb, float outDb)
    {
        processor.inputLevelDb = inDb;
        processor.gainReductionDb = grDb;
        processor.outputLevelDb = outDb;
    }

    // Ticks until the needle has snapped to rest; returns the number of ticks taken.
    int tickUntilSettled (int limit = 1000)
    {
        for (int i = 1; i <= limit; ++i)
        {
            // A velocity of exactly zero is the sign of rest, since the snap sets it to 0 rather
            // than letting it fade. The result is at least 1 on success and -1 when the limit runs
            // out, so callers test for more than 0.
            meter->timerCallback();
            if (meter->getNeedleVelocity() == 0.0f)
                return i;
        }
        return -1;
    }

    // Brings the needle to rest at a value on the IN scale as a user would: by holding
    // the input level there until the spring settles (with power off, at the rest position).
    void restNeedleAt (float inDb)
    {
        // The value must lie within the scale of the current mode, because the needle stops at the
        // scale's ends and the exact comparison below would then fail.
        processor.inputLevelDb = inDb;
        // A fatal assertion returns from this helper only; the calling test carries on after it.
        ASSERT_GT (tickUntilSettled(), 0);
        ASSERT_EQ (meter->getNeedleDb(), inDb);
    }

    std::unique_ptr<RecordingContext> paintRecorded()
    {
        // At least 1 x 1, so the renderer gets a valid image even for an empty component. It
        // starts cleared, so nothing is left from an earlier paint.
        canvas = juce::Image (juce::Image::ARGB, juce::jmax (meter->getWidth(), 1), juce::jmax (meter->getHeight(), 1), true);
        auto recorder = std::make_unique<RecordingContext> (canvas);
        juce::Graphics g (*recorder);
        meter->paint (g);
        return recorder;
    }

    // For tests that need the effect of painting on the cached face and not the list of calls.
    void paint()
    {
        juce::Image img (juce::Image::ARGB, meter->getWidth(), meter->getHeight(), true);
        juce::Graphics g (img);
        meter->paint (g);
    }

    juce::Image renderedFace()
    {
        paint();
        // A deep copy, because juce::Image shares its pixels. The copy stays as it was when the
        // meter later renders its face again, so two renders can be compared.
        return meter->getFaceImage().createCopy();
    }

    // Declared before the meter, so it is destroyed after the meter, which holds on to it.
    TessivarAudioProcessor processor;
    std::unique_ptr<TessivarNeedleVU> meter;
    juce::Image canvas;
};

// The paths of paint in drawing order: shadow, left flank, right flank, edge, spine,
// cap, cap outline.
enum PaintPath { shadowPath, leftFlank, rightFlank, edgePath, spinePath, capFill, capOutline, numPaintPaths };

// Uses non-fatal checks, so one failure can report both coordinates.
void expectPoint (juce::Point<float> actual, float x, float y, float tolerance = 0.01f)
{
    EXPECT_NEAR (actual.x, x, tolerance);
    EXPECT_NEAR (actual.y, y, tolerance);
}
} // namespace

// A meter of its own is needed here, because the fixture has already stopped the timer of the
// shared one and given it a size.
TEST_F (NeedleVUTest, StartsOnInScaleAtRestWithDirtyFace)
{
    TessivarNeedleVU fresh (processor);
    EXPECT_EQ (fresh.getMode(), 0);
    EXPECT_EQ (fresh.getNeedleDb(), -24.0f);
    EXPECT_EQ (fresh.getNeedleVelocity(), 0.0f);
    EXPECT_TRUE (fresh.isFaceDirty());
    EXPECT_TRUE (fresh.isTimerRunning());
    EXPECT_EQ (fresh.getTimerInterval(), 16);
    EXPECT_FALSE (fresh.getFaceImage().isValid()) << "the face is rendered only by paint";
}

// The numbers follow from a dial radius R of 144 and a pivot at (195, 181). The needle is 0.92 R =
// 132.48 long, so at 0 dB, which is 0 degrees, its tip is at y = 181 - 132.48 = 48.52.
TEST_F (NeedleVUTest, WorkedExampleGeometryAt390x246)
{
    meter->setMode (0);
    restNeedleAt (0.0f);

    // 246 less the 36 px readout strip.
    EXPECT_EQ (meter->getFaceBounds(), juce::Rectangle<int> (0, 0, 390, 210));

    auto recorder = paintRecorded();
    const auto paths = recorder->ofKind (DrawCall::Kind::path);
    // Fatal on purpose: the PaintPath indices used below are valid only if all the paths were
    // drawn.
    ASSERT_EQ (paths.size(), (size_t) numPaintPaths);

    // Needle straight up: base corners 3.4 px either side of the pivot (195, 181), tip at L = 132.48.
    const auto left = vertices (paths[leftFlank].path);
    ASSERT_EQ (left.size(), 3u);
    expectPoint (left[0], 191.6f, 181.0f);
    expectPoint (left[1], 195.0f, 181.0f);
    expectPoint (left[2], 195.0f, 48.52f);

    const auto right = vertices (paths[rightFlank].path);
    ASSERT_EQ (right.size(), 3u);
    expectPoint (right[0], 195.0f, 181.0f);
    expectPoint (right[1], 198.4f, 181.0f);
    expectPoint (right[2], 195.0f, 48.52f);

    // The shadow is the whole blade, offset by 0.7 px.
    const auto shadow = vertices (paths[shadowPath].path);
    ASSERT_EQ (shadow.size(), 3u);
    expectPoint (shadow[0], 192.3f, 181.7f);
    expectPoint (shadow[1], 199.1f, 181.7f);
    expectPoint (shadow[2], 195.7f, 49.22f);
    // Black at alpha 0x59 = 89, which is 0.35 of 255.
    EXPECT_EQ (paths[shadowPath].fill.colour.getARGB(), 0x59000000u);

    const auto spine = paths[spinePath].path.getBounds();
    EXPECT_NEAR (spine.getCentreX(), 195.0f, 0.01f);
    EXPECT_NEAR (spine.getY(), 48.52f, 0.01f);
    EXPECT_NEAR (spine.getBottom(), 181.0f, 0.01f);
    EXPECT_NEAR (spine.getWidth(), 0.9f, 0.01f);
    // 0.85 x 255 = 216.75, rounded to 217.
    EXPECT_EQ (paths[spinePath].fill.colour.getAlpha(), 217);

    // Cap radius 13 (R x 0.11 = 15.84 is capped).
    const auto cap = paths[capFill].path.getBounds();
    // 195 - 13 and 181 - 13 give the top left corner, and twice the radius gives the width of 26.
    EXPECT_NEAR (cap.getX(), 182.0f, 0.01f);
    EXPECT_NEAR (cap.getY(), 168.0f, 0.01f);
    EXPECT_NEAR (cap.getWidth(), 26.0f, 0.01f);

    // The gradient pointer is null for a plain colour, so this relies on the flanks being filled
    // with gradients. Both points lie on the needle's axis, from pivot to tip.
    const auto& leftGradient = *paths[leftFlank].fill.gradient;
    expectPoint (leftGradient.point1, 195.0f, 181.0f);
    expectPoint (leftGradient.point2, 195.0f, 48.52f);
    EXPECT_EQ (leftGradient.getColour (0).getAlpha(), 230);
    EXPECT_EQ (leftGradient.getColour (1).getAlpha(), 255);
    EXPECT_EQ (paths[rightFlank].fill.gradient->getColour (0).getAlpha(), 242);
    EXPECT_EQ (paths[edgePath].fill.colour.getARGB(), 0x66000000u);

    // The cached face is the first thing drawn, at the origin, the whole component's size.
    const auto images = recorder->ofKind (DrawCall::Kind::image);
    ASSERT_FALSE (images.empty());
    // (It is drawn from an upside-down copy with a 2 px border, through a flip that
    // cancels the host's, so it lands on the face's own pixels.)
    const auto placed = images.front().image.getBounds().toFloat().transformedBy (images.front().transform);
    // The 390 x 246 face with 2 px added on each side. Mapping the image's bounds through its
    // transform shows where it lands, whatever flips were used on the way.
    EXPECT_EQ (placed, juce::Rectangle<float> (-2.0f, -2.0f, 394.0f, 250.0f));
    EXPECT_FLOAT_EQ (images.front().transform.mat11, -1.0f);
}

// Three cells, 130 px apart (a third of the width), each with its content inset by 6 px.
TEST_F (NeedleVUTest, ReadoutCellsSitInTheStrip)
{
    setLevels (-12.3f, 3.0f, 0.5f);
    auto recorder = paintRecorded();
    const auto runs = textRuns (*recorder);
    // Caption and value alternate, so cell n has its caption at run 2n and its value at run 2n +
    // 1.
    ASSERT_EQ (runs.size(), 6u);

    const char* captions[] = { "IN", "GR", "OUT" };
    const char* values[] = { "-12.3", "-3.0", "0.5" };
    const float cellX[] = { 6.0f, 136.0f, 266.0f };

    for (int cell = 0; cell < 3; ++cell)
    {
        const auto& caption = runs[(size_t) cell * 2];
        const auto& value = runs[(size_t) cell * 2 + 1];
        SCOPED_TRACE (captions[cell]);

        EXPECT_TRUE (caption.reads (captions[cell]));
        EXPECT_TRUE (value.reads (values[cell]));

        // Left-justified: the first glyph starts at the box's left edge, and the line is
        // centred in the box's height, caption box (x, 213, 120, 9), value box (x, 224, 120, 18).
        auto lineCentre = [] (const TextRun& run)
        {
            // origin() is on the baseline: taking off the ascent gives the top of the line, and
            // adding half the font height gives its middle.
            return run.origin().y - run.font().getAscent() + run.font().getHeight() * 0.5f;
        };
        EXPECT_NEAR (caption.origin().x, cellX[cell], 0.01f);
        EXPECT_NEAR (lineCentre (caption), 213.0f + 4.5f, 0.01f);
        EXPECT_NEAR (value.origin().x, cellX[cell], 0.01f);
        EXPECT_NEAR (lineCentre (value), 224.0f + 9.0f, 0.01f);

        EXPECT_FLOAT_EQ (caption.font().getHeight(), 7.0f);
        EXPECT_TRUE (caption.font().isBold());
        EXPECT_FLOAT_EQ (caption.font().getExtraKerningFactor(), 0.06f);
        EXPECT_FLOAT_EQ (value.font().getHeight(), 12.5f);
        EXPECT_TRUE (value.font().isBold());

        EXPECT_EQ (caption.alpha(), 166); // 0.65
        EXPECT_EQ (value.alpha(), 255);
    }
}

// The levels as the processor holds them and the text expected in each cell. gtest uses the stream
// operator to describe a failing case.
struct ReadoutCase
{
    float inDb, grDb, outDb;
    const char* inText;
    const char* grText;
    const char* outText;

    friend std::ostream& operator<< (std::ostream& os, const ReadoutCase& c)
    {
        return os << "IN " << c.inDb << ", GR " << c.grDb << ", OUT " << c.outDb;
    }
};

class NeedleVUReadouts : public NeedleVUTest, public ::testing::WithParamInterface<ReadoutCase> {};

TEST_P (NeedleVUReadouts, ShowOneDecimalOrDashes)
{
    const auto& c = GetParam();
    setLevels (c.inDb, c.grDb, c.outDb);

    auto recorder = paintRecorded();
    const auto runs = textRuns (*recorder);
    ASSERT_EQ (runs.size(), 6u);
    // The odd runs are the values; the even ones are the captions.
    EXPECT_TRUE (runs[1].reads (c.inText)) << c.inText;
    EXPECT_TRUE (runs[3].reads (c.grText)) << c.grText;
    EXPECT_TRUE (runs[5].reads (c.outText)) << c.outText;
}

INSTANTIATE_TEST_SUITE_P (Values, NeedleVUReadouts, ::testing::Values (
    ReadoutCase { -60.0f, 0.0f, -60.0f, "-60.0", "-0.0", "-60.0" },     // no reduction reads -0.0
    ReadoutCase { -100.0f, 12.34f, -12.3f, "-100.0", "-12.3", "-12.3" }, // the processor's floor
    ReadoutCase { -119.0f, 2.5f, -119.5f, "--", "-2.5", "--" },          // at or below -119
    ReadoutCase { -118.9f, 119.0f, 6.0f, "-118.9", "--", "6.0" },        // GR is negated before the test
    ReadoutCase { 0.04f, -0.0f, 0.5f, "0.0", "0.0", "0.5" }));

// From rest, 24 dB away from the target, one tick gives a velocity of 112 dB/s. The needle then
// moves by that new velocity for 1/60 s: 112 / 60 = 1.8667, and -24 + 1.8667 = -22.1333. Velocity
// is therefore updated before position.
TEST_F (NeedleVUTest, FirstTickAndSnapFromMinus24ToZero)
{
    meter->setMode (0);
    setLevels (0.0f, 0.0f, -60.0f);

    meter->timerCallback();
    EXPECT_FLOAT_EQ (meter->getNeedleVelocity(), 112.0f);
    EXPECT_NEAR (meter->getNeedleDb(), -22.1333f, 0.001f);

    // Pins the approach as well as the end: through tick 32 the needle must stay below 0 dB,
    // without overshoot, and still be moving. The snap has to fall on tick 33, so a change in
    // stiffness, damping or snap threshold is likely to show up here.
    for (int tick = 2; tick <= 32; ++tick)
    {
        meter->timerCallback();
        ASSERT_LT (meter->getNeedleDb(), 0.0f) << "tick " << tick << ": the needle approaches from below";
        ASSERT_NE (meter->getNeedleVelocity(), 0.0f) << "tick " << tick << ": snapped too early";
    }

    meter->timerCallback();
    // Exact comparison is valid because the snap places the needle on the target itself.
    EXPECT_EQ (meter->getNeedleDb(), 0.0f);
    EXPECT_EQ (meter->getNeedleVelocity(), 0.0f);
}

// A mode with three levels, and where the needle must come to rest. The levels differ in most
// rows, so that reading the wrong one gives a different rest position.
struct TargetCase
{
    int mode;
    float inDb, grDb, outDb;
    float restDb;
    float restAngle;

    friend std::ostream& operator<< (std::ostream& os, const TargetCase& c)
    {
        return os << "mode " << c.mode << ", IN " << c.inDb << ", GR " << c.grDb << ", OUT " << c.outDb;
    }
};

class NeedleVUTargets : public NeedleVUTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P (NeedleVUTargets, NeedleSettlesOnTheClampedLevel)
{
    const auto& c = GetParam();
    meter->setMode (c.mode);
    setLevels (c.inDb, c.grDb, c.outDb);

    ASSERT_GT (tickUntilSettled(), 0);
    EXPECT_EQ (meter->getNeedleDb(), c.restDb);
    // Reads the angle from the settled value, which ties the clamped level to the end of the
    // scale: 30 dB of reduction stops at 24, which is 46 degrees.
    EXPECT_EQ (meter->dbToAngleDegrees (meter->getNeedleDb()), c.restAngle);
}

// Modes 0, 1 and 2 read input, gain reduction and output. Reduction is used as a positive number
// on its scale, unlike in the readout, where it is negated.
INSTANTIATE_TEST_SUITE_P (Levels, NeedleVUTargets, ::testing::Values (
    TargetCase { 0, 6.0f, 0.0f, -60.0f, 3.0f, 46.0f },       // above +3 dBFS stops at the end stop
    TargetCase { 0, -100.0f, 0.0f, -60.0f, -24.0f, -50.0f }, // the floor rests on the low stop
    TargetCase { 0, -12.0f, 9.0f, -3.0f, -12.0f, -34.0f },   // IN reads only the input
    TargetCase { 1, 0.0f, 30.0f, 0.0f, 24.0f, 46.0f },       // more than 24 dB of reduction
    TargetCase { 1, 0.0f, 12.0f, 0.0f, 12.0f, 0.0f },
    TargetCase { 2, 0.0f, 5.0f, -6.0f, -6.0f, -21.0f },
    TargetCase { 7, 0.0f, 5.0f, -3.0f, -3.0f, -13.0f }));    // an unknown mode reads OUT on the IN/OUT scale

// The clamp belongs to the needle alone: an input of +6 dB holds the needle at the +3 mark while
// the readout still says 6.0.
TEST_F (NeedleVUTest, ReadoutShowsTrueLevelWhileNeedleStops)
{
    meter->setMode (0);
    setLevels (6.0f, 0.0f, -60.0f);
    tickUntilSettled();

    auto recorder = paintRecorded();
    const auto left = vertices (recorder->ofKind (DrawCall::Kind::path)[leftFlank].path);
    const float angle = 46.0f * 0.017453292f;
    // At 46 degrees the tip is at about (290.3, 89.0). Angles run clockwise from straight up,
    // hence sine for x and a subtracted cosine for y.
    expectPoint (left[2], 195.0f + std::sin (angle) * 132.48f, 181.0f - std::cos (angle) * 132.48f);
    EXPECT_TRUE (textRuns (*recorder)[1].reads ("6.0"));
}

struct AngleCase
{
    int mode;
    float value;
    float degrees;

    friend std::ostream& operator<< (std::ostream& os, const AngleCase& c)
    {
        return os << "mode " << c.mode << ", value " << c.value;
    }
};

class NeedleVUScale : public NeedleVUTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P (NeedleVUScale, MapsValueToAngle)
{
    const auto& c = GetParam();
    meter->setMode (c.mode);
    EXPECT_FLOAT_EQ (meter->dbToAngleDegrees (c.value), c.degrees);
}

// The marks are not evenly spaced: from -6 to -3 the needle turns 8 degrees, but from 0 to 1 it
// turns 15. Each listed point must be hit by itself, since no single slope fits them.
INSTANTIATE_TEST_SUITE_P (TablePoints, NeedleVUScale, ::testing::Values (
    AngleCase { 0, -24.0f, -50.0f }, AngleCase { 0, -12.0f, -34.0f }, AngleCase { 0, -6.0f, -21.0f },
    AngleCase { 0, -3.0f, -13.0f }, AngleCase { 0, 0.0f, 0.0f }, AngleCase { 0, 1.0f, 15.0f },
    AngleCase { 0, 2.0f, 30.0f }, AngleCase { 0, 3.0f, 46.0f },
    AngleCase { 1, 0.0f, -50.0f }, AngleCase { 1, 4.0f, -30.0f }, AngleCase { 1, 8.0f, -14.0f },
    AngleCase { 1, 12.0f, 0.0f }, AngleCase { 1, 16.0f, 16.0f }, AngleCase { 1, 20.0f, 32.0f },
    AngleCase { 1, 24.0f, 46.0f }));

// Between two marks the angle is interpolated linearly: -4.5 is halfway from -6 to -3, so -21 +
// 0.5 x 8 = -17. Values beyond the marks give the end angles and are not extrapolated.
INSTANTIATE_TEST_SUITE_P (Between, NeedleVUScale, ::testing::Values (
    AngleCase { 0, -4.5f, -17.0f },  // halfway between -6 and -3
    AngleCase { 1, 2.0f, -40.0f },
    AngleCase { 2, -4.5f, -17.0f },  // OUT shares the IN scale
    AngleCase { 5, 0.5f, 7.5f },     // so does any unknown mode
    AngleCase { 0, -40.0f, -50.0f }, // clamped at both ends
    AngleCase { 0, 12.0f, 46.0f },
    AngleCase { 1, -3.0f, -50.0f },
    AngleCase { 1, 40.0f, 46.0f }));

// A change of mode places the needle at the new rest position at once, not through the spring,
// since a value on one scale means nothing on the other. Rest is -24 for IN and 0 for GR.
TEST_F (NeedleVUTest, SetModePutsNeedleAtRestOfNewScale)
{
    meter->setMode (0);
    setLevels (0.0f, 10.0f, 0.0f);
    // A few ticks leave the needle under way, so the zero velocity expected after setMode is a
    // real reset.
    for (int i = 0; i < 5; ++i)
        meter->timerCallback();
    // Clears the dirty flag, so that setMode is what raises it again below.
    paint();
    ASSERT_FALSE (meter->isFaceDirty());

    meter->setMode (1);
    EXPECT_EQ (meter->getNeedleDb(), 0.0f);
    EXPECT_EQ (meter->getNeedleVelocity(), 0.0f);
    EXPECT_TRUE (meter->isFaceDirty());

    meter->setMode (0);
    EXPECT_EQ (meter->getNeedleDb(), -24.0f);
}

// With power off the levels stay at 0 dB, yet the needle's target becomes the rest position.
TEST_F (NeedleVUTest, PowerOffSendsNeedleToRestAndDims)
{
    meter->setMode (0);
    setLevels (0.0f, 0.0f, 0.0f);
    tickUntilSettled();
    ASSERT_EQ (meter->getNeedleDb(), 0.0f);

    setPower (false);
    meter->timerCallback();
    EXPECT_LT (meter->getNeedleVelocity(), 0.0f) << "the needle falls on the same spring";
    ASSERT_GT (tickUntilSettled(), 0);
    EXPECT_EQ (meter->getNeedleDb(), -24.0f);

    // The face's power state is brought up to date by painting, so isFacePowered() is read after
    // this.
    auto recorder = paintRecorded();
    EXPECT_FALSE (meter->isFacePowered());

    const auto paths = recorder->ofKind (DrawCall::Kind::path);
    ASSERT_EQ (paths.size(), (size_t) numPaintPaths);
    // Dimming multiplies the normal opacity: 0.85 x 0.12 x 255 = 26.
    EXPECT_EQ (paths[spinePath].fill.colour.getAlpha(), 26); // 0.85 x 0.12

    // A quarter of the ivory's brightness; the cap outline carries it at alpha 0.6.
    const auto outline = paths[capOutline].fill.colour;
    EXPECT_NEAR (outline.getBrightness(), juce::Colour (0xFFF4E9C8u).getBrightness() * 0.25f, 0.01f);
    EXPECT_EQ (outline.getAlpha(), 153);

    const auto runs = textRuns (*recorder);
    ASSERT_EQ (runs.size(), 6u);
    EXPECT_TRUE (runs[1].reads ("0.0")) << "the readouts keep the processor's values";
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ (runs[i].alpha(), 31) << "run " << i; // 0.122 and 0.12 both round to 31
}

// Rest depends on the scale: 0 is the left end in GR, whereas -24 is the left end in IN.
TEST_F (NeedleVUTest, PowerOffInGrRestsAtZero)
{
    meter->setMode (1);
    setLevels (0.0f, 12.0f, 0.0f);
    tickUntilSettled();
    ASSERT_EQ (meter->getNeedleDb(), 12.0f);

    setPower (false);
    ASSERT_GT (tickUntilSettled(), 0);
    EXPECT_EQ (meter->getNeedleDb(), 0.0f);
}

TEST_F (NeedleVUTest, HubTurnsWithNeedleAboutThePivot)
{
    // Same proportions as the embedded monogram, so the test does not depend on the skin;
    // setting it makes its copy for the cap's size, and so does each resize.
    meter->setHubImage (juce::Image (juce::Image::ARGB, 878, 750, true));
    // Setting bounds that are already in force is not a resize, so the width goes to 391 and back
    // to 390 to trigger one.
    meter->setBounds (0, 0, 391, 246);
    meter->setBounds (0, 0, 390, 246);
    meter->setMode (0);

    struct Case { float needleDb; float degrees; bool powered; juce::uint8 alpha; };
    // Straight up, at the upper end stop, and at rest with the power off. The last case also has
    // the dimmed alpha of 26.
    for (auto c : { Case { 0.0f, 0.0f, true, 217 }, Case { 3.0f, 46.0f, true, 217 }, Case { -24.0f, -50.0f, false, 26 } })
    {
        SCOPED_TRACE (c.needleDb);
        setPower (c.powered);
        restNeedleAt (c.needleDb);

        auto recorder = paintRecorded();
        const auto images = recorder->ofKind (DrawCall::Kind::image);
        ASSERT_EQ (images.size(), 2u);
        // Image 0 is the cached face, which is drawn first.
        const auto& hub = images[1];
        EXPECT_EQ (hub.fill.colour.getAlpha(), c.alpha);

        // Hub 19.5 x 22.8 snaps to (184, 171, 23, 20), then turns by the needle's angle about
        // (195, 181); it is drawn from a copy of exactly that size, so only turned, not reduced.
        EXPECT_EQ (hub.image.getBounds(), juce::Rectangle<int> (0, 0, 23, 20));
        // The expected position comes from turning the unrotated box about the pivot. Comparing
        // two opposite corners checks angle, size and place together.
        const auto turn = juce::AffineTransform::rotation (c.degrees * 0.017453292f, 195.0f, 181.0f);
        const auto topLeft = juce::Point<float> (0.0f, 0.0f).transformedBy (hub.transform);
        const auto bottomRight = juce::Point<float> (23.0f, 20.0f).transformedBy (hub.transform);
        const auto expectedTopLeft = juce::Point<float> (184.0f, 171.0f).transformedBy (turn);
        const auto expectedBottomRight = juce::Point<float> (207.0f, 191.0f).transformedBy (turn);
        expectPoint (topLeft, expectedTopLeft.x, expectedTopLeft.y, 0.001f);
        expectPoint (bottomRight, expectedBottomRight.x, expectedBottomRight.y, 0.001f);
    }
}

#if __has_include(<BinaryData.h>)
// The monogram is drawn some forty times smaller than its image; it must come out as the
// area average of its image, turned with the needle, not as a sampling of it.
TEST_F (NeedleVUTest, HubIsTheAreaAverageOfTheMonogramTurned)
{
    const auto monogram = juce::ImageCache::getFromMemory (BinaryData::monogramnb_png, BinaryData::monogramnb_pngSize);
    ASSERT_TRUE (monogram.isValid());
    meter->setMode (0);

    for (const auto db : { 0.0f, 3.0f, -24.0f })
    {
        SCOPED_TRACE (db);
        restNeedleAt (db);
        const auto angle = meter->dbToAngleDegrees (db) * 0.017453292f;

        // Without a hub the render gives the exact background, so the expected hub can be drawn
        // over it by hand and compared with the meter's own output.
        meter->setHubImage ({});
        const auto withoutHub = uitest::render (*meter);

        meter->setHubImage (monogram);
        meter->setBounds (0, 0, 391, 246);
        meter->setBounds (0, 0, 390, 246); // a resize makes the copy for the cap's size again
        const auto drawn = uitest::render (*meter);
        EXPECT_TRUE (uitest::samePixels (drawn, uitest::render (*meter))) << "a repaint changed the hub";

        // The hub's box (184, 171, 23, 20) on the pivot (195, 181), as the meter places it.
        const auto onTop = [&] (const juce::Image& hub, juce::Rectangle<int> from)
        {
            auto image = withoutHub.createCopy();
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::rotation (angle, 195.0f, 181.0f));
            // The hub's opacity with the power on, the same value that shows as alpha 217 in the
            // log.
            g.setOpacity (0.85f);
            g.drawImage (hub, 184, 171, 23, 20, from.getX(), from.getY(), from.getWidth(), from.getHeight());
            return image;
        };

        const auto expected = onTop (uitest::areaAverage (monogram, monogram.getBounds(), 23, 20), { 0, 0, 23, 20 });
        // A control: the full-size image drawn straight into the box has to fail the comparison,
        // which proves that the tolerance can tell the two methods apart.
        const auto sampled = onTop (monogram, monogram.getBounds());
        // 34 x 34 px centred on the pivot. The farthest corner of the hub's box is about 15.6 px
        // from the pivot, so the hub stays inside this area at any angle.
        const juce::Rectangle<int> around (178, 164, 34, 34);

        const auto ours = uitest::difference (drawn, expected, around);
        EXPECT_TRUE (uitest::closeToAreaAverage (ours)) << "mean " << ours.mean << ", largest " << ours.largest;
        EXPECT_FALSE (uitest::closeToAreaAverage (uitest::difference (sampled, expected, around)))
            << "the bound would not catch a hub drawn from the full image";
    }
}
#endif

TEST_F (NeedleVUTest, NullHubIsSkipped)
{
    meter->setHubImage (juce::Image());
    auto recorder = paintRecorded();
    // The one image left is the face.
    EXPECT_EQ (recorder->ofKind (DrawCall::Kind::image).size(), 1u);
}

struct StripCase
{
    int height;
    int strip;

    friend std::ostream& operator<< (std::ostream& os, const StripCase& c) { return os << "height " << c.height; }
};

class NeedleVUStrip : public NeedleVUTest, public ::testing::WithParamInterface<StripCase> {};

// The strip height follows the component's height but stays between 34 and 44 px in these cases.
// At a height of 20 the expected face height is 20 - 34 = -14: the subtraction is not limited to
// zero.
TEST_P (NeedleVUStrip, FaceEndsAboveTheStrip)
{
    meter->setSize (300, GetParam().height);
    EXPECT_EQ (meter->getFaceBounds(), juce::Rectangle<int> (0, 0, 300, GetParam().height - GetParam().strip));
}

INSTANTIATE_TEST_SUITE_P (Heights, NeedleVUStrip, ::testing::Values (
    StripCase { 200, 34 }, StripCase { 246, 36 }, StripCase { 300, 44 }, StripCase { 1000, 44 }, StripCase { 20, 34 }));

// One side at a time is below 10 px, so either one alone must be enough to stop the drawing and
// the rendering of the face.
TEST_F (NeedleVUTest, TooSmallDrawsNothing)
{
    for (auto size : { juce::Point<int> (9, 246), juce::Point<int> (390, 9) })
    {
        meter->setSize (size.x, size.y);
        auto recorder = paintRecorded();
        EXPECT_TRUE (recorder->calls.empty());
        EXPECT_FALSE (meter->getFaceImage().isValid());
    }
}

TEST_F (NeedleVUTest, CollapsedDialKeepsCapAndStaysFinite)
{
    // 40 high: a 34 px strip leaves a 6 px face, so the dial radius is 0.
    meter->setSize (100, 40);
    // A hub image is set so that its placement is exercised at this size too.
    meter->setHubImage (juce::Image (juce::Image::ARGB, 878, 750, true));
    auto recorder = paintRecorded();

    const auto paths = recorder->ofKind (DrawCall::Kind::path);
    ASSERT_EQ (paths.size(), (size_t) numPaintPaths);
    for (auto& p : paths)
    {
        const auto b = p.path.getBounds();
        EXPECT_TRUE (std::isfinite (b.getX()) && std::isfinite (b.getY()) && std::isfinite (b.getWidth()));
    }

    // With a radius of 0 the blade has neither length nor width, and all its vertices fall on the
    // pivot.
    for (auto& v : vertices (paths[leftFlank].path))
        expectPoint (v, 50.0f, 5.0f);

    const auto cap = paths[capFill].path.getBounds();
    // The cap does not shrink with the dial: it keeps a radius of 9, so its left edge is at 50 - 9
    // = 41.
    EXPECT_NEAR (cap.getX(), 41.0f, 0.01f);
    EXPECT_NEAR (cap.getWidth(), 18.0f, 0.01f);
}

// Each step paints and then asks whether the meter made a new face image. Comparing juce::Image
// objects compares which pixel data they share, not the pixels themselves.
TEST_F (NeedleVUTest, FaceIsCachedUntilModeSizeOrPowerChanges)
{
    paint();
    auto face = meter->getFaceImage();
    ASSERT_TRUE (face.isValid());
    EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (0, 0, 390, 246));
    EXPECT_EQ (face.getFormat(), juce::Image::ARGB);

    // Holding the old image keeps its pixels alive, so a new render has a different identity.
    auto expectRender = [&] (bool rendered, const char* step)
    {
        paint();
        const auto now = meter->getFaceImage();
        EXPECT_EQ (now != face, rendered) << step;
        EXPECT_FALSE (meter->isFaceDirty()) << step;
        // Becomes the reference for the next step, so the steps depend on their order.
        face = now;
    };

    expectRender (false, "repaint");
    meter->timerCallback();
    expectRender (false, "timer tick");
    expectRender (false, "another repaint");

    // Selecting the current mode again still marks the face dirty. FaceRendersIdenticallyEachTime
    // uses this to force a second render.
    meter->setMode (meter->getMode());
    expectRender (true, "same mode selected again");
    meter->setMode (1);
    expectRender (true, "mode change");
    expectRender (false, "repaint after mode change");

    meter->setSize (300, 200);
    expectRender (true, "resize");
    EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));

    // No tick comes between the change and the next paint, so paint itself has to notice the new
    // power state.
    setPower (false);
    expectRender (true, "power off");
    EXPECT_FALSE (meter->isFacePowered());
    expectRender (false, "repaint while off");
    setPower (true);
    expectRender (true, "power on");
    EXPECT_TRUE (meter->isFacePowered());
}

// Any texture on the face must be repeatable, otherwise it would visibly change whenever the cache
// is renewed.
TEST_F (NeedleVUTest, FaceRendersIdenticallyEachTime)
{
    meter->setMode (0);
    const auto first = renderedFace();
    meter->setMode (0);
    const auto second = renderedFace();
    EXPECT_TRUE (uitest::samePixels (first, second));

    meter->setMode (2);
    EXPECT_TRUE (uitest::samePixels (first, renderedFace())) << "IN and OUT share one face";

    meter->setMode (1);
    EXPECT_FALSE (uitest::samePixels (first, renderedFace())) << "GR has its own scale";
}

namespace
{
// The reddest pixel around the midpoint of a tick, 0.93 R out from the pivot of a
// 390 x 246 meter.
juce::Colour tickColour (const juce::Image& face, float degrees)
{
    const float t = degrees * 0.017453292f;
    // 0.93 x 144 = 133.92, just beyond the needle's tip at 132.48.
    const int cx = (int) (195.0f + std::sin (t) * 133.92f);
    const int cy = (int) (181.0f - std::cos (t) * 133.92f);

    // Starts as transparent black with a red of 0, and is returned unchanged if no pixel in the 3
    // x 3 block has any red. The block allows for rounding of the position and for soft edges.
    juce::Colour best;
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            if (face.getPixelAt (x, y).getRed() > best.getRed())
                best = face.getPixelAt (x, y);
    return best;
}

// Both tests ask for a red above 100, so a dimmed tick is neither red nor amber. The amber
// 0xFFB020, for instance, has green 176 (over half of 255) and blue 32 (under half of 176).
bool looksRed (juce::Colour c) { return c.getRed() > 100 && c.getGreen() < c.getRed() * 0.4f; }
bool looksAmber (juce::Colour c) { return c.getRed() > 100 && c.getGreen() > c.getRed() * 0.5f && c.getBlue() < c.getGreen() * 0.5f; }
} // namespace

// On the IN scale 0 dB is still amber and +1, at 15 degrees, is red. On the GR scale 16 dB is
// amber and 20 dB, at 32 degrees, is red.
TEST_F (NeedleVUTest, FaceTicksAreRedInTheRedZoneOnly)
{
    struct Case { int mode; float degrees; bool red; };
    const Case cases[] = {
        { 0, -50.0f, false }, { 0, 0.0f, false }, { 0, 15.0f, true }, { 0, 46.0f, true },
        { 1, 16.0f, false }, { 1, 32.0f, true }, { 1, 46.0f, true }, { 1, -50.0f, false },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " at " + juce::String (c.degrees));
        meter->setMode (c.mode);
        const auto colour = tickColour (renderedFace(), c.degrees);
        EXPECT_TRUE (c.red ? looksRed (colour) : looksAmber (colour)) << colour.toString();
    }
}

TEST_F (NeedleVUTest, UnpoweredFaceDimsScaleAndDropsGlowOnly)
{
    meter->setMode (0);
    const auto on = renderedFace();
    // Changing the power is enough to get a fresh face from renderedFace(), because paint compares
    // the power state with that of the cached image.
    setPower (false);
    const auto off = renderedFace();

    EXPECT_LT (tickColour (off, 46.0f).getRed(), 60);
    EXPECT_GT (tickColour (on, 46.0f).getRed(), 100);

    // Inside the glow's full-strength band the powered face is warmer.
    EXPECT_GE (on.getPixelAt (60, 170).getRed(), off.getPixelAt (60, 170).getRed() + 10);

    // Plate, grain, glass and strip line are unchanged below the dial.
    for (int y = 206; y < 246; ++y)
        for (int x = 0; x < 390; ++x)
            ASSERT_EQ (on.getPixelAt (x, y), off.getPixelAt (x, y)) << x << ", " << y;

    // Corners outside the rounded plate stay clear.
    EXPECT_EQ (on.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (on.getPixelAt (389, 245).getAlpha(), 0);
}
