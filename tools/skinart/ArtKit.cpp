/*
 * Builds procedural artwork in floating point, from noise and shape masks to finished PNG files.
 * Vector paths and text become coverage masks held in a Field, which can be blurred, shifted or
 * turned into distances. A Field read as a height map yields normals, and the shading code lights
 * those with one shared, fixed set of lamps and a synthetic environment. Colours collect in a
 * Canvas that stores premultiplied RGBA, so compositing, averaging and resampling work on the
 * stored values directly, and colour is divided by alpha again only when read back or written with
 * transparency.
 */
#include "ArtKit.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <thread>

namespace art
{
//==============================================================================
uint32_t hash32 (uint32_t x)
{
    // Each xor-shift and each multiplication by an odd constant is reversible, so two different
    // inputs never give the same output. Zero maps to zero.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float hashUnit (int x, int y, uint32_t seed)
{
    // Hashing in nested steps makes the result depend on which value is x, y or seed. Dropping the
    // low 8 bits leaves 24, which a float holds exactly, so the result lies in 0 to 1 and never
    // reaches 1.
    const auto h = hash32 ((uint32_t) x * 0x8da6b343U ^ hash32 ((uint32_t) y * 0xd8163841U ^ hash32 (seed)));
    return (float) (h >> 8) * (1.0f / 16777216.0f);
}

// The slope is zero at 0 and 1, so interpolated noise has no creases where lattice cells meet.
static float fade (float t) { return t * t * (3.0f - 2.0f * t); }

float valueNoise (float x, float y, uint32_t seed)
{
    // Floor, not truncation, keeps the cells even across zero: x = -0.25 falls in cell -1 with
    // fraction 0.75.
    const auto fx = std::floor (x), fy = std::floor (y);
    const auto ix = (int) fx, iy = (int) fy;
    const auto tx = fade (x - fx), ty = fade (y - fy);
    const auto a = hashUnit (ix, iy, seed), b = hashUnit (ix + 1, iy, seed);
    const auto c = hashUnit (ix, iy + 1, seed), d = hashUnit (ix + 1, iy + 1, seed);
    return lerp (lerp (a, b, tx), lerp (c, d, tx), ty);
}

float valueNoise1 (float x, uint32_t seed)
{
    // Reads row 0 of the same lattice that valueNoise uses.
    const auto fx = std::floor (x);
    const auto ix = (int) fx;
    return lerp (hashUnit (ix, 0, seed), hashUnit (ix + 1, 0, seed), fade (x - fx));
}

float fbm (float x, float y, int octaves, uint32_t seed)
{
    // Sums octaves of halving strength, then divides by the total so the range does not grow with
    // their number: three octaves weigh 0.5 + 0.25 + 0.125 = 0.875. At least one octave is needed,
    // or the division is 0 / 0.
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i)
    {
        // The seed step gives each octave its own lattice values.
        sum += amp * valueNoise (x, y, seed + (uint32_t) i * 977U);
        norm += amp;
        amp *= 0.5f;
        // A factor slightly off 2 keeps the lattice lines of successive octaves from coinciding at
        // regular places.
        x *= 2.03f;
        y *= 2.03f;
    }
    return sum / norm;
}

//==============================================================================
float Field::sample (float x, float y) const
{
    // Pixel centres lie at half coordinates, so sample (3.5, 2.5) returns exactly the value at (3,
    // 2).
    x -= 0.5f;
    y -= 0.5f;
    const auto fx = std::floor (x), fy = std::floor (y);
    const auto ix = (int) fx, iy = (int) fy;
    const auto tx = x - fx, ty = y - fy;
    return lerp (lerp (at (ix, iy), at (ix + 1, iy), tx), lerp (at (ix, iy + 1), at (ix + 1, iy + 1), tx), ty);
}

// The stride lets one routine filter rows (1) and columns (the field width). src and dst must not
// overlap, because values behind the current position are read again when they leave the window. n
// must be at least 1.
static void boxPass (const float* src, float* dst, int n, int stride, int radius)
{
    // Running mean with the edge value repeated beyond the ends.
    const auto get = [&] (int i) { return src[(size_t) std::clamp (i, 0, n - 1) * (size_t) stride]; };
    const auto inv = 1.0f / (float) (2 * radius + 1);
    // Double precision keeps rounding errors from building up over the long chain of additions and
    // subtractions.
    double acc = 0;
    for (int i = -radius; i <= radius; ++i)
        acc += get (i);
    for (int i = 0; i < n; ++i)
    {
        dst[(size_t) i * (size_t) stride] = (float) (acc * inv);
        // Slides the window one step. With radius 1 at i = 4 it adds element 6 and drops element
        // 3, leaving 4 to 6 for i = 5.
        acc += get (i + radius + 1) - get (i - radius);
    }
}

Field blurred (const Field& src, float sigma)
{
    if (sigma <= 0.2f || src.w == 0 || src.h == 0)
        return src;

    // Three box passes approximate a Gaussian; pick the box width from sigma.
    const auto ideal = std::sqrt (4.0f * sigma * sigma + 1.0f);
    // Sigma 4 gives an ideal width of about 8.06, hence radius 4 and a box of 9. The lower limit
    // of 1 means that sigmas from just over 0.2 to about 1.9 all blur with the same three-pixel
    // box.
    const auto radius = std::max (1, (int) std::lround ((ideal - 1.0f) * 0.5f));

    Field a = src, b (src.w, src.h);
    for (int pass = 0; pass < 3; ++pass)
    {
        // Rows go from a to b and columns from b back to a, so every pass ends with its result in
        // a.
        for (int y = 0; y < a.h; ++y)
            boxPass (&a (0, y), &b (0, y), a.w, 1, radius);
        for (int x = 0; x < a.w; ++x)
            boxPass (&b (x, 0), &a (x, 0), a.h, a.w, radius);
    }
    return a;
}

Field shifted (const Field& src, float dx, float dy)
{
    Field out (src.w, src.h);
    // Positive dx moves the content right and positive dy moves it down. Each output pixel looks
    // back to where its value came from, and the added half matches the pixel centres of sample(),
    // so fractional shifts work.
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            out (x, y) = src.sample ((float) x + 0.5f - dx, (float) y + 0.5f - dy);
    return out;
}

Field maxField (const Field& a, const Field& b)
{
    // Both fields must have the same size; only a's dimensions are used.
    Field out (a.w, a.h);
    for (size_t i = 0; i < a.d.size(); ++i)
        out.d[i] = std::max (a.d[i], b.d[i]);
    return out;
}

// Squared Euclidean distance transform of one line (lower envelope of parabolas).
static void edt1d (const double* f, int n, double* d, int* v, double* z)
{
    // v lists the positions of the parabolas that form the envelope, and v[k] is the lowest one
    // from z[k] to z[k + 1]. That is why z needs n + 1 entries. The input must be finite, since
    // subtracting infinities would give NaN crossings.
    const auto inf = std::numeric_limits<double>::infinity();
    int k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    for (int q = 1; q < n; ++q)
    {
        // The point where the parabola rooted at q crosses the last one kept.
        auto s = ((f[q] + (double) q * q) - (f[v[k]] + (double) v[k] * v[k])) / (2.0 * (q - v[k]));
        // If the crossing lies at or before the start of the last parabola's stretch, that
        // parabola is hidden everywhere and is removed. The -inf in z[0] stops the loop before k
        // drops below 0.
        while (s <= z[k])
        {
            --k;
            s = ((f[q] + (double) q * q) - (f[v[k]] + (double) v[k] * v[k])) / (2.0 * (q - v[k]));
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = inf;
    }
    k = 0;
    for (int q = 0; q < n; ++q)
    {
        // q only increases, so k never has to go back and the whole line takes linear time. For f
        // = {0, 1e12, 1e12} the parabola at 0 wins throughout and d becomes 0, 1, 4.
        while (z[k + 1] < (double) q)
            ++k;
        d[q] = ((double) q - v[k]) * ((double) q - v[k]) + f[v[k]];
    }
}

static Field squaredDistanceTo (const Field& mask, bool toOutside)
{
    // A large finite value marks pixels that are not targets. If the mask contains no target at
    // all, distances stay near this value.
    const auto big = 1.0e12f;
    const int w = mask.w, h = mask.h, n = std::max (w, h);
    Field g (w, h);
    for (size_t i = 0; i < mask.d.size(); ++i)
    {
        const bool inside = mask.d[i] >= 0.5f;
        // Targets get 0: the outside pixels when toOutside is true, otherwise the inside ones.
        g.d[i] = (inside == toOutside) ? big : 0.0f;
    }
    std::vector<double> f ((size_t) n), d ((size_t) n), z ((size_t) n + 1);
    std::vector<int> v ((size_t) n);
    // The squared distance splits by axis: this pass finds the vertical part in each column, and
    // the row pass then adds the horizontal part to it.
    for (int x = 0; x < w; ++x)
    {
        for (int y = 0; y < h; ++y) f[(size_t) y] = g (x, y);
        edt1d (f.data(), h, d.data(), v.data(), z.data());
        for (int y = 0; y < h; ++y) g (x, y) = (float) d[(size_t) y];
    }
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x) f[(size_t) x] = g (x, y);
        edt1d (f.data(), w, d.data(), v.data(), z.data());
        for (int x = 0; x < w; ++x) g (x, y) = (float) d[(size_t) x];
    }
    return g;
}

