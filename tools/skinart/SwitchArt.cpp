#include "Art.h"

#include <algorithm>

namespace art
{
namespace
{
constexpr float cx = 150.0f, cy = 150.0f;
constexpr float bezelOuter = 60.0f, bezelInner = 45.0f, nutRadius = 33.0f, bushingRadius = 21.0f;
constexpr float leverLength = 80.0f, leverBase = 10.0f, leverTop = 6.5f, ballRadius = 14.0f;

Material chrome (float roughness = 0.12f)
{
    Material m;
    m.albedo = grey (0.06f);
    m.diffuse = 0.6f;
    m.metal = true;
    m.specular = rgb (0.92f, 0.93f, 0.95f);
    m.envStrength = 1.0f;
    m.roughness = roughness;
    m.shininess = 90;
    m.specStrength = 0.9f;
    m.chromeWorld = true;
    return m;
}

// Regular hexagon test (flat sides left and right), circumradius r.
bool insideHex (float x, float y, float r)
{
    const auto ax = std::abs (x), ay = std::abs (y);
    const auto apothem = r * 0.8660254f;
    return ax <= apothem && ay <= r - ax * 0.57735f;
}

float hexEdgeDistance (float x, float y, float r)
{
    const auto ax = std::abs (x), ay = std::abs (y);
    const auto apothem = r * 0.8660254f;
    const auto d1 = apothem - ax;
    const auto d2 = (r - ax * 0.57735f - ay) * 0.8660254f;
    return std::min (d1, d2);
}

struct Hit
{
    RGB colour;
    bool hit = false;
};

// The body of the switch under the lever: bezel, recess, nut, bushing.
Hit shadeBase (float x, float y)
{
    const auto dx = x - cx, dy = y - cy;
    const auto r = std::hypot (dx, dy);
    if (r > bezelOuter)
        return {};

    const auto radial = V3 { dx / std::max (r, 0.001f), dy / std::max (r, 0.001f), 0 };
    if (r > bezelInner)
    {
        // Domed chrome ring.
        const auto mid = (bezelOuter + bezelInner) * 0.5f, half = (bezelOuter - bezelInner) * 0.5f;
        const auto t = std::clamp ((r - mid) / half, -0.98f, 0.98f);
        const auto slope = t / std::sqrt (1.0f - t * t) * 0.8f;
        const auto n = V3 { radial.x * slope, radial.y * slope, 1.0f }.normalised();
        auto c = shade (chrome (0.10f), n);
        // Fine concentric polish marks.
        c = c * (0.96f + 0.08f * valueNoise1 (r * 2.0f, 41));
        return { c, true };
    }

    // The lever's nut: hexagonal, nickel plated, with chamfered edges.
    if (insideHex (dx, dy, nutRadius))
    {
        const auto e = hexEdgeDistance (dx, dy, nutRadius);
        V3 n { 0, 0, 1 };
        if (e < 3.5f)
        {
            // Chamfer: tilt the normal outwards, perpendicular to the nearest side.
            const auto ax = std::abs (dx), ay = std::abs (dy);
            const auto apothem = nutRadius * 0.8660254f;
            const bool sideEdge = (apothem - ax) < (nutRadius - ax * 0.57735f - ay) * 0.8660254f;
            V3 out = sideEdge ? V3 { dx < 0 ? -1.0f : 1.0f, 0, 0 } : V3 { (dx < 0 ? -1.0f : 1.0f) * 0.5f, (dy < 0 ? -1.0f : 1.0f) * 0.8660254f, 0 };
            const auto k = 0.9f * (1.0f - e / 3.5f);
            n = V3 { out.x * k, out.y * k, 1.0f }.normalised();
        }
        if (r < bushingRadius)
        {
            if (r < 12.5f)
                return { grey (0.015f), true }; // the lever's slot
            // Threaded bushing top: narrow rings.
            const auto thread = std::sin (r * 2.2f);
            const auto tilt = 0.35f * thread;
            n = V3 { radial.x * tilt, radial.y * tilt, 1.0f }.normalised();
            auto c = shade (chrome (0.2f), n);
            c = c * (0.6f + 0.4f * smoothstep (12.5f, 15.0f, r));
            return { c, true };
        }
        auto m = chrome (0.28f);
        m.specular = rgb (0.78f, 0.78f, 0.76f);
        auto c = shade (m, n);
        c = c * (0.85f + 0.15f * smoothstep (bushingRadius, bushingRadius + 3.0f, r));
        return { c, true };
    }

    // Dark recess behind the bezel, falling into shadow towards the upper left.
    const auto shadowSide = clamp01 (0.5f - (dx * 0.6f + dy * 0.8f) / (2.0f * bezelInner));
    return { grey (0.025f + 0.03f * (1.0f - shadowSide)), true };
}

// The lever: a tapered chrome bat handle with a ball end, tilted towards the camera.
// up = +1 for the on position (tip towards the top), -1 for off.
Hit shadeLever (float x, float y, float up)
{
    const auto dx = x - cx, dy = (y - cy) * -up; // along = dy (towards the tip)
    const auto along = dy;
    const auto tipY = leverLength;
    const auto elevation = 0.30f; // radians: the tip leans out of the panel

    // Ball end.
    const auto bx = dx, by = along - tipY;
    const auto br = std::hypot (bx, by);
    if (br < ballRadius)
    {
        const auto nz = std::sqrt (std::max (0.0f, 1.0f - (br / ballRadius) * (br / ballRadius)));
        const auto n = V3 { bx / ballRadius, -up * by / ballRadius, nz }.normalised();
        return { shade (chrome (0.08f), n), true };
    }

    if (along < -6.0f || along > tipY)
        return {};
    const auto t = std::clamp (along / tipY, 0.0f, 1.0f);
    const auto half = lerp (leverBase, leverTop, t);
    if (std::abs (dx) > half)
        return {};

    // Cylinder across the lever; the axis tilts out of the panel, so the front of the
    // cylinder faces a little away from the tip.
    const auto s = dx / half;
    const auto nz = std::sqrt (std::max (0.0f, 1.0f - s * s));
    const auto axisTilt = std::sin (elevation);
    auto n = V3 { s, up * axisTilt * nz, nz * std::cos (elevation) }.normalised();
    auto c = shade (chrome (0.06f), n);
    // Darker where the lever enters its bushing.
    c = c * (0.55f + 0.45f * smoothstep (-6.0f, 14.0f, along));
    return { c, true };
}

Canvas renderSwitchFrame (bool on)
{
    const int side = 300;
    const float up = on ? 1.0f : -1.0f;
    Canvas out (side, side);

    // Shadows: of the bezel on the plate, and of the lever (which stands out of the panel,
    // so its shadow falls further as it rises).
    juce::Path bezel;
    bezel.addEllipse (cx - bezelOuter, cy - bezelOuter, bezelOuter * 2, bezelOuter * 2);
    const auto bezelMask = maskFromPath (bezel, side, side);
    const auto bezelShadow = blurred (shifted (bezelMask, 4.0f, 6.0f), 6.0f);

    juce::Path lever;
    const auto tip = juce::Point<float> (cx, cy - up * leverLength);
    lever.addEllipse (tip.x - ballRadius, tip.y - ballRadius, ballRadius * 2, ballRadius * 2);
    lever.startNewSubPath (cx - leverBase, cy);
    lever.lineTo (cx + leverBase, cy);
    lever.lineTo (tip.x + leverTop, tip.y);
    lever.lineTo (tip.x - leverTop, tip.y);
    lever.closeSubPath();
    const auto leverMask = maskFromPath (lever, side, side);
    // The shadow of each part of the lever moves with its height above the panel.
    Field leverShadow (side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            float best = 0;
            for (int k = 0; k <= 6; ++k)
            {
                const auto rise = (float) k / 6.0f;
                const auto ox = 5.0f + 12.0f * rise, oy = 7.0f + 16.0f * rise;
                const auto sx = (float) x - ox, sy = (float) y - oy;
                // Only the part of the lever at this height casts this offset.
                const auto along = (cy - sy) * up / leverLength;
                if (std::abs (along - rise) > 0.1f)
                    continue;
                best = std::max (best, leverMask.sample (sx + 0.5f, sy + 0.5f));
            }
            leverShadow (x, y) = best;
        }
    const auto softLeverShadow = blurred (leverShadow, 4.0f);

    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const auto a = 1.0f - (1.0f - 0.6f * bezelShadow (x, y)) * (1.0f - 0.5f * softLeverShadow (x, y));
            out.set (x, y, grey (0), a);
        }

    paintSupersampled (out, 70, 40, 230, 260, 4, [&] (float sx, float sy) -> std::optional<RGB> {
        auto hit = shadeLever (sx, sy, up);
        if (! hit.hit)
        {
            hit = shadeBase (sx, sy);
            if (hit.hit)
            {
                // The lever's shadow on the switch body.
                const auto sh = softLeverShadow.sample (sx, sy);
                hit.colour = hit.colour * (1.0f - 0.6f * sh);
            }
        }
        if (! hit.hit)
            return std::nullopt;
        return hit.colour;
    });
    return out;
}
} // namespace

Canvas renderPowerFilmStrip()
{
    Canvas strip (300, 600);
    strip.overCanvas (renderSwitchFrame (false), 0, 0);
    strip.overCanvas (renderSwitchFrame (true), 0, 300);
    return strip;
}
} // namespace art
