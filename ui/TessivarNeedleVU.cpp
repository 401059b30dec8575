/*
 * A 16 ms timer steps a damped spring towards the level picked by the mode, then asks for a
 * repaint of just the areas that changed. Painting lays the needle, its cap and the three numbers
 * over a cached face. That face is redrawn inside paint when it is marked dirty or the power state
 * differs from the one it was drawn for. The tick and the painting build the needle from the same
 * geometry helpers, so the area asked for covers what is drawn. A mode change or a resize just
 * sets the dirty flag; each tick requests a full repaint until a paint has cleared it.
 */
#include "TessivarNeedleVU.h"

#include "JuceCompat.h"
#include "ParamIDs.h"
#include "PrefilteredImage.h"
#include "SkinColours.h"
#include "TessivarAudioProcessor.h"

#include <cmath>

#if __has_include(<BinaryData.h>)
 #include <BinaryData.h>
 #define TESSIVAR_HAS_SKIN_DATA 1
#else
 #define TESSIVAR_HAS_SKIN_DATA 0
#endif

namespace
{
constexpr float radiansPerDegree = 0.017453292f;
const juce::Colour needleIvory { 0xFFF4E9C8u };
const juce::Colour faceBlack { 0xFF020203u };

// Height of the readout strip under the dial: 15 % of the meter, kept within 34..44 px
// so the numbers stay legible without eating the dial.
int readoutStripHeight (int height)
{
    // Integer arithmetic: a 260 px meter gets 39 px, a 200 px one works out at 30 and is raised to
    // 34, and a 300 px one is held at 44.
    return juce::jlimit (34, 44, (height * 15) / 100);
}

// The dial's pivot and radius, shared by the needle and the face so they agree.
struct DialGeometry
{
    float fw, fh, left, top;
    float pivotX, pivotY, radius;

    juce::Point<float> pointAt (float angleRadians, float distance) const
    {
        // Screen y grows downwards, hence the minus: angle 0 points straight up and positive
        // angles lean right.
        return { pivotX + std::sin (angleRadians) * distance, pivotY - std::cos (angleRadians) * distance };
    }
};

// Leaves 5 px free on each side and puts the pivot 12 % up from the bottom. A 200 by 150 face
// gives a 190 by 140 area, pivot (100, 128.2) and radius 87.4: the width sets the limit, as the
// height would have allowed 100.8. Sizes below the margin become 0, not negative.
DialGeometry dialGeometry (juce::Rectangle<int> faceBounds)
{
    DialGeometry d;
    d.fw = (float) juce::jmax (faceBounds.getWidth() - 10, 0);
    d.fh = (float) juce::jmax (faceBounds.getHeight() - 10, 0);
    d.left = (float) (faceBounds.getX() + 5);
    d.top = (float) (faceBounds.getY() + 5);
    d.pivotX = d.fw * 0.5f + d.left;
    d.pivotY = d.top + d.fh - d.fh * 0.12f;
    d.radius = juce::jmin (d.fh * 0.72f, d.fw * 0.46f);
    return d;
}

float pivotCapRadius (const DialGeometry& dial)
{
    // The cap follows the dial between 9 and 13 px: a radius of 87.4 gives about 9.6, while
    // anything under about 82 stays at 9.
    return dial.radius * 0.11f < 9.0f ? 9.0f : juce::jmin (13.0f, dial.radius * 0.11f);
}

// The monogram on the pivot cap, 1.5 cap radii high, in the image's proportions.
juce::Point<float> hubSize (float capRadius, const juce::Image& image)
{
    const float hubHeight = 1.5f * capRadius;
    // Counting a zero image height as 1 keeps the division valid for an empty image.
    return { hubHeight * (float) image.getWidth() / (float) juce::jmax (image.getHeight(), 1), hubHeight };
}

// The needle at one angle, as paint draws it.
struct NeedleShape
{
    juce::Point<float> pivot, tip, base1, base2;
    float capRadius;
};

NeedleShape needleShape (const DialGeometry& dial, float angle)
{
    NeedleShape n;
    n.pivot = { dial.pivotX, dial.pivotY };
    // The marks run from 0.86 to 1.0 of the radius, so the tip reaches partly into them.
    const float needleLength = dial.radius * 0.92f;
    n.capRadius = pivotCapRadius (dial);
    n.tip = dial.pointAt (angle, needleLength);

    const auto axis = n.tip - n.pivot;
    const float axisLength = std::sqrt (axis.x * axis.x + axis.y * axis.y);
    // The blade's axis turned by a right angle and scaled to 3.4 px, which makes the base 6.8 px
    // wide. With the needle upright base1 lies left of the pivot and base2 right. A dial of radius
    // 0 has no axis, and the test avoids dividing by its zero length.
    const juce::Point<float> halfWidth = axisLength > 0.0001f
                                           ? juce::Point<float> (-axis.y, axis.x) / axisLength * 3.4f
                                           : juce::Point<float>();
    n.base1 = n.pivot - halfWidth;
    n.base2 = n.pivot + halfWidth;
    return n;
}

// Every pixel the needle at this angle touches: blade, shadow, strokes, cap and the
// monogram turning on it (its diagonal), with a margin for antialiasing.
juce::Rectangle<int> needleArea (const NeedleShape& n, juce::Point<float> hub)
{
    const juce::Point<float> corners[] { n.base1, n.base2, n.tip };
    const auto blade = juce::Rectangle<float>::findAreaContainingPoints (corners, 3);
    const float hubReach = 0.5f * std::sqrt (hub.x * hub.x + hub.y * hub.y);
    // The 0.6 px is the outer half of the 1.2 px ring that paint strokes on the cap's edge; a
    // thicker ring needs more here.
    const float capReach = juce::jmax (n.capRadius + 0.6f, hubReach);
    const auto cap = juce::Rectangle<float> (n.pivot.x - capReach, n.pivot.y - capReach, 2.0f * capReach, 2.0f * capReach);

    // The shadow is the blade moved 0.7 px right and down.
    return blade.getUnion (blade.translated (0.7f, 0.7f)).getUnion (cap).expanded (3.0f).getSmallestIntegerContainer();
}

bool powerIsOn (TessivarAudioProcessor& processor)
{
    // The parameter has to exist, because the pointer looked up is read directly. Anything above
    // 0.5 counts as on.
    return processor.parameters.getRawParameterValue (ParamIDs::power)->load() > 0.5f;
}

// At or below -119 there is no meaningful level to show.
juce::String readoutText (float value)
{
    return value <= -119.0f ? juce::String ("--") : juce::String ((double) value, 1);
}

// The three levels the strip shows; gain reduction reads as the level change it causes.
struct Readout
{
    // Each level is loaded once, so the number tested and the number printed are the same value.
    // The loads are separate, so the three need not stem from the same moment of processing.
    float in, gr, out;

