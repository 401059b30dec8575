/*
 * Builds the images of the skin's metal front plates, with their screws, recesses and lettering.
 * Each plate function makes a PlateBuilder, adds holes, grooves, raised lips and print to it, and
 * then calls render, which merges them into a coverage mask and a height field and shades the
 * result. Everything cut or printed has to be added before render, because render only reads what
 * has been gathered so far. The opaque header goes on from there: recesses, name badge and screw
 * heads are painted onto the shaded canvas, which is flattened last. Hole positions and most plate
 * sizes come from the shared skin geometry.
 */
#include "Art.h"
#include "Surface.h"

#include "ui/SkinGeometry.h"

#include <algorithm>

namespace art
{
// Paints over what the canvas already holds, so it has to run after the plate is shaded. Centre
// and radius are in pixels; slotAngle is in radians, clockwise from straight up.
void paintScrew (Canvas& c, float cx, float cy, float r, float slotAngle, uint32_t seed)
{
    // Contact shadow around the head, to the lower right.
    {
        // The box reaches further right and down because the shadow is shifted that way. The
        // shadow ends 1.35 r from its own centre, well inside the box, and the clamping lets a
        // screw sit near the canvas edge.
        const int x0 = std::max (0, (int) (cx - r * 2)), x1 = std::min (c.w, (int) (cx + r * 2.5f));
        const int y0 = std::max (0, (int) (cy - r * 2)), y1 = std::min (c.h, (int) (cy + r * 2.5f));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const auto d = std::hypot ((float) x + 0.5f - cx - r * 0.12f, (float) y + 0.5f - cy - r * 0.18f) / r;
                // Multiplier for the plate colour: 0.35 under the head, rising to 1 where the
                // shadow ends. With r = 8 it is darkest up to 6.8 pixels from the shadow's centre
                // and gone at 10.8.
                const auto k = 1.0f - 0.65f * (1.0f - smoothstep (0.85f, 1.35f, d));
                auto* p = c.at (x, y);
                // Only the three colour channels are darkened; the fourth stays as it was, so the
                // shadow does not alter the plate's coverage.
                p[0] *= k;
                p[1] *= k;
                p[2] *= k;
            }
    }

    Material m;
    m.metal = true;
    m.albedo = grey (0.10f);
    m.diffuse = 0.8f;
    m.specular = rgb (0.78f, 0.78f, 0.80f);
    m.envStrength = 0.9f;
    m.roughness = 0.28f;
    m.shininess = 40;
    m.specStrength = 0.5f;

    // Unit vector along the slot. The y axis runs down, hence the minus: angle 0 gives (0, -1), a
    // slot pointing up.
    const auto sx = std::sin (slotAngle), sy = -std::cos (slotAngle);
    const auto slotHalf = r * 0.11f;
    const int ss = 4;
    const int x0 = std::max (0, (int) std::floor (cx - r - 1)), x1 = std::min (c.w, (int) std::ceil (cx + r + 1));
    const int y0 = std::max (0, (int) std::floor (cy - r - 1)), y1 = std::min (c.h, (int) std::ceil (cy + r + 1));
    paintSupersampled (c, x0, y0, x1, y1, ss, [&] (float qx, float qy) -> std::optional<RGB> {
        const auto px = qx - cx;
        const auto py = qy - cy;
        const auto d = std::hypot (px, py) / r;
        if (d > 1.0f)
            return std::nullopt;
        // Low dome with a rounded rim.
        const auto slope = 0.45f * d / std::sqrt (std::max (0.05f, 1.0f - d * d * 0.9f));
        // The normal leans outward along the radius by the slope, which is 0 at the centre and
        // about 1.4 at the rim. The lower bound on d avoids a division by zero in the exact
        // centre.
        V3 n { px / (r * std::max (d, 0.001f)) * slope, py / (r * std::max (d, 0.001f)) * slope, 1.0f };
        auto col = shade (m, n.normalised());
        // Machining marks, turned with the slot.
        col = col * (0.93f + 0.1f * valueNoise1 (d * r * 1.3f, seed));
        const auto across = px * -sy + py * sx; // distance from the slot's centre line
        // The slot stops at 0.93 of the radius, which leaves an unbroken rim around the head.
        if (std::abs (across) < slotHalf && d < 0.93f)
        {
            // Inside the slot: dark, its far wall catching a little light.
            const auto wall = across / slotHalf;
            // The sign test asks whether the axis across the slot points to the lower right, and
            // flips it if not, so the lit wall is on the lower right at any slot angle. At angle
            // 0.4 the sum is about 0.86 and nothing flips; at 2.8 it is about -0.30 and the side
            // is swapped.
            col = grey (0.02f + 0.10f * smoothstep (0.2f, 1.0f, wall * (sx * 0.8f - sy * 0.6f > 0 ? 1.0f : -1.0f)));
        }
        return col * (1.0f - 0.45f * smoothstep (0.82f, 1.0f, d));
    });
}

