#include "Art.h"

#include <algorithm>

namespace art
{
namespace
{
constexpr int teeth = 40;

enum class KnobZone { outside, cap, pointer, groove, body };

struct KnobPoint
{
    float height = 0; // in knob radii
    KnobZone zone = KnobZone::outside;
};

// Outer silhouette in knob radii: rounded teeth that stand out of the rim.
float rimRadius (float t)
{
    const auto tooth = 0.5f + 0.5f * std::cos ((float) teeth * t);
    return 1.0f - 0.03f * (1.0f - tooth);
}

// u: distance from the centre in knob radii; t: angle in the knob's own frame.
// lx, ly: the point in the knob's own frame (knob radii, y down, pointer up).
KnobPoint knobSurface (float u, float t, float lx, float ly)
{
    const auto rim = rimRadius (t);
    if (u > rim)
        return {};

    // Flat spun cap with a slight crown and a chamfered edge falling into the groove.
    auto h = 0.37f + 0.012f * (1.0f - (u / 0.58f) * (u / 0.58f));
    h = lerp (h, 0.30f, smoothstep (0.552f, 0.588f, u));

    // Body top: a gentle dome outside the groove.
    const auto bodyTop = 0.338f - 0.06f * std::pow (std::max (0.0f, (u - 0.63f) / 0.19f), 2.5f);
    h = lerp (h, bodyTop, smoothstep (0.612f, 0.638f, u));

    // Toothed skirt falling to the rim, its ridges running out radially.
    const auto skirtT = std::max (0.0f, (u - 0.80f) / std::max (0.01f, rim - 0.80f));
    const auto tooth = 0.5f + 0.5f * std::cos ((float) teeth * t);
    const auto skirt = 0.30f - 0.22f * std::pow (skirtT, 1.1f) + 0.028f * (tooth - 0.5f) * smoothstep (0.79f, 0.88f, u);
    h = lerp (h, skirt, smoothstep (0.775f, 0.825f, u));
    h -= 0.07f * smoothstep (rim - 0.045f, rim, u);

    KnobPoint p;
    p.height = h;
    if (u < 0.575f)
    {
        p.zone = KnobZone::cap;
        // Red pointer line inlaid in the cap, from near the centre to near its edge.
        const auto y0 = -0.52f, y1 = -0.13f, halfWidth = 0.036f;
        const auto cy = std::clamp (ly, y0, y1);
        const auto d = std::hypot (lx, ly - cy);
        if (d < halfWidth)
        {
            p.zone = KnobZone::pointer;
            p.height -= 0.004f;
        }
    }
    else if (u < 0.625f)
        p.zone = KnobZone::groove;
    else
        p.zone = KnobZone::body;
    return p;
}

struct KnobGeometry
{
    float cx, cy, radius, angle;
    float ringAmount, ringScale; // spun rings of the cap: contrast, rings per pixel

