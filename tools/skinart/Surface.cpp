/*
 * Turns coverage masks into lit, premultiplied pixel layers. Distance from the outline becomes a
 * height field, its slope gives a normal per pixel, and that normal is lit with a material and a
 * view direction, while the mask's coverage is kept as alpha. The shadow functions then change a
 * canvas in place, one through alpha alone, the other through colour alone. Texture depends on
 * pixel position and seed, so rows can be shaded in any order.
 */
#include "Surface.h"

#include <algorithm>

namespace art
{
// Halfway in, t is 0.5 and the height is already 0.87 of `depth`. `width` is a divisor and must be
// above zero.
Field bevelHeight (const Field& solid, float width, float depth)
{
    auto d = insideDistance (solid);
    for (auto& v : d.d)
    {
        const auto t = clamp01 (v / width);
        // A rounded edge: steep at the outline, flat inside.
        v = depth * std::sqrt (std::max (0.0f, 1.0f - (1.0f - t) * (1.0f - t)));
    }
    return blurred (d, 0.6f);
}

static V3 viewAt (int x, int y, int w, int h)
{
    // The camera stands a couple of plate widths away, so the view direction changes a
    // little across large surfaces, as in a photograph.
    const auto dist = 2.5f * (float) std::max (w, h);
    return V3 { ((float) w * 0.5f - (float) x) / dist, ((float) h * 0.5f - (float) y) / dist, 1.0f }.normalised();
}

Canvas shadeSurface (const Field& solid, const Field& height, const Finish& f, const Canvas* ink)
{
    const int w = solid.w, h = solid.h;
    Canvas out (w, h);
    parallelFor (h, [&] (int y) {
        for (int x = 0; x < w; ++x)
        {
            const auto a = solid (x, y);
            if (a <= 0.0f)
                continue;
            const auto fx = (float) x, fy = (float) y;
            // Low x and high y frequencies stretch the noise sideways: one unit of the first layer
            // is about 333 pixels wide but 1.25 high. The weights add up to 1.
            const auto brush = 0.5f * valueNoise (fx * 0.003f, fy * 0.8f, f.seed)
                             + 0.3f * valueNoise (fx * 0.015f, fy * 0.35f, f.seed + 1)
                             + 0.2f * valueNoise (fx * 0.06f, fy * 1.3f, f.seed + 2);
            const auto mottle = fbm (fx * 0.006f, fy * 0.012f, 3, f.seed + 5);
            auto speck = 0.0f;
            // The strength takes its own seed: the first hash, already above 0.965 here, would
            // make every speck bright.
            if (hashUnit (x, y, f.seed + 3) > 0.965f)
                speck = hashUnit (x, y, f.seed + 4) * 2.0f - 1.0f;
            const auto texture = 1.0f + f.brushed * (brush - 0.5f) * 2.0f + f.mottle * (mottle - 0.5f) * 2.0f + f.speckle * speck;
            // With a falloff of 0.26 this runs from 1.13 at the upper left to 0.87 at the lower
            // right.
            const auto fall = 1.0f + f.falloff * (0.5f - (0.55f * fx / (float) w + 0.45f * fy / (float) h));
            // The brushing spreads the key light's reflection into a soft diagonal sheen.
            const auto sheenPos = (fx / (float) w - 0.32f) + 0.35f * (fy / (float) h - 0.5f);
            // The peak lies at 0.495 of the width in the top row and 0.145 at the bottom, and
            // drops to 1/e about 0.21 to either side.
            const auto sheen = f.sheen * std::exp (-sheenPos * sheenPos / 0.045f) * (0.75f + 0.5f * brush);

            auto m = f.material;
            m.albedo = f.base * (texture * fall);
            float inkA = 0;
            if (ink != nullptr)
            {
                inkA = ink->alphaAt (x, y);
                if (inkA > 0)
                {
                    m.albedo = mix (m.albedo, ink->colourAt (x, y), inkA);
                    m.envStrength *= 1.0f - 0.6f * inkA;
                }
            }
            const auto n = normalAt (height, x, y);
            auto c = shade (m, n, viewAt (x, y, w, h));
            // Full ink hides the sheen, and so does a tilt of 60 degrees or more, where n.z is at
            // most 0.5.
            c = c + grey (sheen * (1.0f - inkA) * std::max (0.0f, n.z * 2.0f - 1.0f));
            out.set (x, y, c, a);
        }
    });
    return out;
}

void addShadowBelow (Canvas& c, const Field& mask, float dx, float dy, float sigma, float opacity)
{
    const auto s = blurred (shifted (mask, dx, dy), sigma);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
        {
            auto* p = c.at (x, y);
            const auto sa = opacity * clamp01 (s (x, y));
            // Black adds nothing to premultiplied colour, so only alpha grows: 0.5 over a 0.4
            // shadow becomes 0.7, and full coverage stays 1.
            p[3] += sa * (1.0f - p[3]);
        }
}

void addShadowOver (Canvas& c, const Field& mask, float dx, float dy, float sigma, float opacity)
{
    const auto s = blurred (shifted (mask, dx, dy), sigma);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
        {
            auto* p = c.at (x, y);
            // Alpha is left alone, so an empty pixel stays empty.
            const auto k = 1.0f - opacity * clamp01 (s (x, y));
            p[0] *= k;
            p[1] *= k;
            p[2] *= k;
        }
}

Canvas shadeGold (const Field& mask, const GoldStyle& style)
{
    const int w = mask.w, h = mask.h;
    auto height = insideDistance (mask);
    for (auto& v : height.d)
    {
        const auto t = clamp01 (v / style.bevel);
        // Without a square root the slope at the outline stays finite, 2 * relief / bevel, and
        // eases to zero at `bevel`.
        v = style.relief * (1.0f - (1.0f - t) * (1.0f - t));
    }
    height = blurred (height, 0.7f);

    Material m;
    m.metal = true;
    m.specular = style.tint;
    m.albedo = style.tint * 0.30f;
    m.diffuse = 0.8f;
    m.envStrength = 1.6f;
    m.roughness = 0.18f;
    m.shininess = 50;
    m.specStrength = 0.8f;

    Canvas out (w, h);
    parallelFor (h, [&] (int y) {
        for (int x = 0; x < w; ++x)
        {
            const auto a = mask (x, y);
            if (a <= 0.0f)
                continue;
            auto n = normalAt (height, x, y);
            // Cast texture: soft hammered dimples with a faint fine grain over them.
            const auto fx = (float) x * style.textureScale, fy = (float) y * style.textureScale;
            const auto cx = fx * 0.15f, cy = fy * 0.15f;
            // Centred on zero so the texture does not tilt a whole face; ty uses other seeds and
            // offsets, so the two tilts vary separately.
            const auto tx = 0.75f * (valueNoise (cx, cy, style.seed) - 0.5f) + 0.25f * (valueNoise (fx, fy * 2.0f, style.seed + 2) - 0.5f);
            const auto ty = 0.75f * (valueNoise (cx + 31.0f, cy + 7.0f, style.seed + 1) - 0.5f) + 0.25f * (valueNoise (fx + 9.0f, fy * 2.0f, style.seed + 3) - 0.5f);
            n = V3 { n.x + style.texture * tx, n.y + style.texture * ty, n.z }.normalised();
            // A closer camera than for plates: flat gold faces sweep across the studio's
            // lights, brighter towards the top.
            const auto dist = 0.9f * (float) std::max (w, h);
            const auto view = V3 { ((float) w * 0.5f - (float) x) / dist, ((float) h * 0.45f - (float) y) / dist, 1.0f }.normalised();
            auto c = shade (m, n, view);
            out.set (x, y, c, a);
        }
    });
    return out;
}

void composite (Canvas& dst, const Canvas& src)
{
    dst.overCanvas (src, 0, 0);
}
} // namespace art