namespace
{
namespace skin = tessivar::skin;

// A machined plate: outline, through holes, countersunk screw holes, engraved grooves
// and printed legends, shaded as anodised aluminium.
struct PlateBuilder
{
    int w, h;
    // Kept as two paths until solid() combines them, so holes can be added in any order.
    juce::Path outline, holes;
    // Height offsets on top of the edge bevel: grooves subtract from it, raised lands add to it.
    Field relief;
    // Printed colour only, without any height; render hands it to the shading along with the
    // surface.
    Canvas ink;

    struct Countersink { float x, y, hole, sink; };
    std::vector<Countersink> countersinks;
    // Remembered apart from the path because render treats the corners of rectangular holes once
    // more after shading.
    std::vector<juce::Rectangle<float>> rectHoles;

    PlateBuilder (int width, int height, float corner)
        : w (width), h (height), relief (width, height), ink (width, height)
    {
        // Inset by half a pixel on each side, so the edge runs through the middle of the border
        // pixels.
        outline.addRoundedRectangle (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f, corner);
    }

    void circleHole (juce::Rectangle<float> box) { holes.addEllipse (box); }
    void circleHole (float x, float y, float r) { holes.addEllipse (x - r, y - r, 2 * r, 2 * r); }
    void rectHole (juce::Rectangle<float> box, float corner)
    {
        holes.addRoundedRectangle (box, corner);
        rectHoles.push_back (box);
    }

    // Cuts the through hole at once but only records the countersink, whose cone render takes out
    // of the height field.
    void screwHole (float x, float y, float hole, float sink)
    {
        circleHole (x, y, hole);
        countersinks.push_back ({ x, y, hole, sink });
    }

    // Turns two corners, given as fractions of the plate, into a pixel box of position and size.
    // On a plate 400 pixels wide, x0 = 0.25 and x1 = 0.75 give x = 100 and a width of 200.
    juce::Rectangle<float> frac (float x0, float y0, float x1, float y1) const
    {
        return { (float) w * x0, (float) h * y0, (float) w * (x1 - x0), (float) h * (y1 - y0) };
    }

    juce::Rectangle<float> frac (tessivar::skin::Box b) const { return frac (b.x0, b.y0, b.x1, b.y1); }

    // A groove cut into the plate along a path.
    void groove (const juce::Path& p, float width, float depth)
    {
        juce::Path stroke;
        juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroke, p);
        // The blur, a quarter of the groove's width, turns the hard edges of the stroke into
        // sloping walls. Without it the height would drop in a single step.
        const auto m = blurred (maskFromPath (stroke, w, h), width * 0.25f);
        // Depths add up, so two grooves that cross are deeper where they meet. Mask and relief
        // have the same size, which lets one index serve both.
        for (size_t i = 0; i < relief.d.size(); ++i)
            relief.d[i] -= m.d[i] * depth;
    }

    // Raised land (a lip or collar) with a rounded profile. Filled even-odd, a path of two
    // nested outlines raises just the ring between them: a bezel round a window.
    void raise (const juce::Path& p, float width, float height, bool evenOdd = false)
    {
        const auto m = maskFromPath (p, w, h, evenOdd);
        const auto b = bevelHeight (m, width, height);
        for (size_t i = 0; i < relief.d.size(); ++i)
            relief.d[i] += b.d[i];
    }