Field signedDistance (const Field& mask)
{
    // Positive inside, negative outside. Distances run between pixel centres while the edge lies
    // halfway between them, hence the half: on a hard edge the two neighbouring pixels get +0.5
    // and -0.5.
    const auto toOut = squaredDistanceTo (mask, true);
    const auto toIn = squaredDistanceTo (mask, false);
    Field out (mask.w, mask.h);
    for (size_t i = 0; i < mask.d.size(); ++i)
    {
        const auto m = mask.d[i];
        float sd = m >= 0.5f ? std::sqrt (toOut.d[i]) - 0.5f : -(std::sqrt (toIn.d[i]) - 0.5f);
        // Partly covered pixels place the edge more finely than whole pixels can. Coverage 0.7
        // right beside the outside gives 0.2, and the same coverage one pixel deeper gives 1.2.
        if (m > 0.0f && m < 1.0f)
            sd = std::clamp (m - 0.5f, -0.5f, 0.5f) + (sd > 0.5f ? sd - 0.5f : (sd < -0.5f ? sd + 0.5f : 0.0f));
        out.d[i] = sd;
    }
    return out;
}

Field insideDistance (const Field& mask)
{
    // Adding the half back makes the first fully covered pixel at a hard edge 1 and the pixel
    // beyond it 0.
    auto sd = signedDistance (mask);
    for (auto& v : sd.d)
        v = std::max (0.0f, v + 0.5f);
    return sd;
}

