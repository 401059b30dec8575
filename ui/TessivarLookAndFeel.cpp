/*
 * Draws the skin's knobs, labels, lamps, panels and background. A rotary slider comes from the
 * shared film strip when one is set and from plain shapes otherwise. getSliderLayout() obtains the
 * strip reduced to a knob's size, and drawRotarySlider() later only looks it up, so both have to
 * arrive at the same size. The speckle on film-strip knobs is cached per drawing position and
 * size. The static routines keep no state between calls, and those that scatter grain start from a
 * fixed seed, so a repaint gives the same picture.
 */
#include "TessivarLookAndFeel.h"

#include "JuceCompat.h"
#include "PrefilteredImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

// These two belong together: an invalid image or a frame count below 2 makes drawRotarySlider()
// use shapes and getSliderLayout() prepare nothing. Set them before sliders are laid out, or the
// first paints fall back to the full strip.
juce::Image TessivarLookAndFeel::knobFilmStrip;
int TessivarLookAndFeel::knobFilmStripFrames = 0;

namespace
{
// Alphas are given as exact bytes so that the rounding of a fraction never moves them.
juce::Colour withAlphaByte (juce::Colour c, int alphaByte)
{
    // The cast selects the overload that takes a byte; the float one expects a fraction from 0 to
    // 1.
    return c.withAlpha ((juce::uint8) alphaByte);
}

// The side of the square a film-strip knob is drawn into, for a slider area of this size.
int knobSquareSide (int width, int height)
{
    // Repeats the arithmetic of drawRotarySlider(), which looks the reduced strip up by this side;
    // if the two drifted apart, the lookup would ask for a size that was never prepared. An area
    // of 64 by 80 gives r = 30 and a side of 59, rounded from 59.4.
    const auto r = juce::jmin ((float) juce::jmax (width - 4, 0), (float) juce::jmax (height - 4, 0)) / 2.0f;
    return juce::roundToInt (1.98f * r);
}

// A point on a circle round (cx, cy), the angle measured clockwise from straight up.
juce::Point<float> pointOnCircle (float cx, float cy, float angle, float distance)
{
    // Screen y grows downwards, hence the minus: angle 0 gives (cx, cy - distance) and a quarter
    // turn gives (cx + distance, cy).
    return { cx + std::sin (angle) * distance, cy - std::cos (angle) * distance };
}
} // namespace

//==============================================================================
TessivarLookAndFeel::TessivarLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, SkinColours::textLight);
    setColour (juce::Label::textColourId, SkinColours::textLight);
}

//==============================================================================
void TessivarLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Labels are stamped into the plate: no background, outline or inset, and the same
    // look whatever the label's state or colours.
    const auto font = label.getProperties().contains ("customFont") ? label.getFont()
                                                                     : getLabelFont (label);

    // Only the presence of the "customFont" property counts, not its value. A label given its own
    // font without that property is still drawn in the one from getLabelFont().
    drawEngravedText (g, label.getText().toUpperCase(),
                      juce::Rectangle<float> (0.0f, 0.0f, (float) label.getWidth(), (float) label.getHeight()),
                      font, label.getJustificationType());
}

juce::Font TessivarLookAndFeel::getLabelFont (juce::Label&)
{
    return tessivar::makeFont (tessivar::FontOptions ({}, 11.0f, juce::Font::bold).withKerningFactor (0.14f));
}