    void print (const juce::Path& p, RGB colour, float opacity)
    {
        const auto m = maskFromPath (p, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ink.over (x, y, colour, m (x, y) * opacity);
    }

    // The glyphs are built at a nominal size of 100 and then fitted to the box, so the box decides
    // how large the text is printed.
    void printText (const juce::String& text, juce::Rectangle<float> box, float kerning, RGB colour = rgb (0.80f, 0.80f, 0.76f))
    {
        auto p = fitPathToHeight (textPath (sansBold (100.0f), text, kerning), box);
        print (p, colour, 0.92f);
    }

    // Scale ticks printed around a knob hole: n ticks over the knob's 270-degree sweep.
    void printScale (float cx, float cy, float r0, float r1, int n, float thickness)
    {
        juce::Path ticks;
        for (int i = 0; i < n; ++i)
        {
            // Needs n of at least 2, since the sweep is divided by n - 1. The range is the one
            // renderKnobFilmStrip turns through, so ticks and pointer agree: with n = 11 the step
            // is 27 degrees and tick 5 points straight up.
            const auto a = (-135.0f + 270.0f * (float) i / (float) (n - 1)) * pi / 180.0f;
            // The first, middle and last ticks are longer and thicker. The middle one is straight
            // up only for an odd n; with n = 6, index 3 would stand at 27 degrees.
            const bool major = i == 0 || i == n - 1 || i == n / 2;
            const auto outer = major ? r1 : lerp (r0, r1, 0.65f);
            juce::Path t;
            t.startNewSubPath (cx + std::sin (a) * r0, cy - std::cos (a) * r0);
            t.lineTo (cx + std::sin (a) * outer, cy - std::cos (a) * outer);
            juce::Path stroked;
            juce::PathStrokeType (major ? thickness * 1.4f : thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded).createStrokedPath (stroked, t);
            // All ticks are gathered into one path and printed once, so the opacity is applied a
            // single time even where strokes touch.
            ticks.addPath (stroked);
        }
        print (ticks, rgb (0.80f, 0.80f, 0.76f), 0.85f);
    }

    // Small through holes on a ring around a knob hole, one per scale step.
    void tickHoles (float cx, float cy, float ringR, int n, float holeR)
    {
        // Uses the same angles as printScale, so with an equal n each hole lies on the line of its
        // tick. Here too n must be at least 2.
        for (int i = 0; i < n; ++i)
        {
            const auto a = (-135.0f + 270.0f * (float) i / (float) (n - 1)) * pi / 180.0f;
            circleHole (cx + std::sin (a) * ringR, cy - std::cos (a) * ringR, holeR);
        }
    }

    // Even-odd filling makes the metal: a point inside the outline alone is covered once and
    // solid, a point also inside a hole is covered twice and empty. Holes must therefore not
    // overlap, because a third layer would turn solid again.
    Field solid() const
    {
        juce::Path p = outline;
        p.addPath (holes);
        return maskFromPath (p, w, h, true);
    }

    // Changes nothing in the builder. The steps depend on each other: the bevel comes from the
    // mask, relief and countersinks are added to it, and only the finished height field is shaded.
    Canvas render (const Finish& finish, float bevelWidth = 4.0f, float bevelDepth = 3.0f) const
    {
        const auto s = solid();
        auto height = bevelHeight (s, bevelWidth, bevelDepth);
        for (size_t i = 0; i < height.d.size(); ++i)
            height.d[i] += relief.d[i];
        for (const auto& cs : countersinks)
            for (int y = std::max (0, (int) (cs.y - cs.sink - 2)); y < std::min (h, (int) (cs.y + cs.sink + 2)); ++y)
                for (int x = std::max (0, (int) (cs.x - cs.sink - 2)); x < std::min (w, (int) (cs.x + cs.sink + 2)); ++x)
                {
                    const auto d = std::hypot ((float) x + 0.5f - cs.x, (float) y + 0.5f - cs.y);
                    // A cone that deepens by 0.9 per pixel towards the centre. For a sink radius
                    // of 8.5 and a hole radius of 4.5 it is 3.6 deep at the hole's edge.
                    if (d < cs.sink)
                        height (x, y) -= (cs.sink - d) * 0.9f;
                }
        auto plate = shadeSurface (s, height, finish, &ink);
        // Works on shaded colours, so it has to follow shadeSurface.
        for (const auto& box : rectHoles)
            calmCornerGlints (plate, box, bevelWidth);
        return plate;
    }

    // Round a rectangular hole's tight corner the bevel turns through the one direction
    // that faces the key light squarely, and those few pixels shine as a bright speck
    // (in the lower right corner, whose walls face the light). A machined corner shows no
    // more light than its two straight sides: each corner's rim is held to the brightest
    // of the rims along the middles of the two sides it joins.
    static void calmCornerGlints (Canvas& c, juce::Rectangle<float> box, float bevelWidth)
    {
        // How far the search goes beyond the hole's edge: the bevel plus two pixels, so 6 for a
        // bevel of 4.
        const auto reach = (int) std::ceil (bevelWidth) + 2;
        const auto hole = box.getSmallestIntegerContainer();
        // The right and bottom values are the last pixels inside the box, and the loops below
        // include both ends.
        const int l = hole.getX(), t = hole.getY(), r = hole.getRight() - 1, b = hole.getBottom() - 1;

        const auto light = [&c] (int x, int y)
        {
            // Pixels off the canvas count as black, so the bands around a hole near the plate's
            // edge need no clamping.
            if (x < 0 || y < 0 || x >= c.w || y >= c.h)
                return 0.0f;
            const auto* p = c.at (x, y);
            return 0.30f * p[0] + 0.59f * p[1] + 0.11f * p[2];
        };

        const auto brightest = [&] (int x0, int x1, int y0, int y1)
        {
            auto m = 0.0f;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    m = std::max (m, light (x, y));
            return m;
        };

        // Only the middle half of each side is measured, which keeps the corners' own bright
        // pixels out of the limits. A side from 100 to 200 is sampled from 125 to 175.
        const int mx0 = l + (r - l) / 4, mx1 = r - (r - l) / 4;
        const int my0 = t + (b - t) / 4, my1 = b - (b - t) / 4;
        const auto top = brightest (mx0, mx1, t - reach, t + 1);
        const auto bottom = brightest (mx0, mx1, b - 1, b + reach);
        const auto left = brightest (l - reach, l + 1, my0, my1);
        const auto right = brightest (r - 1, r + reach, my0, my1);

        struct Corner { int x0, y0, x1, y1; float limit; };
        // Each corner box runs this far along the two sides, past the curve, and by reach to the
        // outside. The limits are all worked out before any pixel is dimmed, so the order of the
        // corners does not affect them.
        const auto span = reach + 4;
        const Corner corners[] {
            { l - reach, t - reach, l + span, t + span, std::max (top, left) },
            { r - span, t - reach, r + reach, t + span, std::max (top, right) },
            { l - reach, b - span, l + span, b + reach, std::max (bottom, left) },
            { r - span, b - span, r + reach, b + reach, std::max (bottom, right) },
        };

        for (const auto& k : corners)
            for (int y = std::max (0, k.y0); y <= std::min (c.h - 1, k.y1); ++y)
                for (int x = std::max (0, k.x0); x <= std::min (c.w - 1, k.x1); ++x)
                {
                    const auto v = light (x, y);
                    if (v > k.limit && v > 0.0f)
                    {
                        auto* p = c.at (x, y);
                        // Scales all three channels alike, which keeps the hue, and only ever
                        // darkens: with a limit of 0.3, a pixel of 0.5 is multiplied by 0.6.
                        const auto scale = k.limit / v;
                        p[0] *= scale;
                        p[1] *= scale;
                        p[2] *= scale;
                    }
                }
    }
};

// Sets nothing but the seed; the header functions then replace the base colour and the brushing.
Finish plateFinish (uint32_t seed)
{
    Finish f;
    f.seed = seed;
    return f;
}

void cornerScrewHoles (PlateBuilder& p, float inset, float hole, float sink)
{
    const auto w = (float) p.w, h = (float) p.h;
    p.screwHole (inset, inset, hole, sink);
    p.screwHole (w - inset, inset, hole, sink);
    p.screwHole (inset, h - inset, hole, sink);
    p.screwHole (w - inset, h - inset, hole, sink);
}

// The power switch's painted hole and the LED's hole in the opaque header: dark recesses
// whose inner walls catch the light on the lower right.
void paintRecess (Canvas& c, float cx, float cy, float r)
{
    const int x0 = std::max (0, (int) (cx - r - 2)), x1 = std::min (c.w, (int) (cx + r + 2));
    const int y0 = std::max (0, (int) (cy - r - 2)), y1 = std::min (c.h, (int) (cy + r + 2));
    paintSupersampled (c, x0, y0, x1, y1, 4, [&] (float qx, float qy) -> std::optional<RGB> {
        const auto px = qx - cx;
        const auto py = qy - cy;
        const auto d = std::hypot (px, py) / r;
        if (d > 1.0f)
            return std::nullopt;
        // Wall lit on the far (lower right) side, a shadow cast in from the upper left.
        const auto side = (px * 0.6f + py * 0.8f) / r;
        // The wall takes up the outer 22 percent of the radius; further in lies the dark floor.
        const auto wall = smoothstep (0.78f, 1.0f, d);
        auto v = 0.018f + 0.02f * (1.0f - d);
        // Only the side turned to the lower right gains light. At the rim in that direction the
        // value is 0.018 + 0.10 = 0.118, against 0.038 in the centre.
        v += wall * (side > 0 ? 0.10f * side : 0.0f);
        v *= 1.0f - 0.5f * smoothstep (0.2f, -0.9f, side) * smoothstep (0.4f, 1.0f, d);
        return grey (v);
    });
}

// Shared by both header versions, so painted and cut holes follow the same proportions. Only
// switchX scales with the width; heights and radii scale with h, and the LED shares the switch's
// x.
struct HeaderGeometry
{
    float w, h;
    float switchX() const { return w * skin::header::switchCentreX; }
    float switchY() const { return h * skin::header::switchCentreY; }
    float ledY() const { return h * (skin::header::switchCentreY + skin::header::ledBelowSwitch); }
    float switchHoleR() const { return h * skin::header::switchHoleRadius; }
    float ledHoleR() const { return h * skin::header::ledHoleRadius; }
};

// Only adds relief and print to the builder, so it must be called before render.
void headerDetails (PlateBuilder& p, const HeaderGeometry& g, bool lettering)
{
    const auto w = (float) p.w, h = (float) p.h;
    // Fine engraved lines along the long edges.
    juce::Path top, bottom;
    // The line starts at 0.2 h to stay clear of the corner screws. On the blank header, with h =
    // 145, that is x = 29, while the countersink ends at 26.5.
    top.startNewSubPath (h * 0.2f, h * 0.075f);
    top.lineTo (w - h * 0.2f, h * 0.075f);
    bottom.startNewSubPath (h * 0.2f, h * 0.925f);
    bottom.lineTo (w - h * 0.2f, h * 0.925f);
    p.groove (top, 1.4f, 1.2f);
    p.groove (bottom, 1.4f, 1.2f);

    // A collar around the power switch.
    juce::Path collar;
    // The whole disc is raised, but the switch hole, painted or cut, takes its middle, so a ring
    // of 0.28 hole radii is left to see.
    const auto cr = g.switchHoleR() * 1.28f;
    collar.addEllipse (g.switchX() - cr, g.switchY() - cr, cr * 2, cr * 2);
    p.raise (collar, 4.0f, 2.0f);

    if (lettering)
    {
        p.printText ("ON", { g.switchX() - 20, h * 0.08f, 40, h * 0.085f }, 8.0f);
        // Starts 10 pixels right of the collar; the offset of half the box height centres the word
        // on the switch.
        p.printText ("POWER", { g.switchX() + cr + 10, g.switchY() - h * 0.045f, 80, h * 0.09f }, 10.0f);
    }
}
} // namespace

