/*
 * Paints two flat front panels as textures, then casts rays from a camera at the origin onto
 * rectangles that carry them, at twice the final size. The ray pass leaves a premultiplied colour
 * raster and a depth raster. The colour is laid over a painted background and blurred at six
 * strengths, and the depth then picks the blend of two strengths for each pixel. Bloom, the
 * reduction to final size and the film look follow in that order, since the blur radii are in
 * doubled pixels and the tone curve must see the bloom.
 */
#include "Art.h"
#include "Surface.h"

#include <algorithm>

// The About card's photograph: the unit on the studio desk, shot close from its left end
// with a short depth of field, its meter glowing, the room dark and out of focus.

namespace art
{
namespace
{
// Texture size of both front panels. Its 5 : 1 shape equals the 4.8 x 0.96 rectangles of the
// scene, so texels stay square there and one footprint formula serves both directions.
constexpr int faceW = 1800, faceH = 360;

// Paints the dial into r, given in canvas pixels. The masks are as large as the canvas so that
// they share its coordinates, and they are read without range checks, so r must lie inside the
// canvas.
void paintMeterFace (Canvas& c, juce::Rectangle<float> r)
{
    // Backlit amber dial behind glass: scale arc, red zone, needle, reflection.
    const auto pivot = juce::Point<float> (r.getCentreX(), r.getBottom() + r.getHeight() * 0.35f);
    // The pivot lies below the window. With r 250 high and its bottom at 290, the pivot is at y =
    // 377.5 and the arc, at 0.9 of the radius, peaks at y = 152.5. The window mask cuts off the
    // needle's lower part.
    const auto radius = r.getHeight() * 1.0f;
    juce::Path window;
    window.addRoundedRectangle (r, 10.0f);
    const auto win = maskFromPath (window, c.w, c.h);

    juce::Path scale, redZone, needle;
    for (int i = 0; i <= 20; ++i)
    {
        // Angles are radians clockwise from straight up, hence sin for x and minus cos for y.
        // Every fifth of the 21 ticks is longer and thicker. The red zone starts at tick 15, where
        // the angle is -0.8 + 1.6 * 15 / 20 = 0.4.
        const auto a = (-0.8f + 1.6f * (float) i / 20.0f);
        const auto r0 = radius * (i % 5 == 0 ? 0.80f : 0.84f), r1 = radius * 0.90f;
        juce::Path t;
        t.startNewSubPath (pivot.x + std::sin (a) * r0, pivot.y - std::cos (a) * r0);
        t.lineTo (pivot.x + std::sin (a) * r1, pivot.y - std::cos (a) * r1);
        juce::Path s;
        juce::PathStrokeType (i % 5 == 0 ? 4.0f : 2.5f).createStrokedPath (s, t);
        (i >= 15 ? redZone : scale).addPath (s);
    }
    juce::Path arc;
    arc.addCentredArc (pivot.x, pivot.y, radius * 0.90f, radius * 0.90f, 0, -0.8f, 0.8f, true);
    juce::Path arcStroke;
    juce::PathStrokeType (3.0f).createStrokedPath (arcStroke, arc);
    scale.addPath (arcStroke);
    {
        // Falls between ticks 12 (0.16) and 13 (0.24), well short of the red zone at 0.4.
        const auto a = 0.18f;
        juce::Path n;
        n.startNewSubPath (pivot.x, pivot.y);
        n.lineTo (pivot.x + std::sin (a) * radius * 0.95f, pivot.y - std::cos (a) * radius * 0.95f);
        juce::PathStrokeType (3.5f).createStrokedPath (needle, n);
    }
    const auto scaleM = maskFromPath (scale, c.w, c.h), redM = maskFromPath (redZone, c.w, c.h), needleM = maskFromPath (needle, c.w, c.h);

    for (int y = (int) r.getY(); y < (int) r.getBottom() + 1; ++y)
        for (int x = (int) r.getX(); x < (int) r.getRight() + 1; ++x)
        {
            const auto m = win (x, y);
            if (m <= 0)
                continue;
            const auto dx = ((float) x - r.getCentreX()) / r.getWidth(), dy = ((float) y - r.getY()) / r.getHeight();
            // Peaks at 1 on the centre line, 55% of the way down, where red reaches 0.45 + 0.75 =
            // 1.2. In a corner it drops to about 0.45.
            const auto glow = 1.0f - 0.9f * (dx * dx * 1.6f + (dy - 0.55f) * (dy - 0.55f) * 0.7f);
            auto col = rgb (1.0f, 0.70f, 0.30f) * (0.45f + 0.75f * clamp01 (glow));
            // The order decides what hides what: the needle comes last and covers the marks. The
            // scale is mixed at 0.9, so a little of the backlight shows through it.
            col = mix (col, rgb (0.08f, 0.04f, 0.02f), scaleM (x, y) * 0.9f);
            col = mix (col, rgb (0.75f, 0.08f, 0.04f), redM (x, y));
            col = mix (col, rgb (0.05f, 0.03f, 0.02f), needleM (x, y));
            // Shadowed bezel edge and a diagonal reflection on the glass.
            const auto edge = smoothstep (0.0f, 0.12f, std::min ({ dx + 0.5f, 0.5f - dx, dy, 1.0f - dy }));
            // The distance to the nearest side is a fraction of the window's width or height:
            // brightness is 0.35 at the border and full from 12% inwards. The reflection is added
            // afterwards, so the bezel does not darken it.
            col = col * (0.35f + 0.65f * edge);
            const auto streak = std::exp (-std::pow ((dx * 1.2f + dy * 0.8f - 0.25f) * 7.0f, 2.0f));
            col = col + grey (0.10f * streak);
            c.over (x, y, col, m);
        }
}

Canvas paintFaceplate()
{
    Canvas c (faceW, faceH);
    juce::Path outline;
    outline.addRoundedRectangle (0, 0, (float) faceW, (float) faceH, 8.0f);
    // Rack ears' slots.
    for (const auto y : { 60.0f, 300.0f })
        outline.addRoundedRectangle (30.0f, y - 16.0f, 26.0f, 32.0f, 12.0f);
    // Even-odd filling turns the slots, which lie inside the plate's outline, into holes. They
    // stay transparent, and the background shows through them in the photograph.
    const auto solid = maskFromPath (outline, faceW, faceH, true);
    Finish f;
    f.base = rgb (0.085f, 0.088f, 0.095f);
    f.brushed = 0.08f;
    f.seed = 61;
    composite (c, shadeSurface (solid, bevelHeight (solid, 4.0f, 3.0f), f));

    // The controls, painted by the same routines as the skin.
    const auto placeKnob = [&] (float x, float y, float radius, float angle) {
        // The frame is wider than the knob to leave room for the shadow that renderKnob paints:
        // radius 92 gives a side of 266, about 41 pixels beyond the rim. Subtracting half the side
        // puts the knob's centre at x, y.
        const int side = (int) (radius * 2.9f);
        auto k = renderKnob (side, side, (float) side * 0.5f, (float) side * 0.5f, radius, angle, 0.03f, 0.5f);
        c.overCanvas (k, (int) (x - (float) side * 0.5f), (int) (y - (float) side * 0.5f));
    };
    placeKnob (360, 185, 92, -0.6f);
    placeKnob (590, 105, 44, 0.9f);
    placeKnob (590, 265, 44, -1.4f);
    placeKnob (820, 185, 92, 0.5f);

    {
        // Takes the lower of the strip's two 300 pixel frames and halves it.
        auto power = renderPowerFilmStrip().cropped (0, 300, 300, 300).resampled (150, 150);
        c.overCanvas (power, 160 - 75, 150 - 75);
        // The LED, lit.
        for (int y = 230; y < 262; ++y)
            for (int x = 144; x < 176; ++x)
            {
                // The disc is solid up to 6 pixels from its centre and gone at 7. The halo has
                // faded to about 0.005 at 16 pixels, so the edge of this small square does not
                // show.
                const auto d = std::hypot ((float) x - 160.0f, (float) y - 246.0f);
                c.over (x, y, rgb (0.35f, 1.0f, 0.45f), clamp01 (7.0f - d));
                c.over (x, y, rgb (0.3f, 0.9f, 0.4f), 0.35f * std::exp (-d * d / 60.0f));
            }
    }

    // Ratio buttons, one lit.
    for (int i = 0; i < 6; ++i)
    {
        const auto r = juce::Rectangle<float> (965.0f, 48.0f + (float) i * 46.0f, 70.0f, 36.0f);
        for (int y = (int) r.getY(); y < (int) r.getBottom(); ++y)
            for (int x = (int) r.getX(); x < (int) r.getRight(); ++x)
            {
                const auto t = ((float) y - r.getY()) / r.getHeight();
                auto col = i == 1 ? rgb (0.55f, 0.36f, 0.08f) : grey (0.10f);
                col = col * (1.1f - 0.6f * t);
                c.over (x, y, col, 1.0f);
            }
    }

    paintMeterFace (c, { 1110.0f, 40.0f, 360.0f, 250.0f });

    {
        const int k = 2;
        // Painted at twice the size and averaged down, which keeps the small lettering smooth.
        // Both sizes have the same proportions, so nothing is stretched.
        auto badge = renderNamePlate (300 * k, 110 * k, 270.0f * k, 70.0f * k).resampled (300, 110);
        c.overCanvas (badge, 1490, 125);
    }
    for (const auto& p : { juce::Point<float> (110, 22), juce::Point<float> (1770, 22), juce::Point<float> (110, 338), juce::Point<float> (1770, 338) })
        paintScrew (c, p.x, p.y, 10.0f, 0.7f, 5);
    return c;
}

// Uses the same texture size as the faceplate, because the ray pass computes its footprint from
// faceW for both.
Canvas paintLowerUnit()
{
    Canvas c (faceW, faceH);
    juce::Path outline;
    outline.addRoundedRectangle (0, 0, (float) faceW, (float) faceH, 8.0f);
    const auto solid = maskFromPath (outline, faceW, faceH);
    Finish f;
    f.base = rgb (0.16f, 0.15f, 0.14f);
    f.brushed = 0.05f;
    f.seed = 62;
    composite (c, shadeSurface (solid, bevelHeight (solid, 4.0f, 3.0f), f));
    for (int i = 0; i < 5; ++i)
    {
        const int side = 180;
        auto k = renderKnob (side, side, 90, 90, 60, -1.0f + 0.5f * (float) i, 0.02f, 0.5f);
        c.overCanvas (k, 260 + i * 230 - 90, 170 - 90);
    }
    for (int i = 0; i < 8; ++i)
        for (int y = 280; y < 300; ++y)
            for (int x = 1450 + i * 36; x < 1470 + i * 36; ++x)
                c.over (x, y, i < 5 ? rgb (0.25f, 0.9f, 0.35f) : (i < 7 ? rgb (1.0f, 0.75f, 0.2f) : rgb (0.95f, 0.2f, 0.15f)), 0.9f);
    return c;
}

// Bilinear sample of a canvas (premultiplied), transparent outside.
void sampleCanvas (const Canvas& c, float x, float y, float out[4])
{
    // Pixel centres lie at integer + 0.5, so x = 0.5 must give pixel 0 its full weight. floor is
    // needed rather than a cast because x can now be negative.
    x -= 0.5f;
    y -= 0.5f;
    const auto fx = std::floor (x), fy = std::floor (y);
    const int ix = (int) fx, iy = (int) fy;
    const auto tx = x - fx, ty = y - fy;
    for (int k = 0; k < 4; ++k)
        out[k] = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
        {
            const int sx = ix + i, sy = iy + j;
            // The weights left are not scaled up again, so colour and alpha fade together across
            // the border and the plate gets a soft edge.
            if (sx < 0 || sy < 0 || sx >= c.w || sy >= c.h)
                continue;
            const auto wgt = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
            const auto* p = c.at (sx, sy);
            for (int k = 0; k < 4; ++k)
                out[k] += p[k] * wgt;
        }
}

// Copies of one texture, each half the size of the one before, so that distant parts can be read
// without shimmer. The base must be wider than 64 pixels: sample reads two neighbouring levels and
// needs both to exist.
struct Pyramid
{
    std::vector<Canvas> levels;
    explicit Pyramid (Canvas base)
    {
        levels.push_back (std::move (base));
        while (levels.back().w > 64)
            levels.push_back (levels.back().downsampled (2));
    }
    // Trilinear-ish: pick the level whose texel matches the footprint.
    void sample (float u, float v, float footprint, float out[4]) const
    {
        // footprint is in texels of the full-size level. A value of 3 gives level 1.585: level 1
        // blended 58.5% towards level 2. The upper limit stays just below the last index, so l0 +
        // 1 is still a valid level.
        const auto level = std::clamp (std::log2 (std::max (1.0f, footprint)), 0.0f, (float) levels.size() - 1.001f);
        const int l0 = (int) level;
        const auto t = level - (float) l0;
        float a[4], b[4];
        // u and v are fractions of the whole texture, so scaling them by each level's own size
        // finds the same spot in both.
        sampleCanvas (levels[(size_t) l0], u * (float) levels[(size_t) l0].w, v * (float) levels[(size_t) l0].h, a);
        sampleCanvas (levels[(size_t) l0 + 1], u * (float) levels[(size_t) l0 + 1].w, v * (float) levels[(size_t) l0 + 1].h, b);
        for (int k = 0; k < 4; ++k)
            out[k] = a[k] + (b[k] - a[k]) * t;
    }
};

// A rectangle in camera space. a and b must be at right angles, because hit finds s and t by
// separate projections.
struct Plane
{
    V3 origin, a, b; // point = origin + s a + t b, s and t in 0..1