    explicit Readout (TessivarAudioProcessor& p)
        : in (p.inputLevelDb.load()), gr (-p.gainReductionDb.load()), out (p.outputLevelDb.load()) {}

    // Used as a key for comparison and not drawn. Comparing rounded text means that a move from
    // -12.34 to -12.31, both shown as -12.3, asks for no repaint.
    juce::String text() const { return readoutText (in) + "|" + readoutText (gr) + "|" + readoutText (out); }
};
} // namespace

TessivarNeedleVU::TessivarNeedleVU (TessivarAudioProcessor& processorToRead)
    : processor (processorToRead)
{
   #if TESSIVAR_HAS_SKIN_DATA
    // The cache hands the same decoded image to every meter. It is not reduced here since the
    // component has no size yet; resized does that. Without embedded data the image stays null and
    // paint leaves the monogram out.
    hubImage = juce::ImageCache::getFromMemory (BinaryData::monogramnb_png, BinaryData::monogramnb_pngSize);
   #endif
    startTimer (16);
}

TessivarNeedleVU::~TessivarNeedleVU()
{
    // The timer must not fire into a half-destroyed meter.
    stopTimer();
}

// Both rest values, 0 for gain reduction and -24 for the levels, lie at -50 degrees, so the needle
// starts from the same place on either scale. Any number other than 0 or 1 behaves as OUT.
void TessivarNeedleVU::setMode (int newMode)
{
    mode = newMode;
    needleDb = (mode == 1) ? 0.0f : -24.0f;
    needleVelocity = 0.0f;
    faceDirty = true;
}

void TessivarNeedleVU::resized()
{
    // The face bounds must be set before the monogram is reduced, since its size is derived from
    // them.
    faceBounds = { 0, 0, getWidth(), getHeight() - readoutStripHeight (getHeight()) };
    faceDirty = true;
    reduceHubForSize();
}

void TessivarNeedleVU::setHubImage (const juce::Image& newHubImage)
{
    hubImage = newHubImage;
    // Dropped first, so that a null image does not leave the previous monogram's copy behind.
    hubAtSize = {};
    reduceHubForSize();
}