// No holes are cut here. Switch and LED openings are painted as recesses, since this image ends up
// opaque.
Canvas renderHeaderPlate()
{
    const int w = skin::header::plate.width, h = skin::header::plate.height;
    const HeaderGeometry g { (float) w, (float) h };
    PlateBuilder p (w, h, 7.0f);
    headerDetails (p, g, true);

    auto f = plateFinish (1337);
    f.base = rgb (0.125f, 0.132f, 0.146f);
    f.brushed = 0.06f;
    auto c = p.render (f, 4.0f, 3.0f);

    // The painted holes of the switch and its LED.
    paintRecess (c, g.switchX(), g.switchY(), g.switchHoleR());
    paintRecess (c, g.switchX(), g.ledY(), g.ledHoleR());

    // The name badge in the centre, painted at three times the size and reduced.
    {
        const int k = 3;
        const int bw = 600, bh = 118;
        // The inner dimensions are multiplied by k as well, so the badge keeps its proportions
        // when it is reduced to 600 by 118.
        auto badge = renderNamePlate (bw * k, bh * k, 540.0f * k, 86.0f * k).resampled (bw, bh);
        c.overCanvas (badge, (w - bw) / 2, (h - bh) / 2);
    }

    const auto inset = 17.0f;
    // The screws sit on the surface without holes beneath them. Each has its own slot angle and
    // seed, so the four heads differ.
    paintScrew (c, inset, inset, 8.0f, 0.4f, 31);
    paintScrew (c, (float) w - inset, inset, 8.0f, 1.3f, 32);
    paintScrew (c, inset, (float) h - inset, 8.0f, 2.0f, 33);
    paintScrew (c, (float) w - inset, (float) h - inset, 8.0f, 2.8f, 34);

    // Opaque: whatever lies outside the rounded corners becomes the dark ground.
    c.flatten (rgb (0.09f, 0.095f, 0.105f));
    return c;
}

