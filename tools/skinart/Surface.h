#pragma once

#include "ArtKit.h"

// Machined and plated surfaces built from height fields: plates, bevels, ink, gold.
namespace art
{
// Height of a bevelled edge: 0 at the outline rising to `depth` pixels `width` pixels in.
Field bevelHeight (const Field& solid, float width, float depth);

struct Finish
{
    RGB base = rgb (0.155f, 0.163f, 0.178f);
    float brushed = 0.05f;   // contrast of horizontal brushing streaks
    float speckle = 0.03f;   // contrast of the sparse bead-blast speckle
    float mottle = 0.03f;    // contrast of broad tonal variation
    float falloff = 0.26f;   // light falling off from the upper left to the lower right
    float sheen = 0.035f;    // soft reflection of the key light in the brushing
    uint32_t seed = 1;
    Material material = [] {
        Material m;
        m.shininess = 18;
        m.specStrength = 0.10f;
        m.envStrength = 0.55f;
        m.roughness = 0.45f;
        m.metal = true;
        m.specular = grey (0.30f);
        return m;
    }();
};

// Shades a surface: `solid` is its coverage (becomes alpha), `height` its relief in pixels.
// `ink` (optional, same size) is paint printed on it: colour and coverage.
Canvas shadeSurface (const Field& solid, const Field& height, const Finish& finish, const Canvas* ink = nullptr);

// Paints a soft black shadow of `mask` offset by (dx, dy) onto the canvas beneath its
// current content (the canvas keeps covering what it covered).
void addShadowBelow (Canvas& c, const Field& mask, float dx, float dy, float sigma, float opacity);

// Paints a soft shadow of `mask` over the canvas (for parts raised above it), only where
// the canvas is already covered.
void addShadowOver (Canvas& c, const Field& mask, float dx, float dy, float sigma, float opacity);

// Raised gold: the mask's shapes with a chamfered bevel `bevel` pixels wide, `relief`
// pixels high, a fine textured finish; returned as a premultiplied layer of mask's size.
struct GoldStyle
{
    RGB tint = rgb (1.0f, 0.77f, 0.33f);
    float bevel = 6.0f;
    float relief = 6.0f;
    float texture = 0.08f; // normal perturbation of the cast / brushed surface
    float textureScale = 0.25f;
    uint32_t seed = 5;
};
Canvas shadeGold (const Field& mask, const GoldStyle& style);

// Sums `src` into `dst` with the given alpha mask: dst = src over dst, by coverage.
void composite (Canvas& dst, const Canvas& src);
} // namespace art