// The monogram is some forty times smaller on the cap than in its image: reduced now,
// once for this size, the renderer only has to turn it.
void TessivarNeedleVU::reduceHubForSize()
{
    if (hubImage.isValid())
    {
        // Size and rounding repeat those in paint, which looks the copy up by exactly these
        // whole-pixel dimensions. Change one and the other must follow, or paint falls back to the
        // full image.
        const auto size = hubSize (pivotCapRadius (dialGeometry (faceBounds)), hubImage);
        hubAtSize = PrefilteredImage::get (hubImage, juce::roundToInt (size.x), juce::roundToInt (size.y));
    }
}

void TessivarNeedleVU::timerCallback()
{
    const bool on = powerIsOn (processor);

    float target;
    if (! on)
    {
        // With the power off the needle falls to rest through the same spring and does not jump
        // there.
        target = (mode == 1) ? 0.0f : -24.0f;
    }
    else
    {
        const float level = mode == 0 ? processor.inputLevelDb.load()
                          : mode == 1 ? processor.gainReductionDb.load()
                                      : processor.outputLevelDb.load();
        const float low = (mode == 1) ? 0.0f : -24.0f;
        const float high = (mode == 1) ? 24.0f : 3.0f;
        // Levels beyond the scale pin the needle at its end: an input of -60 dB aims at -24 and
        // one of +6 dB at +3.
        target = level < low ? low : juce::jmin (level, high);
    }

    // A fixed step keeps the ballistics the same whatever the timer's real period.
    constexpr float step = 1.0f / 60.0f;
    // Pull towards the target less a drag that grows with speed. From rest at -24 with a target of
    // 0 the pull is 6720, so the first tick sets a speed of 112 and moves the needle to about
    // -22.13. The speed is updated first and the position uses the new one, which keeps this
    // simple integration steadier.
    const float acceleration = (target - needleDb) * 280.0f - needleVelocity * 30.0f;
    needleVelocity = needleVelocity + acceleration * step;
    needleDb = needleDb + needleVelocity * step;

    // Settle exactly, so a resting needle does not creep by fractions of a pixel.
    if (std::abs (needleDb - target) < 0.02f && std::abs (needleVelocity) < 0.5f)
    {
        // Once the value is exact, later ticks find it equal to the one last drawn and stop asking
        // for needle repaints.
        needleDb = target;
        needleVelocity = 0.0f;
    }

    repaintWhatChanged (on);
}

// A tick redraws only what moved: the needle where it was and where it is now (the kept
// face shows through everywhere else), and the strip when its numbers differ from those
// of its last repaint. The face itself, on a new mode, size or power state, means all of it.
void TessivarNeedleVU::repaintWhatChanged (bool on)
{
    // Runs after the spring has moved, so this shape is the needle's new place, while
    // invalidatedNeedle still holds its former one.
    const auto dial = dialGeometry (faceBounds);
    const auto shape = needleShape (dial, dbToAngleDegrees (needleDb) * radiansPerDegree);
    const auto hub = hubImage.isValid() ? hubSize (shape.capRadius, hubImage) : juce::Point<float>();
    const auto area = needleArea (shape, hub);

    const auto readout = Readout (processor).text();

    // The flag and the power state are brought up to date by renderFace, not here, so these tests
    // hold until a paint has really happened. The empty area marks the first tick, before any
    // needle place has been recorded.
    if (faceDirty || on != facePowered || invalidatedNeedle.isEmpty())
    {
        repaint();
        // A full repaint covers needle and strip alike, so both records move on and the next tick
        // compares against this state.
        invalidatedNeedle = area;
        invalidatedNeedleDb = needleDb;
        requestedReadout = readout;
        return;
    }

    if (needleDb != invalidatedNeedleDb)
    {
        // The old place is included to wipe the needle from where it was. JUCE gathers the
        // requested areas until it paints, so several ticks in between leave no trail.
        repaint (invalidatedNeedle.getUnion (area));
        invalidatedNeedle = area;
        invalidatedNeedleDb = needleDb;
    }

    if (readout != requestedReadout)
    {
        repaint (readoutStrip());
        requestedReadout = readout;
    }
}

juce::Rectangle<int> TessivarNeedleVU::readoutStrip() const
{
    // Uses the same height rule as resized, so the strip starts exactly where the face bounds end.
    const int stripTop = getHeight() - readoutStripHeight (getHeight());
    return { 0, stripTop, getWidth(), getHeight() - stripTop };
}