//==============================================================================
Field maskFromPath (const juce::Path& path, int w, int h, bool evenOdd)
{
    // The software image type keeps the pixels in ordinary memory, whatever the platform's native
    // image type is.
    juce::Image img (juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType());
    {
        // The inner scope destroys the Graphics before the pixels are read below.
        juce::Graphics g (img);
        // The winding rule is stored in the path itself, so it is set on a copy.
        auto p = path;
        p.setUsingNonZeroWinding (! evenOdd);
        g.setColour (juce::Colours::white);
        g.fillPath (p);
    }
    Field out (w, h);
    juce::Image::BitmapData data (img, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
    {
        const auto* line = data.getLinePointer (y);
        for (int x = 0; x < w; ++x)
            out (x, y) = (float) line[x * data.pixelStride] / 255.0f;
    }
    return out;
}

juce::Font loadFont (const juce::String& fileName, float height)
{
    // Each file is read once and its typeface reused for every height. The map is shared and has
    // no lock, so calls must not overlap between threads.
    static std::map<juce::String, juce::Typeface::Ptr> cache;
    auto& tf = cache[fileName];
    if (tf == nullptr)
    {
        juce::MemoryBlock data;
        if (! juce::File (fileName).loadFileAsData (data))
        {
            // A missing font ends the program with status 2 instead of letting artwork be drawn
            // with a substitute.
            std::fprintf (stderr, "missing font %s\n", fileName.toRawUTF8());
            std::exit (2);
        }
        tf = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }
    juce::Font f (tf);
    f.setHeight (height);
    return f;
}

juce::Path textPath (const juce::Font& font, const juce::String& text, float kerningPx)
{
    auto f = font;
    // JUCE takes extra kerning as a proportion of the font height, so 2 pixels at height 40 become
    // 0.05.
    f.setExtraKerningFactor (kerningPx / f.getHeight());
    juce::GlyphArrangement ga;
    // The baseline is at y = 0, so most of the letter shapes have negative y until the path is
    // moved.
    ga.addLineOfText (f, text, 0.0f, 0.0f);
    juce::Path p;
    ga.createPath (p);
    return p;
}

juce::Path fitPathToHeight (juce::Path p, juce::Rectangle<float> box)
{
    const auto b = p.getBounds();
    // A path without height cannot be scaled to fit and is returned unchanged.
    if (b.getHeight() <= 0)
        return p;
    const auto k = box.getHeight() / b.getHeight();
    // The path is centred on the origin before scaling, so it grows about its own centre. Only the
    // height is fitted: the width follows in proportion and may exceed the box.
    p.applyTransform (juce::AffineTransform::translation (-b.getCentreX(), -b.getCentreY())
                          .scaled (k)
                          .translated (box.getCentreX(), box.getCentreY()));
    return p;
}

//==============================================================================
void Canvas::set (int x, int y, RGB c, float alpha)
{
    // Replaces the pixel, storing colour multiplied by alpha. Unlike over(), it makes no bounds
    // check of its own.
    auto* p = at (x, y);
    p[0] = c.r * alpha;
    p[1] = c.g * alpha;
    p[2] = c.b * alpha;
    p[3] = alpha;
}

void Canvas::over (int x, int y, RGB c, float alpha)
{
    if (x < 0 || y < 0 || x >= w || y >= h || alpha <= 0)
        return;
    auto* p = at (x, y);
    // Source-over blending: alpha 0.5 on an opaque pixel keeps half of the old colour, and alpha
    // stays 1.
    const auto k = 1.0f - alpha;
    p[0] = c.r * alpha + p[0] * k;
    p[1] = c.g * alpha + p[1] * k;
    p[2] = c.b * alpha + p[2] * k;
    p[3] = alpha + p[3] * k;
}

void Canvas::overCanvas (const Canvas& top, int ox, int oy)
{
    for (int y = 0; y < top.h; ++y)
    {
        const int ty = y + oy;
        if (ty < 0 || ty >= h)
            continue;
        for (int x = 0; x < top.w; ++x)
        {
            const int tx = x + ox;
            if (tx < 0 || tx >= w)
                continue;
            const auto* s = top.at (x, y);
            auto* p = at (tx, ty);
            // The top canvas is already premultiplied, so its values are added without multiplying
            // by alpha again. Parts that fall outside this canvas are clipped, and offsets may be
            // negative.
            const auto k = 1.0f - s[3];
            for (int i = 0; i < 4; ++i)
                p[i] = s[i] + p[i] * k;
        }
    }
}

void Canvas::fill (RGB c, float alpha)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            set (x, y, c, alpha);
}