    KnobPoint at (float x, float y) const
    {
        const auto dx = (x - cx) / radius, dy = (y - cy) / radius;
        const auto u = std::sqrt (dx * dx + dy * dy);
        const auto screenT = std::atan2 (dx, -dy);
        const auto c = std::cos (-angle), s = std::sin (-angle);
        // Rotate the point back into the knob's own frame.
        const auto lx = dx * c - dy * s;
        const auto ly = dx * s + dy * c;
        return knobSurface (u, screenT - angle, lx, ly);
    }
};

RGB shadeKnobSample (const KnobGeometry& g, float x, float y, KnobZone zone, float u)
{
    const auto e = 0.35f;
    const auto k = g.radius;
    const auto hx0 = g.at (x - e, y).height, hx1 = g.at (x + e, y).height;
    const auto hy0 = g.at (x, y - e).height, hy1 = g.at (x, y + e).height;
    const auto n = V3 { -(hx1 - hx0) * k / (2 * e), -(hy1 - hy0) * k / (2 * e), 1.0f }.normalised();

    const auto dx = x - g.cx, dy = y - g.cy;
    const auto theta = std::atan2 (dx, -dy);

    switch (zone)
    {
        case KnobZone::cap:
        {
            // Spun aluminium: concentric rings (rotation does not change them) and an
            // anisotropic streak through the centre towards the light.
            const auto rr = u * k;
            const auto rings = 0.6f * valueNoise1 (rr * g.ringScale, 11) + 0.4f * valueNoise1 (rr * g.ringScale * 0.3f, 12);
            Material m;
            m.albedo = grey (0.40f + g.ringAmount * (rings - 0.5f));
            m.shininess = 18;
            m.specStrength = 0.10f;
            m.envStrength = 0.35f;
            m.roughness = 0.5f;
            m.metal = true;
            m.specular = grey (0.55f);
            auto c = shade (m, n);
            const auto& s = studio();
            const auto hv = (s.key + V3 { 0, 0, 1 }).normalised();
            const auto tx = std::cos (theta), ty = std::sin (theta);
            const auto a = tx * hv.x + ty * hv.y;
            const auto aniso = std::pow (std::max (0.0f, 1.0f - a * a), 24.0f);
            c = c + grey (0.30f * aniso * (1.0f + 8.0f * g.ringAmount * (rings - 0.5f)));
            return grey (c.luma());
        }
        case KnobZone::pointer:
        {
            Material m;
            m.albedo = rgb (0.80f, 0.07f, 0.05f);
            m.shininess = 60;
            m.specStrength = 0.35f;
            m.envStrength = 0.6f;
            m.roughness = 0.25f;
            m.f0 = 0.06f;
            return shade (m, n);
        }
        case KnobZone::groove:
        {
            Material m;
            m.albedo = grey (0.03f);
            m.specStrength = 0.05f;
            return grey (shade (m, n, { 0, 0, 1 }, 0.35f).luma());
        }
        case KnobZone::body:
        case KnobZone::outside:
        default:
        {
            Material m;
            m.albedo = grey (0.052f);
            m.shininess = 22;
            m.specStrength = 0.30f;
            m.envStrength = 1.8f;
            m.roughness = 0.32f;
            m.f0 = 0.05f;
            const auto occlusion = 0.55f + 0.45f * smoothstep (0.625f, 0.68f, u);
            auto c = shade (m, n, { 0, 0, 1 }, occlusion);
            return grey (c.luma());
        }
    }
}
} // namespace

Canvas renderKnob (int width, int height, float cx, float cy, float radius, float angle, float ringAmount, float ringScale)
{
    Canvas out (width, height);

    // Soft shadow of the knob on the plate below it: the light stands at the upper left,
    // so it falls to the lower right; a tighter contact shadow sits under the rim.
    {
        juce::Path disc;
        disc.addEllipse (cx - radius, cy - radius, radius * 2, radius * 2);
        const auto base = maskFromPath (disc, width, height);
        const auto wide = blurred (shifted (base, radius * 0.06f, radius * 0.095f), radius * 0.085f);
        const auto tight = blurred (shifted (base, radius * 0.015f, radius * 0.03f), radius * 0.035f);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto a = 1.0f - (1.0f - 0.55f * wide (x, y)) * (1.0f - 0.6f * tight (x, y));
                // Shadow alpha in steps of 3/255: invisible, and it keeps the strip small.
                out.set (x, y, grey (0.0f), std::floor (a * 85.0f + 0.5f) / 85.0f);
            }
    }

    const KnobGeometry geo { cx, cy, radius, angle, ringAmount, ringScale };
    const int ss = 3;
    const int x0 = std::max (0, (int) std::floor (cx - radius - 2)), x1 = std::min (width, (int) std::ceil (cx + radius + 2));
    const int y0 = std::max (0, (int) std::floor (cy - radius - 2)), y1 = std::min (height, (int) std::ceil (cy + radius + 2));

    paintSupersampled (out, x0, y0, x1, y1, ss, [&] (float sx, float sy) -> std::optional<RGB> {
        const auto p = geo.at (sx, sy);
        if (p.zone == KnobZone::outside)
            return std::nullopt;
        const auto u = std::hypot (sx - cx, sy - cy) / radius;
        return shadeKnobSample (geo, sx, sy, p.zone, u);
    });
    return out;
}

Canvas renderKnobFilmStrip()
{
    constexpr int frames = 128, side = 300;
    Canvas strip (side, side * frames);
    parallelFor (frames, [&] (int i) {
        const auto degrees = -135.0f + 270.0f * (float) i / 127.0f;
        const auto frame = renderKnob (side, side, 150.0f, 150.0f, 92.0f, degrees * pi / 180.0f, 0.0f, 0.6f);
        for (int y = 0; y < side; ++y)
            std::copy_n (frame.at (0, y), side * 4, strip.at (0, y + i * side));
    });
    return strip;
}

Canvas renderKnobCutout()
{
    return renderKnob (736, 613, 368.0f, 296.0f, 250.0f, -0.6f, 0.06f, 1.4f);
}
} // namespace art