// Interpolates linearly between neighbouring table points. On the IN scale -9 lies halfway from
// -12 to -6, so it gets the angle halfway from -34 to -21, which is -27.5. On the GR scale 6 gives
// -22.
float TessivarNeedleVU::dbToAngleDegrees (float value) const
{
    const bool gr = (mode == 1);
    const float* db = gr ? grScaleDb : inOutScaleDb;
    const float* deg = gr ? grScaleDegrees : inOutScaleDegrees;
    const int n = gr ? 7 : 8;

    const float x = value < db[0] ? db[0] : juce::jmin (value, db[n - 1]);

    // Finds the first segment whose upper end reaches x. Strictly rising tables keep the divisor
    // above zero; a repeated value in a table would break that.
    for (int i = 0; i < n - 1; ++i)
        if (db[i + 1] >= x)
            return (x - db[i]) / (db[i + 1] - db[i]) * (deg[i + 1] - deg[i]) + deg[i];

    // After the clamp x is no greater than the last point, so an ordinary number has already
    // returned from the loop. A NaN fails every comparison and ends up here.
    return deg[n - 1];
}

void TessivarNeedleVU::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    if (w < 10 || h < 10)
        return;

    const bool on = powerIsOn (processor);
    // One factor dims the moving parts when the power is off; renderFace uses the same 0.12 so
    // that needle and face fade together.
    const float k = on ? 1.0f : 0.12f;

    // Checked again here because a paint can arrive between a mode, size or power change and the
    // next tick.
    if (faceDirty || on != facePowered)
        renderFace (on);

    if (faceForHost.isValid())
        faceForHost.draw (g, 0, 0);
    else if (faceImage.isValid())
        g.drawImageAt (faceImage, 0, 0);

    const auto dial = dialGeometry (faceBounds);
    const float angle = dbToAngleDegrees (needleDb) * radiansPerDegree;
    const auto needle = needleShape (dial, angle);
    const auto pivot = needle.pivot;
    const auto tip = needle.tip;
    const auto base1 = needle.base1;
    const auto base2 = needle.base2;
    const float capRadius = needle.capRadius;

    // The floor of 0.25 keeps the needle brighter than the 0.12 of the face, so it can still be
    // found with the power off.
    const auto needleColour = needleIvory.withMultipliedBrightness (juce::jmax (k, 0.25f));

    auto triangle = [] (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
    {
        juce::Path p;
        p.startNewSubPath (a);
        p.lineTo (b);
        p.lineTo (c);
        p.closeSubPath();
        return p;
    };

    g.setColour (SkinColours::black.withAlpha (0.35f));
    // The offset must match the one in needleArea, from which the area to be wiped is worked out.
    g.fillPath (triangle (base1, base2, tip), juce::AffineTransform::translation (0.7f, 0.7f));

    // Two flanks shaded differently read as a ridged blade lit from the right.
    g.setGradientFill (juce::ColourGradient (needleColour.darker (0.55f).withAlpha (0.9f), pivot,
                                             needleColour.darker (0.15f), tip, false));
    // The left half of an upright blade; the other half shares the edge from pivot to tip, and the
    // thin white line drawn later covers that seam.
    g.fillPath (triangle (base1, pivot, tip));

    g.setGradientFill (juce::ColourGradient (needleColour.withAlpha (0.95f), pivot,
                                             needleColour.brighter (0.4f), tip, false));
    g.fillPath (triangle (pivot, base2, tip));

    juce::Path edge;
    // Left open at the base, since the cap of at least 9 px radius hides the 6.8 px wide foot.
    edge.startNewSubPath (base1);
    edge.lineTo (tip);
    edge.lineTo (base2);
    g.setColour (SkinColours::black.withAlpha (0.4f));
    g.strokePath (edge, juce::PathStrokeType (0.8f));

    g.setColour (SkinColours::white.withAlpha (k * 0.85f));
    g.drawLine (pivot.x, pivot.y, tip.x, tip.y, 0.9f);

    const auto cap = juce::Rectangle<float> (pivot.x - capRadius, pivot.y - capRadius, capRadius * 2.0f, capRadius * 2.0f);
    // Drawn after the blade so that it covers the foot, and before the monogram, which sits on top
    // of it.
    g.setColour (SkinColours::panelDark.darker (0.4f));
    g.fillEllipse (cap);
    g.setColour (needleColour.withAlpha (0.6f));
    g.drawEllipse (cap, 1.2f);

    if (hubImage.isValid())
    {
        const auto size = hubSize (capRadius, hubImage);
        const auto hubWidth = juce::roundToInt (size.x);
        const auto hubHeight = juce::roundToInt (size.y);

        // The copy made for this size when the meter was resized (the full image only if
        // none was made, never made here).
        auto hub = PrefilteredImage::find (hubImage, hubWidth, hubHeight);
        if (! hub.isValid())
            hub = hubImage;

        g.saveState();
        // Turned by the needle's own angle, so the monogram stands upright when the needle does.
        // The saved state keeps this turn and the opacity from reaching the readout below.
        g.addTransform (juce::AffineTransform::rotation (angle, pivot.x, pivot.y));
        g.setOpacity (k * 0.85f);
        g.drawImage (hub,
                     juce::roundToInt (pivot.x - size.x * 0.5f), juce::roundToInt (pivot.y - size.y * 0.5f), hubWidth, hubHeight,
                     0, 0, hub.getWidth(), hub.getHeight());
        g.setOpacity (1.0f);
        g.restoreState();
    }

    const int stripTop = h - readoutStripHeight (h);
    // Whole pixels: 200 px gives three cells of 66 and leaves 2 px unused at the right. The middle
    // cell's text then starts at 72 and is 56 wide.
    const int cellWidth = w / 3;

    auto drawReadout = [&g, cellWidth, k, stripTop] (int cell, const char* caption, float value)
    {
        const int x = cell * cellWidth + 6;
        const int textWidth = cellWidth - 10;

        g.setFont (tessivar::makeFont (tessivar::FontOptions ({}, 7.0f, juce::Font::bold).withKerningFactor (0.06f)));
        g.setColour (SkinColours::textDim.withAlpha (k * 0.6f + 0.05f));
        g.drawText (caption, juce::Rectangle<float> ((float) x, (float) (stripTop + 3), (float) textWidth, 9.0f),
                    juce::Justification::left, true);

        const auto text = readoutText (value);
        g.setFont (tessivar::makeFont (tessivar::FontOptions ({}, 12.5f, juce::Font::bold)));
        g.setColour (SkinColours::amber.withAlpha (k));
        g.drawText (text, juce::Rectangle<float> ((float) x, (float) (stripTop + 14), (float) textWidth, 18.0f),
                    juce::Justification::left, true);
    };

    // The numbers keep following the processor with the power off; just their brightness drops.
    const Readout readout (processor);
    drawReadout (0, "IN", readout.in);
    drawReadout (1, "GR", readout.gr);
    drawReadout (2, "OUT", readout.out);
}