RGB Canvas::colourAt (int x, int y) const
{
    const auto* p = at (x, y);
    // Without alpha there is no colour to recover, and the division below would be by zero.
    if (p[3] <= 0)
        return {};
    return { p[0] / p[3], p[1] / p[3], p[2] / p[3] };
}

Canvas Canvas::cropped (int x0, int y0, int cw, int ch) const
{
    Canvas out (cw, ch);
    // The rectangle may reach beyond the canvas; pixels there keep the new canvas's initial value.
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (x + x0 >= 0 && y + y0 >= 0 && x + x0 < w && y + y0 < h)
                std::copy_n (at (x + x0, y + y0), 4, out.at (x, y));
    return out;
}

Canvas Canvas::downsampled (int factor) const
{
    // Integer division drops any remainder: a width of 10 at factor 4 gives 2, and the last two
    // columns are ignored.
    Canvas out (w / factor, h / factor);
    const auto inv = 1.0f / (float) (factor * factor);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
        {
            // Averaging premultiplied values stops transparent pixels from bleeding their colour
            // into the edges.
            float acc[4] = {};
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i)
                {
                    const auto* p = at (x * factor + i, y * factor + j);
                    for (int c = 0; c < 4; ++c)
                        acc[c] += p[c];
                }
            auto* o = out.at (x, y);
            for (int c = 0; c < 4; ++c)
                o[c] = acc[c] * inv;
        }
    return out;
}