// The counterpart with real openings: switch, LED and screws get through holes, and there is no
// lettering, badge or flattening. The size is fixed here, while the hole positions still follow
// the shared proportions.
Canvas renderHeaderPlateBlank()
{
    const int w = 1581, h = 145;
    const HeaderGeometry g { (float) w, (float) h };
    PlateBuilder p (w, h, 7.0f);
    headerDetails (p, g, false);
    p.circleHole (g.switchX(), g.switchY(), g.switchHoleR());
    p.circleHole (g.switchX(), g.ledY(), g.ledHoleR());
    cornerScrewHoles (p, 18.0f, 4.5f, 8.5f);
    auto f = plateFinish (1338);
    f.base = rgb (0.125f, 0.132f, 0.146f);
    f.brushed = 0.06f;
    return p.render (f, 4.0f, 3.0f);
}

Canvas renderKnobsPlate()
{
    const int w = skin::knobs::plate.width, h = skin::knobs::plate.height;
    PlateBuilder p (w, h, 9.0f);

    // The ring value scales the decoration around a hole: distance and size of the tick holes,
    // length and thickness of the ticks, and the recess.
    struct KnobHole { skin::Box hole; int ticks; float ring; };
    const KnobHole knobs[] = {
        { skin::knobs::input, 11, 1.0f },
        { skin::knobs::output, 11, 1.0f },
        { skin::knobs::attack, 7, 0.62f },
        { skin::knobs::release, 7, 0.62f },
        { skin::knobs::scHpf, 5, 0.45f },
    };
    for (const auto& k : knobs)
    {
        const auto box = p.frac (k.hole);
        p.circleHole (box);
        // The radius comes from the width alone, so the rings fit only if the box is square in
        // pixels.
        const auto cx = box.getCentreX(), cy = box.getCentreY(), r = box.getWidth() * 0.5f;
        // Tick holes lie inside the printed scale. For a ring of 1.0 they are centred at r + 11
        // with a radius of 2.6, and the ticks run from r + 18 to r + 29.
        p.tickHoles (cx, cy, r + 9.0f * k.ring + 2.0f, k.ticks, 1.6f + 1.0f * k.ring);
        p.printScale (cx, cy, r + 15.0f * k.ring + 3.0f, r + 25.0f * k.ring + 4.0f, k.ticks, 1.2f + 0.6f * k.ring);
        // A shallow turned recess in which the knob sits.
        juce::Path ring;
        ring.addEllipse (box.expanded (4.0f + 3.0f * k.ring));
        p.groove (ring, 1.6f, 1.0f);
    }

    // The ratio selector's six windows.
    const auto column = p.frac (skin::knobs::ratioColumn);
    // Each entry holds a window's top and bottom as fractions of the column's height. In a column
    // 300 pixels high, 0.1 to 0.2 gives a window 30 pixels down and 30 high.
    for (const auto& s : skin::knobs::ratioWindows)
        p.rectHole ({ column.getX(), column.getY() + column.getHeight() * s[0], column.getWidth(), column.getHeight() * (s[1] - s[0]) }, 4.0f);
    {
        juce::Path frame;
        frame.addRoundedRectangle (column.expanded (7.0f), 8.0f);
        p.groove (frame, 1.6f, 1.1f);
        p.printText ("RATIO", { column.getX(), column.getY() - 32.0f, column.getWidth(), 13.0f }, 12.0f);
    }

    // The filter readout's slot and a groove framing the value readout.
    p.rectHole (p.frac (skin::knobs::hpfSlot), 5.0f);
    {
        juce::Path lcd;
        // Only the frame is engraved; the plate stays solid behind the value readout, unlike at
        // the slot above.
        lcd.addRoundedRectangle (p.frac (skin::knobs::valueDisplay).expanded (6.0f), 7.0f);
        p.groove (lcd, 1.6f, 1.1f);
        juce::Path divider;
        divider.startNewSubPath ((float) w * 0.708f, (float) h * 0.07f);
        divider.lineTo ((float) w * 0.708f, (float) h * 0.93f);
        p.groove (divider, 1.8f, 1.2f);
    }

    cornerScrewHoles (p, 16.0f, 4.2f, 8.0f);
    return p.render (plateFinish (1337));
}