// Draws all that stays still between ticks into one image the size of the component. The scale
// comes from the current mode, so a mode change needs a new face just as a new size does.
void TessivarNeedleVU::renderFace (bool powered)
{
    const int w = getWidth();
    const int h = getHeight();

    faceImage = juce::Image (juce::Image::ARGB, w, h, true, juce::NativeImageType());
    juce::Graphics g (faceImage);

    const float plateW = (float) juce::jmax (w - 4, 0);
    const float plateH = (float) juce::jmax (h - 4, 0);
    const juce::Rectangle<float> plate { 2.0f, 2.0f, plateW, plateH };

    juce::Path plateOutline;
    plateOutline.addRoundedRectangle (plate, 3.0f);

    const auto dial = dialGeometry (faceBounds);
    const float k = powered ? 1.0f : 0.12f;

    g.setColour (faceBlack);
    g.fillRoundedRectangle (plate, 3.0f);

    g.setGradientFill (juce::ColourGradient (SkinColours::black.withAlpha (0.7f), 2.0f + plateW / 2.0f, 2.0f,
                                             juce::Colours::transparentBlack, 2.0f + plateW / 2.0f, 2.0f + 0.25f * plateH,
                                             false));
    g.fillRoundedRectangle (plate, 3.0f);

    // A fixed seed gives the same grain on every render.
    g.saveState();
    g.reduceClipRegion (plateOutline);
    {
        // One dot for every 100 square pixels: a plate of 196 by 146 gets 286.
        const int dots = (int) (0.01f * plateW * plateH);
        juce::Random random (7);

        for (int i = 0; i < dots; ++i)
        {
            const float x = 2.0f + random.nextFloat() * plateW;
            const float y = 2.0f + random.nextFloat() * plateH;
            const bool light = random.nextBool();
            g.setColour ((light ? SkinColours::white : SkinColours::black).withAlpha (0.03f));
            g.fillRect (juce::Rectangle<float> (x, y, 1.0f, 1.0f));
        }
    }
    g.restoreState();

    // The warm glow above the pivot belongs to the lit face and is left out entirely when the
    // power is off.
    if (powered)
    {
        g.setGradientFill (juce::ColourGradient (SkinColours::amber.withAlpha (0.07f), dial.pivotX, dial.pivotY - 0.4f * dial.radius,
                                                 juce::Colours::transparentBlack, dial.pivotX, dial.pivotY - 1.1f * dial.radius,
                                                 false));
        g.fillRect (juce::Rectangle<float> (dial.left, dial.top, dial.fw, dial.fh));
    }

    g.setFont (tessivar::makeFont (tessivar::FontOptions ({}, juce::jlimit (9.0f, 13.0f, 0.12f * dial.radius),
                                                          juce::Font::plain)));

    const bool gr = (mode == 1);
    const float* scale = gr ? grScaleDb : inOutScaleDb;
    const int points = gr ? 7 : 8;
    // The limits fall between marks: on GR 20 and 24 turn red, on the other scales +1, +2 and +3,
    // while 0 stays amber.
    const float redThreshold = gr ? 18.0f : 0.5f;

    for (int i = 0; i < points; ++i)
    {
        const float v = scale[i];
        const float angle = dbToAngleDegrees (v) * radiansPerDegree;

        const auto inner = dial.pointAt (angle, 0.86f * dial.radius);
        const auto outer = dial.pointAt (angle, dial.radius);
        g.setColour ((v > redThreshold ? SkinColours::red : SkinColours::amber).withAlpha (k));
        g.drawLine (inner.x, inner.y, outer.x, outer.y, i == 0 ? 2.2f : 1.6f);

        // The cast loses nothing because the tables hold whole numbers; a fractional mark would be
        // cut short here.
        const auto label = juce::String ((int) v);
        const auto text = (v > 0.0f && ! gr) ? "+" + label : label;
        const auto at = dial.pointAt (angle, 1.16f * dial.radius);
        const juce::Rectangle<int> box { (int) at.x - 18, (int) at.y - 7, 36, 14 };
        g.setColour (SkinColours::amber.withAlpha (k));
        g.drawText (text, box.toFloat(), juce::Justification::centred, true);
    }

    {
        const float start = gr ? 18.0f : 1.0f;
        const float end = gr ? 24.0f : 3.0f;

        juce::Path arc;
        for (int j = 0; j <= 24; ++j)
        {
            // Stepping in scale units through dbToAngleDegrees keeps the arc in line with the
            // marks. On GR it starts at 18, midway between 16 and 20, which is 24 degrees;
            // otherwise it runs from 15 to 46 degrees.
            const float v = start + (end - start) * (float) j / 24.0f;
            const auto p = dial.pointAt (dbToAngleDegrees (v) * radiansPerDegree, dial.radius);

            if (j == 0)
                arc.startNewSubPath (p);
            else
                arc.lineTo (p);
        }

        g.setColour (SkinColours::red.withAlpha (0.85f * k));
        g.strokePath (arc, juce::PathStrokeType (2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.saveState();
    // The glare's lower left corner lies outside the plate, so the clip is what trims it.
    g.reduceClipRegion (plateOutline);
    {
        juce::Path glare;
        glare.startNewSubPath (2.0f, 2.0f);
        glare.lineTo (2.0f + 0.45f * plateW, 2.0f);
        glare.lineTo (2.0f + 0.2f * plateW, 2.0f + plateH);
        glare.lineTo (2.0f - 0.05f * plateW, 2.0f + plateH);
        glare.closeSubPath();
        g.setColour (SkinColours::white.withAlpha (0.05f));
        g.fillPath (glare);

        g.setColour (SkinColours::white.withAlpha (0.12f));
        g.drawRoundedRectangle (juce::Rectangle<float> (2.5f, 2.5f, juce::jmax (plateW - 1.0f, 0.0f),
                                                        juce::jmax (plateH - 1.0f, 0.0f)),
                                5.0f, 1.0f);
    }
    g.restoreState();

    const int stripY = h - readoutStripHeight (h);
    g.setColour (SkinColours::black.withAlpha (0.5f));
    g.drawLine (4.0f, (float) stripY, (float) (w - 4), (float) stripY, 0.6f);

    // Has to follow the last drawing step, as this takes over the finished face. Clearing the flag
    // below ends the full repaints that the ticks keep asking for.
    faceForHost.update (faceImage);
    facePowered = powered;
    faceDirty = false;
}