// One axis of an area-averaging resample.
static std::vector<std::vector<std::pair<int, float>>> areaWeights (int srcN, int dstN)
{
    // For each target pixel, lists source indices with weights that add up to 1.
    std::vector<std::vector<std::pair<int, float>>> weights ((size_t) dstN);
    const double scale = (double) srcN / (double) dstN;
    for (int i = 0; i < dstN; ++i)
    {
        const double a = i * scale, b = (i + 1) * scale;
        if (scale <= 1.0)
        {
            // Upsampling: bilinear.
            const double c = (i + 0.5) * scale - 0.5;
            // When doubling, the first pixel has c = -0.25, so i0 is -1. Both entries then clamp
            // to source 0 with weights 0.25 and 0.75, which repeats the edge. At equal sizes t is
            // 0 and the pixels are copied.
            const int i0 = (int) std::floor (c);
            const float t = (float) (c - i0);
            weights[(size_t) i].push_back ({ std::clamp (i0, 0, srcN - 1), 1.0f - t });
            weights[(size_t) i].push_back ({ std::clamp (i0 + 1, 0, srcN - 1), t });
            continue;
        }
        // Each source pixel counts by its overlap with the span a to b. Going from 5 to 2, the
        // first target covers 0 to 2.5 and gets weights 0.4, 0.4 and 0.2.
        for (int s = (int) std::floor (a); s < (int) std::ceil (b); ++s)
        {
            const double lo = std::max (a, (double) s), hi = std::min (b, (double) s + 1);
            if (hi > lo)
                weights[(size_t) i].push_back ({ std::clamp (s, 0, srcN - 1), (float) ((hi - lo) / scale) });
        }
    }
    return weights;
}

Canvas Canvas::resampled (int nw, int nh) const
{
    // Resizes the width into tmp, then the height into out. The sums below rely on new canvases
    // starting at zero.
    const auto wx = areaWeights (w, nw), wy = areaWeights (h, nh);
    Canvas tmp (nw, h), out (nw, nh);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < nw; ++x)
        {
            auto* o = tmp.at (x, y);
            for (auto [s, k] : wx[(size_t) x])
                for (int c = 0; c < 4; ++c)
                    o[c] += at (s, y)[c] * k;
        }
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x)
        {
            auto* o = out.at (x, y);
            for (auto [s, k] : wy[(size_t) y])
                for (int c = 0; c < 4; ++c)
                    o[c] += tmp.at (x, s)[c] * k;
        }
    return out;
}

void Canvas::flatten (RGB ground)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            auto* p = at (x, y);
            // Adding the ground by the remaining transparency is enough because the stored colour
            // is premultiplied. Afterwards alpha is 1, and stored and true colour are the same.
            const auto k = 1.0f - p[3];
            p[0] += ground.r * k;
            p[1] += ground.g * k;
            p[2] += ground.b * k;
            p[3] = 1.0f;
        }
}

//==============================================================================
const Studio& studio()
{
    // C++ initialises a local static once even when several threads arrive together, so shading
    // can run inside parallelFor.
    static const Studio s;
    return s;
}