    // Ray from the camera at the origin along d; returns false if it misses.
    bool hit (V3 d, float& s, float& t, float& z) const
    {
        // The normal is left at its own length, since that cancels in the division below. A
        // denominator near zero means the ray runs along the plane.
        const auto n = V3 { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
        const auto denom = n.dot (d);
        if (std::abs (denom) < 1e-6f)
            return false;
        // k counts lengths of d. The caller's rays have z = 1, so k is also the depth; zero or
        // less lies behind the camera.
        const auto k = n.dot (origin) / denom;
        if (k <= 0)
            return false;
        const auto p = d * k - origin;
        // Solve p = s a + t b (a and b orthogonal).
        s = p.dot (a) / a.dot (a);
        // s, t and z are written even when the point turns out to be outside the rectangle, so
        // they mean something only when the result is true.
        t = p.dot (b) / b.dot (b);
        z = (d * k).z;
        return s >= 0 && s <= 1 && t >= 0 && t <= 1;
    }
};

Canvas paintBackground (int w, int h)
{
    Canvas c (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto fy = (float) y / (float) h, fx = (float) x / (float) w;
            auto col = mix (rgb (0.035f, 0.04f, 0.055f), rgb (0.09f, 0.06f, 0.04f), fy);
            // A warm lamp somewhere up on the left, far out of focus.
            const auto lamp = std::exp (-((fx - 0.15f) * (fx - 0.15f) * 9.0f + (fy - 0.12f) * (fy - 0.12f) * 14.0f));
            col = col + rgb (0.55f, 0.32f, 0.14f) * (0.35f * lamp);
            c.set (x, y, col, 1.0f);
        }
    // Bokeh: out-of-focus lights of the studio, discs with a faint brighter rim.
    for (int i = 0; i < 22; ++i)
    {
        // The second argument of hashUnit selects the property and the first the light, so the
        // same 22 discs appear on every run.
        const auto bx = hashUnit (i, 1, 301) * (float) w;
        // The power crowds the lights towards the top: a hash of 0.5 lands at about 0.23 of the
        // height, and none goes below 0.62.
        const auto by = std::pow (hashUnit (i, 2, 301), 1.4f) * (float) h * 0.62f;
        const auto br = (0.03f + 0.07f * hashUnit (i, 3, 301)) * (float) w;
        const auto warm = hashUnit (i, 4, 301) > 0.3f;
        const auto colour = warm ? rgb (1.0f, 0.62f, 0.25f) : rgb (0.35f, 0.55f, 1.0f);
        const auto strength = 0.06f + 0.22f * hashUnit (i, 5, 301);
        for (int y = std::max (0, (int) (by - br - 2)); y < std::min (h, (int) (by + br + 2)); ++y)
            for (int x = std::max (0, (int) (bx - br - 2)); x < std::min (w, (int) (bx + br + 2)); ++x)
            {
                const auto d = std::hypot ((float) x - bx, (float) y - by) / br;
                if (d > 1.05f)
                    continue;
                const auto disc = 1.0f - smoothstep (0.92f, 1.02f, d);
                const auto rim = 1.0f + 0.5f * smoothstep (0.6f, 0.96f, d);
                // Light is added instead of painted over, so overlapping discs brighten each
                // other. This works on the raw pixel because the background is opaque, where
                // premultiplied and straight colour are equal.
                auto* p = c.at (x, y);
                const auto add = colour * (strength * disc * rim);
                p[0] += add.r;
                p[1] += add.g;
                p[2] += add.b;
            }
    }
    return c;
}
} // namespace

Canvas renderAboutPhoto()
{
    const int k = 2, w = 213 * k, h = 260 * k;
    // In pixels, and scaled with k, so a change of working size keeps the same field of view.
    const auto focal = 420.0f * (float) k / 2.0f;

    const Pyramid face (paintFaceplate());
    const Pyramid lower (paintLowerUnit());

    // y points down and z away from the camera. The left front corner is 2.6 deep and the right
    // end about 5.8. The corner's y of 0.18 puts the top cover below eye level, which is why it is
    // visible.
    const auto theta = 42.0f * pi / 180.0f;
    const auto width = 4.8f, height = 0.96f, depth = 1.6f;
    const V3 along { std::cos (theta) * width, 0, std::sin (theta) * width };
    const V3 back { -std::sin (theta) * depth, 0, std::cos (theta) * depth };
    const V3 corner { -1.1f, 0.18f, 2.6f };
    const Plane front { corner, along, { 0, height, 0 } };
    const Plane top { corner, along, back };
    const Plane below { corner + V3 { 0, height + 0.025f, 0 }, along, { 0, height, 0 } };

    auto background = paintBackground (w, h);
    Canvas sharp (w, h);
    Field depthField (w, h, 30.0f);

    // Each call writes only its own row and reads the finished textures, so rows can run in any
    // order.
    parallelFor (h, [&] (int y) {
        for (int x = 0; x < w; ++x)
        {
            // 2 x 2 samples per pixel.
            float acc[4] = {};
            float zAcc = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                {
                    const auto px = (float) x + 0.25f + 0.5f * (float) i - (float) w * 0.5f;
                    const auto py = (float) y + 0.25f + 0.5f * (float) j - (float) h * 0.5f;
                    const V3 d { px / focal, py / focal, 1.0f };
                    float s, t, z, col[4] = {};
                    float bestZ = 1e9f;
                    // The first rectangle hit wins, and depths are not compared. A changed scene
                    // where one rectangle covers another would depend on this order.
                    if (front.hit (d, s, t, z))
                    {
                        // Texels covered by one pixel: z / focal is its size in scene units and
                        // faceW / width is 375 texels per unit. At the near corner this gives 2.6
                        // / 420 * 375 * 1.4 = 3.25.
                        const auto footprint = z / focal * (float) faceW / width * 1.4f;
                        face.sample (s, t, footprint, col);
                        bestZ = z;
                    }
                    else if (top.hit (d, s, t, z))
                    {
                        // Top cover: dark brushed steel, catching the lamp along its front edge.
                        const auto v = 0.05f + 0.06f * (1.0f - t) + 0.04f * valueNoise (s * 400.0f, t * 8.0f, 71);
                        col[0] = v * 1.05f;
                        col[1] = v;
                        col[2] = v * 0.95f;
                        col[3] = 1;
                        bestZ = z;
                    }
                    else if (below.hit (d, s, t, z))
                    {
                        const auto footprint = z / focal * (float) faceW / width * 1.4f;
                        lower.sample (s, t, footprint, col);
                        // Only the colour is dimmed. Alpha stays, so the lower unit still hides
                        // the background fully.
                        for (int c = 0; c < 3; ++c)
                            col[c] *= 0.6f;
                        bestZ = z;
                    }
                    for (int c = 0; c < 4; ++c)
                        acc[c] += col[c] * 0.25f;
                    // A ray that hits nothing counts as depth 30. A pixel half covered at depth 3
                    // therefore gets 16.5 and is blurred more than the panel beside it.
                    zAcc += (bestZ < 1e8f ? bestZ : 30.0f) * 0.25f;
                }
            auto* p = sharp.at (x, y);
            for (int c = 0; c < 4; ++c)
                p[c] = acc[c];
            depthField (x, y) = zAcc;
        }
    });

    // Depth of field: focused between the input knob and the meter.
    const auto focus = 3.6f;
    // Must rise from entry to entry, and blurredLayers must keep the same order, because the blend
    // below uses one index for both.
    const float radii[] = { 0.0f, 1.5f, 3.0f, 5.0f, 8.0f, 12.0f };
    std::vector<Canvas> blurredLayers;
    for (const auto r : radii)
    {
        Canvas layer (w, h);
        // Composite the unit over the background, then blur the whole.
        Field ch[4] = { Field (w, h), Field (w, h), Field (w, h), Field (w, h) };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto* s = sharp.at (x, y);
                const auto* b = background.at (x, y);
                for (int c = 0; c < 3; ++c)
                    ch[c] (x, y) = s[c] + b[c] * (1.0f - s[3]);
            }
        for (int c = 0; c < 3; ++c)
        {
            ch[c] = blurred (ch[c], r);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    layer.at (x, y)[c] = ch[c] (x, y);
        }
        blurredLayers.push_back (std::move (layer));
    }