Canvas renderMeterPlate()
{
    const int w = skin::meter::plate.width, h = skin::meter::plate.height;
    PlateBuilder p (w, h, 9.0f);
    const auto window = p.frac (skin::meter::window);
    p.rectHole (window, 12.0f);
    {
        // A raised bezel round the meter window.
        juce::Path lip;
        lip.addRoundedRectangle (window.expanded (14.0f), 20.0f);
        // The inner outline lies half a pixel outside the window and the outer one 14 pixels, so
        // the even-odd fill raises a ring 13.5 pixels wide.
        lip.addRoundedRectangle (window.expanded (0.5f), 12.0f);
        p.raise (lip, 6.0f, 3.5f, true);
    }
    // Each entry is a left edge; width, top and bottom are common to all the foot holes.
    for (const auto x : skin::meter::footHolesX)
        p.circleHole (p.frac (x, skin::meter::footHoleY0, x + skin::meter::footHoleWidth, skin::meter::footHoleY1));
    cornerScrewHoles (p, 16.0f, 4.2f, 8.0f);
    return p.render (plateFinish (1339));
}

Canvas renderThdPlate()
{
    const int w = skin::thd::plate.width, h = skin::thd::plate.height;
    PlateBuilder p (w, h, 9.0f);

    const auto scope = p.frac (skin::thd::scopeHole);
    p.circleHole (scope);
    {
        juce::Path bezel;
        // Two nested ellipses again, here raising a ring 11.5 pixels wide that begins just outside
        // the scope's hole.
        bezel.addEllipse (scope.expanded (12.0f));
        bezel.addEllipse (scope.expanded (0.5f));
        p.raise (bezel, 6.0f, 3.5f, true);
    }

    const auto ladder = p.frac (skin::thd::ladder);
    p.rectHole (ladder, 10.0f);
    {
        juce::Path frame;
        frame.addRoundedRectangle (ladder.expanded (7.0f), 14.0f);
        p.groove (frame, 1.6f, 1.1f);
    }

    const auto drive = p.frac (skin::thd::drive);
    p.circleHole (drive);
    {
        const auto cx = drive.getCentreX(), cy = drive.getCentreY(), r = drive.getWidth() * 0.5f;
        // Nine holes stand 33.75 degrees apart with the fifth straight up. This knob gets no
        // printed scale.
        p.tickHoles (cx, cy, r + 8.0f, 9, 2.2f);
        juce::Path ring;
        ring.addEllipse (drive.expanded (5.0f));
        p.groove (ring, 1.6f, 1.0f);
    }

    // Both keys are rectangular holes, so their corners are evened out after shading like those of
    // the ladder.
    p.rectHole (p.frac (skin::thd::clipKey), 2.0f);
    p.rectHole (p.frac (skin::thd::limitKey), 2.0f);
    cornerScrewHoles (p, 16.0f, 4.2f, 8.0f);
    return p.render (plateFinish (1340));
}
} // namespace art