RGB Studio::environment (V3 r, float roughness) const
{
    // y points down as in images, and z points towards the camera.
    const auto up = -r.y;
    const auto rough = std::max (0.02f, roughness);

    // Dark studio: the ceiling a little lighter than the floor, a soft bright band
    // just above the horizon that curved chrome picks up.
    auto v = 0.05f + 0.40f * smoothstep (-0.1f, 0.95f, up);
    const auto bandWidth = 0.05f + rough * 0.45f;
    const auto band = std::exp (-((up - 0.10f) * (up - 0.10f)) / (bandWidth * bandWidth));
    // The band is strongest for reflections going sideways (r.z near 0) and falls to 0.35 of that
    // for those going straight to or from the camera.
    v += band * 0.45f * (0.35f + 0.65f * (1.0f - r.z * r.z));
    v *= 1.0f - 0.55f * smoothstep (0.0f, -0.25f - rough, up) * (1.0f - r.z * 0.5f);

    // A large diffuser above the camera, which flat faces see.
    v += 0.32f * smoothstep (0.78f - rough * 0.3f, 1.0f, r.z) * (0.75f + 0.25f * smoothstep (-0.3f, 0.3f, up));

    RGB out = grey (v);

    // The key softbox, upper left, and a dimmer strip light on the right.
    const auto ck = r.dot (key);
    // The cosine shrinks as the angle grows, so the outer limit comes first. At the lowest
    // roughness the patch is full within about 0.157 radians of the key light and gone by 0.378;
    // roughness widens the fade on both sides. Directions must have unit length for this.
    const auto keyPatch = smoothstep (std::cos (0.36f + rough * 0.9f), std::cos (0.16f * (1.0f - rough)), ck);
    out = out + keyColour * (keyPatch * 1.7f);
    const auto cf = r.dot (fill);
    const auto fillPatch = smoothstep (std::cos (0.42f + rough * 0.9f), std::cos (0.20f), cf);
    out = out + rgb (0.75f, 0.82f, 0.95f) * (fillPatch * 0.30f);
    return out;
}

RGB Studio::chromeEnvironment (V3 r, float roughness) const
{
    const auto up = -r.y;
    const auto w = 0.03f + roughness * 0.5f;
    const auto sky = 0.36f + 0.46f * smoothstep (0.0f, 1.0f, up);
    const auto ground = 0.17f + 0.13f * smoothstep (0.0f, 1.0f, -up);
    // A sharp horizon gives chrome its contrast. With roughness 0 the change from ground to sky
    // runs from up = -0.01 to 0.05, and roughness spreads it.
    auto v = lerp (ground, sky, smoothstep (-w, w, up - 0.02f));
    // A dark line just below the horizon, cutting the brightness to 15 percent at up = -0.05.
    v *= 1.0f - 0.85f * std::exp (-((up + 0.05f) * (up + 0.05f)) / (w * w));
    // Straight back towards the camera the world is a dim, even grey.
    v = lerp (v, 0.26f + 0.1f * up, smoothstep (0.75f, 0.98f, r.z));
    RGB out = rgb (v * 0.97f, v, v * 1.04f);
    const auto ck = r.dot (key);
    const auto keyPatch = smoothstep (std::cos (0.30f + roughness * 0.9f), std::cos (0.12f * (1.0f - roughness)), ck);
    return out + keyColour * (keyPatch * 1.6f);
}

RGB shade (const Material& m, V3 n, V3 view, float occlusion)
{
    const auto& s = studio();
    // n and view must have unit length and point away from the surface. Clamping stops lamps
    // behind the surface from subtracting light.
    const auto ndl = std::max (0.0f, n.dot (s.key));
    const auto ndf = std::max (0.0f, n.dot (s.fill));

    RGB light = grey (s.ambient * occlusion) + s.keyColour * ndl + s.fillColour * ndf;
    RGB out = m.albedo * light * m.diffuse;

    // Blinn-Phong highlight: it peaks where the normal lies halfway between the key light and the
    // viewer.
    const auto h = (s.key + view).normalised();
    const auto spec = std::pow (std::max (0.0f, n.dot (h)), m.shininess) * m.specStrength;

    const auto nv = std::max (0.0f, n.dot (view));
    // Mirrors the view direction about the normal, giving the direction in which the environment
    // is looked up.
    const auto r = n * (2.0f * nv) - view;
    const auto env = m.chromeWorld ? s.chromeEnvironment (r, m.roughness) : s.environment (r, m.roughness);
    // Schlick's approximation for non-metals: reflection rises from f0 seen head-on to 1 at
    // grazing angles. Metals reflect fully at every angle but tint the reflection with their own
    // colour.
    const auto fresnel = m.metal ? 1.0f : m.f0 + (1.0f - m.f0) * std::pow (1.0f - nv, 5.0f);
    const auto tint = m.metal ? m.specular : grey (1.0f);

    out = out + tint * s.keyColour * spec + tint * env * (m.envStrength * fresnel);
    // Occlusion dims the lit result as well as the ambient term, but full occlusion still leaves
    // 35 percent. The result may exceed 1 and is limited only on conversion to bytes.
    return out * (0.35f + 0.65f * occlusion);
}

