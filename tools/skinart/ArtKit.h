#pragma once

// A small toolkit for painting the skin: float rasters, seeded noise, distance fields
// and a studio lighting model. Everything is deterministic: no clocks, no global
// random state, fixed seeds.

#include <JuceHeader.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace art
{
constexpr float pi = 3.14159265358979f;

inline float clamp01 (float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float lerp (float a, float b, float t) { return a + (b - a) * t; }
inline float smoothstep (float e0, float e1, float x)
{
    const auto t = clamp01 ((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

struct V3
{
    float x = 0, y = 0, z = 0;
    V3 operator+ (V3 o) const { return { x + o.x, y + o.y, z + o.z }; }
    V3 operator- (V3 o) const { return { x - o.x, y - o.y, z - o.z }; }
    V3 operator* (float k) const { return { x * k, y * k, z * k }; }
    float dot (V3 o) const { return x * o.x + y * o.y + z * o.z; }
    V3 normalised() const
    {
        const auto l = std::sqrt (x * x + y * y + z * z);
        return l > 0 ? V3 { x / l, y / l, z / l } : V3 { 0, 0, 1 };
    }
};

struct RGB
{
    float r = 0, g = 0, b = 0;
    RGB operator+ (RGB o) const { return { r + o.r, g + o.g, b + o.b }; }
    RGB operator- (RGB o) const { return { r - o.r, g - o.g, b - o.b }; }
    RGB operator* (float k) const { return { r * k, g * k, b * k }; }
    RGB operator* (RGB o) const { return { r * o.r, g * o.g, b * o.b }; }
    float luma() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
};

inline RGB rgb (float r, float g, float b) { return { r, g, b }; }
inline RGB grey (float v) { return { v, v, v }; }
inline RGB mix (RGB a, RGB b, float t) { return a + (b - a) * t; }

//==============================================================================
// Seeded noise.
uint32_t hash32 (uint32_t x);
float hashUnit (int x, int y, uint32_t seed);             // [0, 1)
float valueNoise (float x, float y, uint32_t seed);       // smooth, [0, 1)
float fbm (float x, float y, int octaves, uint32_t seed); // about [0, 1)
float valueNoise1 (float x, uint32_t seed);

//==============================================================================
// A single-channel float raster.
struct Field
{
    int w = 0, h = 0;
    std::vector<float> d;

    Field() = default;
    Field (int width, int height, float v = 0.0f) : w (width), h (height), d ((size_t) width * (size_t) height, v) {}

    float& operator() (int x, int y) { return d[(size_t) y * (size_t) w + (size_t) x]; }
    float operator() (int x, int y) const { return d[(size_t) y * (size_t) w + (size_t) x]; }
    float at (int x, int y) const
    {
        x = x < 0 ? 0 : (x >= w ? w - 1 : x);
        y = y < 0 ? 0 : (y >= h ? h - 1 : y);
        return (*this) (x, y);
    }
    float sample (float x, float y) const; // bilinear, pixel centres at integer + 0.5
};

Field blurred (const Field& src, float sigma);
Field shifted (const Field& src, float dx, float dy);
Field maxField (const Field& a, const Field& b);
// Distance in pixels from each pixel with mask >= 0.5 to the nearest pixel below 0.5
// (0 outside), refined by the mask's coverage so anti-aliased edges stay smooth.
Field insideDistance (const Field& mask);
// Signed: positive inside, negative outside.
Field signedDistance (const Field& mask);

//==============================================================================
// Masks rasterised with JUCE's anti-aliased path filler.
Field maskFromPath (const juce::Path& path, int w, int h, bool evenOdd = false);

juce::Font loadFont (const juce::String& fileName, float height);
juce::Path textPath (const juce::Font& font, const juce::String& text, float kerningPx = 0.0f);
// Scales and moves a path so that its bounds are centred in the box, fitting its height.
juce::Path fitPathToHeight (juce::Path p, juce::Rectangle<float> box);

//==============================================================================
// Premultiplied float RGBA raster in display (sRGB-like) values.
struct Canvas
{
    int w = 0, h = 0;
    std::vector<float> px; // r, g, b, a per pixel, premultiplied

    Canvas() = default;
    Canvas (int width, int height) : w (width), h (height), px ((size_t) width * (size_t) height * 4, 0.0f) {}

    float* at (int x, int y) { return px.data() + ((size_t) y * (size_t) w + (size_t) x) * 4; }
    const float* at (int x, int y) const { return px.data() + ((size_t) y * (size_t) w + (size_t) x) * 4; }

    void set (int x, int y, RGB c, float alpha);     // straight colour
    void over (int x, int y, RGB c, float alpha);    // paint straight colour over
    void overCanvas (const Canvas& top, int ox, int oy);
    void fill (RGB c, float alpha = 1.0f);
    RGB colourAt (int x, int y) const;               // un-premultiplied
    float alphaAt (int x, int y) const { return at (x, y)[3]; }
    Canvas cropped (int x, int y, int cw, int ch) const;
    Canvas downsampled (int factor) const;            // box filter
    Canvas resampled (int nw, int nh) const;          // area average
    void flatten (RGB ground);                        // composite onto an opaque ground
};

// Paints the pixels x0 <= x < x1, y0 <= y < y1 from ss x ss samples each, for edges finer
// than a pixel: sample (sx, sy) gives the colour at that point, or nothing where the shape
// does not cover it. Each pixel gets the mean of its covered samples laid over it, with
// the covered share as coverage.
template <typename Sample>
void paintSupersampled (Canvas& c, int x0, int y0, int x1, int y1, int ss, Sample&& sample)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            RGB acc;
            int covered = 0;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i)
                {
                    const auto sx = (float) x + ((float) i + 0.5f) / (float) ss;
                    const auto sy = (float) y + ((float) j + 0.5f) / (float) ss;
                    const std::optional<RGB> colour = sample (sx, sy);
                    if (! colour)
                        continue;
                    acc = acc + *colour;
                    ++covered;
                }
            if (covered > 0)
                c.over (x, y, acc * (1.0f / (float) covered), (float) covered / (float) (ss * ss));
        }
}

//==============================================================================
// The studio: one soft key light from the upper left, a weak fill from the right,
// dark floor, a lighter ceiling and a bright horizon band that chrome picks up.
struct Studio
{
    V3 key = V3 { -0.52f, -0.62f, 0.59f }.normalised();
    V3 fill = V3 { 0.75f, -0.15f, 0.64f }.normalised();
    RGB keyColour = rgb (1.0f, 0.97f, 0.92f);
    RGB fillColour = rgb (0.30f, 0.33f, 0.38f);
    float ambient = 0.16f;

    RGB environment (V3 r, float roughness) const;
    // The classic chrome world: bright sky, a dark line at the horizon, a lit ground.
    RGB chromeEnvironment (V3 r, float roughness) const;
};

const Studio& studio();

struct Material
{
    RGB albedo = grey (0.2f);
    float diffuse = 1.0f;
    RGB specular = grey (1.0f);
    float shininess = 40.0f;
    float specStrength = 0.3f;
    float envStrength = 0.0f;
    float roughness = 0.3f;
    bool metal = false;  // metals tint their reflections with `specular`
    float f0 = 0.04f;    // dielectric reflectance at normal incidence
    bool chromeWorld = false; // reflect the chrome world instead of the dark studio
};

RGB shade (const Material& m, V3 normal, V3 view = { 0, 0, 1 }, float occlusion = 1.0f);

// Normal of a height field (heights in pixels) by central differences.
V3 normalAt (const Field& height, int x, int y, float strength = 1.0f);

//==============================================================================
// Writes a PNG with libpng: 8-bit, not interlaced, colour type 6 (RGBA) or 2 (RGB).
bool writePng (const Canvas& c, const juce::File& file, bool withAlpha);

// Runs body(i) for i in [0, count) on a few threads; the result must not depend on order.
void parallelFor (int count, const std::function<void (int)>& body);
} // namespace art