    Canvas photo (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto z = depthField (x, y);
            // Grows with the difference of the inverse depths: 0.3 at the focus, about 3 at the
            // near corner, and 7 * 0.88 + 0.3 = 6.46 for the background, which blends the layers
            // of radius 5 and 8. The cap below 12 holds l at 4 or less, so l + 1 is a valid index.
            const auto blur = std::min (11.9f, 7.0f * std::abs (1.0f / z - 1.0f / focus) * focus + 0.3f);
            int l = 0;
            while (l < 5 && radii[l + 1] < blur)
                ++l;
            const auto t = clamp01 ((blur - radii[l]) / (radii[l + 1] - radii[l]));
            const auto* a = blurredLayers[(size_t) l].at (x, y);
            const auto* b = blurredLayers[(size_t) l + 1].at (x, y);
            auto* o = photo.at (x, y);
            for (int c = 0; c < 3; ++c)
                o[c] = a[c] + (b[c] - a[c]) * t;
            // The blurred layers hold colour only, so alpha is set here.
            o[3] = 1;
        }

    // Bloom round the glowing meter and the LEDs.
    {
        Field bright[3] = { Field (w, h), Field (w, h), Field (w, h) };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    bright[c] (x, y) = std::max (0.0f, photo.at (x, y)[c] - 0.45f);
        // The bright parts are collected and blurred in full before any are added back, so the
        // bloom does not feed on itself. A value of 0.85 contributes 0.40 to the blur.
        for (int c = 0; c < 3; ++c)
            bright[c] = blurred (bright[c], 10.0f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    photo.at (x, y)[c] += bright[c] (x, y) * 0.9f;
    }

    auto out = photo.downsampled (k);

    // Film look: warm highlights, cooler shadows, vignette and fine grain.
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
        {
            auto* p = out.at (x, y);
            const auto dx = ((float) x / (float) out.w - 0.5f), dy = ((float) y / (float) out.h - 0.5f);
            // Full brightness in the middle, falling to 0.55 in the corners, where the scaled
            // distance of 0.85 is past the upper limit.
            const auto vignette = 1.0f - 0.45f * smoothstep (0.15f, 0.75f, std::sqrt (dx * dx + dy * dy) * 1.2f);
            RGB c { p[0], p[1], p[2] };
            const auto l = c.luma();
            c = c + (rgb (0.02f, 0.0f, -0.02f) * l) + rgb (-0.004f, 0.0f, 0.012f) * (1.0f - l);
            // Applied before the curve, so the corners are dimmed as light and not as finished
            // tones. The curve maps 1 to about 0.80 and 2 to about 0.96.
            c = c * vignette;
            // Gentle shoulder so the glow does not clip hard.
            c = { 1.0f - std::exp (-c.r * 1.6f), 1.0f - std::exp (-c.g * 1.6f), 1.0f - std::exp (-c.b * 1.6f) };
            // One value for all three channels, so the grain has no colour. It is at most 0.0125
            // either way and depends only on position and seed, so it repeats on every run.
            const auto grain = (hashUnit (x, y, 907) - 0.5f) * 0.025f;
            p[0] = clamp01 (c.r + grain);
            p[1] = clamp01 (c.g + grain);
            p[2] = clamp01 (c.b + grain);
            p[3] = 1;
        }
    return out;
}
} // namespace art