V3 normalAt (const Field& height, int x, int y, float strength)
{
    // Central differences, so the slope is per pixel. The normal leans away from rising ground: a
    // rise of 1 per pixel to the right at strength 1 gives about (-0.707, 0, 0.707), and flat
    // ground gives (0, 0, 1).
    const auto dx = (height.at (x + 1, y) - height.at (x - 1, y)) * 0.5f;
    const auto dy = (height.at (x, y + 1) - height.at (x, y - 1)) * 0.5f;
    return V3 { -dx * strength, -dy * strength, 1.0f }.normalised();
}

//==============================================================================
static uint8_t toByte (float v)
{
    const auto i = (int) std::floor (clamp01 (v) * 255.0f + 0.5f);
    return (uint8_t) std::clamp (i, 0, 255);
}

bool writePng (const Canvas& c, const juce::File& file, bool withAlpha)
{
    auto* fp = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    if (fp == nullptr)
        return false;

    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    // libpng reports errors by jumping back here, where the writer and the file are released and
    // false is returned.
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        std::fclose (fp);
        return false;
    }
    png_init_io (png, fp);
    png_set_IHDR (png, info, (png_uint_32) c.w, (png_uint_32) c.h, 8,
                  withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level (png, 9);
    int filt = PNG_ALL_FILTERS;
    // These environment variables tune compression without a rebuild. They affect file size and
    // speed, not the decoded pixels.
    if (auto* e = std::getenv ("PNGFILT")) filt = std::atoi (e);
    png_set_filter (png, 0, filt);
    if (auto* e = std::getenv ("PNGSTRAT")) png_set_compression_strategy (png, std::atoi (e));
    if (auto* e = std::getenv ("PNGMEM")) png_set_compression_mem_level (png, std::atoi (e));
    png_write_info (png, info);

    const int channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> row ((size_t) c.w * (size_t) channels);
    for (int y = 0; y < c.h; ++y)
    {
        for (int x = 0; x < c.w; ++x)
        {
            const auto* p = c.at (x, y);
            auto* o = row.data() + (size_t) x * (size_t) channels;
            if (withAlpha)
            {
                const auto a = toByte (p[3]);
                // Alpha that rounds to 0 is written as all zeros, which also avoids dividing by
                // zero below.
                if (a == 0)
                {
                    o[0] = o[1] = o[2] = o[3] = 0;
                    continue;
                }
                // PNG stores colour unmultiplied by alpha: a stored red of 0.25 at alpha 0.5 is
                // written as 128.
                const auto inv = 1.0f / p[3];
                o[0] = toByte (p[0] * inv);
                o[1] = toByte (p[1] * inv);
                o[2] = toByte (p[2] * inv);
                o[3] = a;
            }
            else
            {
                // Premultiplied values are written as they stand, so without alpha the canvas
                // should be opaque, as after flatten().
                o[0] = toByte (p[0]);
                o[1] = toByte (p[1]);
                o[2] = toByte (p[2]);
            }
        }
        png_write_row (png, row.data());
    }
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    std::fclose (fp);
    return true;
}

void parallelFor (int count, const std::function<void (int)>& body)
{
    // hardware_concurrency may return 0 when the count is unknown; the lower limit still gives one
    // worker.
    const int threads = std::max (1, std::min (16, (int) std::thread::hardware_concurrency()));
    std::atomic<int> next { 0 };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back ([&] {
            // The shared counter hands out each index once, so workers that finish early take
            // more. The order is not fixed, so bodies must not depend on each other or write to
            // the same data, and an exception leaving body would end the program.
            for (int i = next++; i < count; i = next++)
                body (i);
        });
    // Joining before returning keeps the locals captured by reference alive and means all the work
    // is done when the call ends.
    for (auto& th : pool)
        th.join();
}
} // namespace art