//==============================================================================
const TessivarLookAndFeel::SpeckleLayer& TessivarLookAndFeel::getSpeckleLayer (int x, int y, float cx, float cy, float r)
{
    // Comparing floats exactly is enough, since the same slider area goes through the same
    // arithmetic in drawRotarySlider(). Knobs with equal areas in their own coordinates share one
    // layer.
    for (const auto& layer : speckleLayers)
        if (layer.x == x && layer.y == y && layer.cx == cx && layer.cy == cy && layer.r == r)
            return layer;

    // A handful of knobs per editor; a host that keeps resizing must not grow this forever.
    if (speckleLayers.size() >= 32)
        speckleLayers.clear();

    SpeckleLayer layer;
    layer.x = x;
    layer.y = y;
    layer.cx = cx;
    layer.cy = cy;
    layer.r = r;

    // The number of dots follows the square of the radius: r = 30 gives 252. A radius of 1 gives
    // none, and the layer is then stored without an image, which the caller checks for before
    // drawing.
    const auto n = (int) (r * r * 0.28f);

    if (n > 0)
    {
        // Whole-pixel origin, so the layer lands on exactly the pixels the dots would.
        layer.origin = { (int) std::floor (cx - 0.8f * r) - 1, (int) std::floor (cy - 0.8f * r) - 1 };
        // The 3 spare pixels cover the margin of one pixel at the origin, the fraction dropped by
        // floor() and the width of a dot at the far edge.
        const auto size = (int) std::ceil (1.6f * r) + 3;
        layer.image = juce::Image (juce::Image::ARGB, size, size, true);

        juce::Graphics lg (layer.image);
        // Lets the dots be placed in the slider's coordinates while the layer's origin lands on
        // pixel (0, 0) of the image.
        lg.addTransform (juce::AffineTransform::translation ((float) -layer.origin.x, (float) -layer.origin.y));

        juce::Path face;
        face.addEllipse (cx - 0.8f * r, cy - 0.8f * r, 1.6f * r, 1.6f * r);
        lg.reduceClipRegion (face);

        // Multiplied as unsigned numbers, so that large or negative positions wrap round instead
        // of overflowing a signed int.
        const auto seed = (std::int32_t) ((std::uint32_t) x * 7919u + (std::uint32_t) y * 104729u);
        juce::Random random ((juce::int64) seed);

        for (int i = 0; i < n; ++i)
        {
            // The dots are spread over the square around the face, and the clip drops those in its
            // corners. Each dot takes three random numbers in a fixed order; adding or moving a
            // call changes the whole pattern.
            const auto px = cx + (random.nextFloat() - 0.5f) * 1.6f * r;
            const auto py = cy + (random.nextFloat() - 0.5f) * 1.6f * r;
            const auto colour = random.nextBool() ? SkinColours::white : SkinColours::black;
            lg.setColour (withAlphaByte (colour, 0x0B));
            lg.fillRect (juce::Rectangle<float> (px, py, 1.0f, 1.0f));
        }
    }

    speckleLayers.push_back (std::move (layer));
    // The reference holds only until the next call, which may clear the vector or move its
    // elements while growing it.
    return speckleLayers.back();
}

//==============================================================================
void TessivarLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                            juce::Slider& slider)
{
    // Two pixels of margin on each side; an area smaller than that gives a radius of zero instead
    // of a negative one.
    const auto bw = (float) juce::jmax (width - 4, 0);
    const auto bh = (float) juce::jmax (height - 4, 0);
    const auto cx = (float) x + 2.0f + bw / 2.0f;
    const auto cy = (float) y + 2.0f + bh / 2.0f;
    const auto r = juce::jmin (bw, bh) / 2.0f;

    // Only the knob drawn from shapes uses this angle. The film strip shows the position by its
    // choice of frame.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    auto pointerColour = slider.findColour (juce::Slider::rotarySliderFillColourId, true);
    // A colour of exactly zero is treated as unset and replaced by amber; a transparent colour
    // with other bits set is kept.
    if (pointerColour.getARGB() == 0)
        pointerColour = SkinColours::amber;

    const bool hasLedRing = slider.getProperties().contains ("ledRing");

    if (knobFilmStrip.isValid() && knobFilmStripFrames > 1)
    {
        const auto lastFrame = knobFilmStripFrames - 1;
        const auto d = 1.98f * r;
        const auto side = juce::roundToInt (d);

        // The strip reduced to this knob's size when the slider was laid out; the full
        // strip only for a knob drawn without that (at a size never laid out).
        auto strip = PrefilteredImage::findFilmStrip (knobFilmStrip, knobFilmStripFrames, side);
        if (! strip.isValid())
            strip = knobFilmStrip;

        // Frames are stacked from top to bottom. The height comes from the strip chosen above,
        // because the reduced and full strips differ in size.
        const auto frameHeight = strip.getHeight() / knobFilmStripFrames;

        // Clamped while still a float so that a wild position never overflows the int.
        auto frameF = std::round ((float) lastFrame * sliderPos);
        // With 101 frames, position 0.5 gives frame 50 and 1.2 is held at 100. NaN fails the
        // comparison and ends up at frame 0.
        frameF = frameF >= 0.0f ? juce::jmin (frameF, (float) lastFrame) : 0.0f;
        const auto frame = (int) frameF;

        g.drawImage (strip,
                     juce::roundToInt (cx - d / 2.0f), juce::roundToInt (cy - d / 2.0f), side, side,
                     0, frame * frameHeight, strip.getWidth(), frameHeight);

        // A faint speckle over the face breaks up the photograph's smoothness; seeded from
        // the drawing position so a knob repaints identically.
        const auto& layer = getSpeckleLayer (x, y, cx, cy, r);

        if (layer.image.isValid())
            g.drawImageAt (layer.image, layer.origin.x, layer.origin.y);
    }
    else
    {
        // The body takes 88 percent of the radius, which leaves the dark disc below it showing as
        // a rim.
        const auto b = 0.88f * r;

        g.setColour (withAlphaByte (SkinColours::black, 0x80));
        g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

        g.setGradientFill (juce::ColourGradient (SkinColours::surface.brighter (0.08f), cx - 0.4f * b, cy - 0.5f * b,
                                                 SkinColours::deepShade, cx + 0.5f * b, cy + 0.6f * b, true));
        g.fillEllipse (cx - b, cy - b, 2.0f * b, 2.0f * b);

        for (int i = 0; i < 40; ++i)
        {
            // One groove every 9 degrees: a wide dark line with a thin light one on top of it.
            const auto a = ((float) i / 40.0f) * juce::MathConstants<float>::twoPi;
            const auto outer = pointOnCircle (cx, cy, a, 0.98f * b);
            const auto inner = pointOnCircle (cx, cy, a, 0.84f * b);

            g.setColour (withAlphaByte (SkinColours::black, 0x66));
            g.drawLine (outer.x, outer.y, inner.x, inner.y, 1.1f);
            g.setColour (withAlphaByte (SkinColours::white, 0x08));
            g.drawLine (outer.x, outer.y, inner.x, inner.y, 0.5f);
        }

        const auto p1 = pointOnCircle (cx, cy, angle, 0.22f * b);
        const auto p2 = pointOnCircle (cx, cy, angle, 0.72f * b);

        // The shadow is wider and 0.6 lower than the pointer and has to go down first, so that
        // only its edge shows.
        g.setColour (withAlphaByte (SkinColours::black, 0x99));
        g.drawLine (p1.x, p1.y + 0.6f, p2.x, p2.y + 0.6f, 3.0f);
        g.setColour (pointerColour);
        g.drawLine (p1.x, p1.y, p2.x, p2.y, 2.2f);

        drawKnobCap (g, { cx, cy }, 0.16f * b);

        g.setColour (withAlphaByte (SkinColours::black, 0x8C));
        g.drawEllipse (cx - b, cy - b, 2.0f * b, 2.0f * b, 1.0f);
    }

    const auto drawLedRing = [&]
    {
        // Eleven lamps stand for the positions 0, 0.1 and so on up to 1, and the first is lit even
        // at zero. At 0.5 the count is 6, which lights lamps 0 to 5.
        const auto litCount = juce::roundToInt (sliderPos * 10.0f) + 1;
        const auto s = juce::jmax (0.12f * r, 4.0f);
        // At 1.85 radii the lamps lie outside the knob, so they need free room around it within
        // the clip the caller has set.
        const auto ringRadius = 1.85f * r;

        for (int i = 0; i <= 10; ++i)
        {
            const auto a = rotaryStartAngle + (rotaryEndAngle - rotaryStartAngle) * ((float) i / 10.0f);
            const auto centre = pointOnCircle (cx, cy, a, ringRadius);
            drawLed (g, { centre.x - s / 2.0f, centre.y - s / 2.0f, s, s }, pointerColour, i < litCount);
        }
    };

    if (hasLedRing)
        drawLedRing();
}

//==============================================================================
juce::Colour TessivarLookAndFeel::meterColourRamp (float t)
{
    static const std::array<juce::Colour, 5> meterRampStops {
        juce::Colour (0xFF00E5FFu), // cyan
        juce::Colour (0xFF3ECF5Au), // green
        juce::Colour (0xFFF5E642u), // yellow
        juce::Colour (0xFFFF8C1Au), // orange
        juce::Colour (0xFFE0392Cu)  // red
    };

    // Written so that NaN lands on the first stop as well.
    t = t > 0.0f ? juce::jmin (t, 1.0f) : 0.0f;

    // Five stops make four equal spans. For t = 0.6, s is 2.4: 40 percent of the way from yellow
    // to orange. At t = 1 the index is held at 3 and the blend runs fully to red, so the read of
    // the next stop stays inside the array.
    const auto s = 4.0f * t;
    const auto i = juce::jlimit (0, 3, (int) s);
    return meterRampStops[(size_t) i].interpolatedWith (meterRampStops[(size_t) i + 1], s - (float) i);
}

void TessivarLookAndFeel::drawLed (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour, bool lit)
{
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    // An unlit lamp is the same dark glass whatever colour is passed in; only a lit one is shaded
    // from it.
    const auto inner = lit ? colour.brighter (0.25f) : juce::Colour (0xFF1C1E22u);
    const auto outer = lit ? colour.darker (0.4f) : juce::Colour (0xFF08090Au);
    g.setGradientFill (juce::ColourGradient (inner, x + 0.32f * w, y + 0.28f * h, outer, x + w, y + h, true));
    g.fillEllipse (bounds);

    g.setColour (withAlphaByte (SkinColours::white, lit ? 0x73 : 0x1A));
    g.fillEllipse (x + 0.24f * w, y + 0.18f * h, 0.26f * w, 0.18f * h);

    g.setColour (withAlphaByte (SkinColours::black, 0x99));
    g.drawEllipse (bounds, 0.8f);
}

void TessivarLookAndFeel::drawEngravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                            juce::Font font, juce::Justification justification)
{
    g.setFont (font);

    // The offset is added before rounding to whole pixels. For an area at y = 10 the dark copy
    // lands at 11, the light one at 9 (from 9.4) and the text itself at 10.
    const auto pass = [&] (juce::Colour colour, float dy)
    {
        g.setColour (colour);
        g.drawFittedText (text,
                          juce::Rectangle<int> (juce::roundToInt (area.getX()), juce::roundToInt (area.getY() + dy),
                                                juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight())),
                          justification, 1);
    };

    // The order matters: the text goes last and covers both copies except for a dark edge below
    // and a light one above.
    pass (withAlphaByte (SkinColours::black, 0xBF), 1.0f);
    pass (withAlphaByte (SkinColours::engraveHighlight, 0x1F), -0.6f);
    pass (SkinColours::textLight, 0.0f);
}

void TessivarLookAndFeel::drawKnobCap (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto cx = centre.x, cy = centre.y, r = radius;

    g.setGradientFill (juce::ColourGradient (SkinColours::panelLight.brighter (0.15f), cx - 0.4f * r, cy - 0.4f * r,
                                             SkinColours::panelDark.darker (0.3f), cx + 0.5f * r, cy + 0.5f * r, true));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    g.setColour (withAlphaByte (SkinColours::black, 0x99));
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 0.12f * r);

    juce::Path star;
    for (int k = 0; k < 12; ++k)
    {
        // Twelve points alternate between 0.58 and 0.28 of the radius, which makes a star of six
        // tips with the first pointing straight up.
        const auto a = ((float) k / 12.0f) * juce::MathConstants<float>::twoPi;
        const auto p = pointOnCircle (cx, cy, a, (k % 2 == 0 ? 0.58f : 0.28f) * r);

        if (k == 0)
            star.startNewSubPath (p);
        else
            star.lineTo (p);
    }
    star.closeSubPath();

    g.setColour (withAlphaByte (SkinColours::black, 0xD9));
    g.fillPath (star);
    g.setColour (withAlphaByte (SkinColours::white, 0x0F));
    g.strokePath (star, juce::PathStrokeType (0.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void TessivarLookAndFeel::drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize)
{
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    g.setGradientFill (juce::ColourGradient (SkinColours::panelLight.brighter (0.05f), x, y,
                                             SkinColours::panelDark, x, y + h, false));
    g.fillRoundedRectangle (bounds, cornerSize);

    // The clip keeps the square dots from spilling over the rounded corners. The outlines drawn
    // after it are inset and need none.
    g.saveState();
    juce::Path plate;
    plate.addRoundedRectangle (bounds, cornerSize);
    g.reduceClipRegion (plate);

    // At least a visible sprinkle on small plates, and a bounded cost on big ones.
    const auto n = (int) juce::jlimit (200.0f, 2200.0f, w * h * 0.012f);
    // A plate of 300 by 200 gets 720 dots; one of 100 by 100 would get 120 and is raised to 200.
    // The generator is made anew on each call, so the dots stay put between repaints.
    juce::Random random (1337);

    for (int i = 0; i < n; ++i)
    {
        const auto px = x + random.nextFloat() * w;
        const auto py = y + random.nextFloat() * h;
        const auto colour = random.nextFloat() > 0.5f ? SkinColours::white : SkinColours::black;
        g.setColour (withAlphaByte (colour, 0x09));
        g.fillRect (juce::Rectangle<float> (px, py, 1.0f, 1.0f));
    }

    g.restoreState();

    g.setColour (withAlphaByte (SkinColours::black, 0x80));
    g.drawRoundedRectangle (bounds.reduced (0.5f), cornerSize, 1.0f);

    g.setColour (withAlphaByte (SkinColours::white, 0x0F));
    g.drawRoundedRectangle (bounds.reduced (1.5f), 0.9f * cornerSize, 0.8f);
}

void TessivarLookAndFeel::drawGrainBackground (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    g.setColour (juce::Colour (0xFF2E3136u));
    g.fillRect (bounds);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF3C3F45u), x, y, juce::Colour (0xFF1E1F23u), x, y + h, false));
    g.fillRect (bounds);

    {
        const auto sheenColour = withAlphaByte (SkinColours::white, 0x0D);
        // With the two added stops the sheen rises to its full strength halfway along, is gone
        // again at 0.62 and then returns towards the far end.
        juce::ColourGradient sheen (juce::Colours::transparentBlack, x, y + h, sheenColour, 0.6f * (x + w), y, false);
        sheen.addColour (0.5, sheenColour);
        sheen.addColour (0.62, juce::Colours::transparentBlack);
        g.setGradientFill (sheen);
        g.fillRect (bounds);
    }

    // Brushed grain: one candidate line every 1.4 px, most of them left blank.
    const auto count = h > 0.0f ? (int) (h / 1.4f) : 0;
    juce::Random random (42);

    for (int i = 0; i < count; ++i)
    {
        // Each line takes two numbers, one to shift it and one to choose its shade. About 30
        // percent come out light, with an alpha between 0.035 and 0.05, 20 percent dark, and the
        // middle half is skipped.
        const auto yy = y + 1.4f * (float) i + 0.6f * random.nextFloat();
        const auto v = random.nextFloat();

        if (v > 0.7f)
            g.setColour (SkinColours::white.withAlpha (v * 0.05f));
        else if (v < 0.2f)
            g.setColour (withAlphaByte (SkinColours::black, 0x14));
        else
            continue;

        g.drawLine (x, yy, x + w, yy, 0.6f);
    }

    {
        // The gradient reaches from the centre to a corner, and the added stop keeps its inner 80
        // percent clear, so the darkening gathers towards the corners.
        juce::ColourGradient vignette (juce::Colours::transparentBlack, x + w / 2.0f, y + h / 2.0f,
                                       withAlphaByte (SkinColours::black, 0x8C), x, y, true);
        vignette.addColour (0.8, juce::Colours::transparentBlack);
        g.setGradientFill (vignette);
        g.fillRect (bounds);
    }

    g.setColour (withAlphaByte (SkinColours::black, 0x99));
    g.drawRect (bounds, 1.5f);
}

//==============================================================================
juce::Slider::SliderLayout TessivarLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    auto layout = LookAndFeel_V4::getSliderLayout (slider);

    if (slider.isRotary() && knobFilmStrip.isValid() && knobFilmStripFrames > 1)
    {
        // JUCE hands these same bounds to drawRotarySlider(), which is why the side worked out
        // here matches the one looked up while painting.
        const auto& bounds = layout.sliderBounds;
        auto strip = PrefilteredImage::getFilmStrip (knobFilmStrip, knobFilmStripFrames,
                                                     knobSquareSide (bounds.getWidth(), bounds.getHeight()));

        // The full strip is already held by knobFilmStrip and needs no second owner, and a strip
        // already in the list is not added again. Images compare equal when they share the same
        // pixel data.
        if (strip != knobFilmStrip
            && std::find (knobStripsInUse.begin(), knobStripsInUse.end(), strip) == knobStripsInUse.end())
        {
            // A handful of knob sizes per editor; a host that keeps resizing lets go of old ones.
            if (knobStripsInUse.size() >= 16)
                knobStripsInUse.erase (knobStripsInUse.begin());

            // New strips go to the back, so with 16 held it is the one kept longest that makes
            // way.
            knobStripsInUse.push_back (std::move (strip));
        }
    }

    return layout;
}
