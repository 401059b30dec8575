#include "Art.h"
#include "Surface.h"

#include <algorithm>

namespace art
{
juce::Font gothicDemi (float height) { return loadFont ("/usr/share/fonts/opentype/urw-base35/URWGothic-Demi.otf", height); }
juce::Font sansBold (float height) { return loadFont ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", height); }
juce::Font serifBold (float height) { return loadFont ("/usr/share/fonts/opentype/urw-base35/C059-Bold.otf", height); }

namespace
{
// The product name laid out in the box: capitals at the box's height, widely spaced,
// shrunk if they would not fit its width.
juce::Path productName (juce::Rectangle<float> box)
{
    auto p = textPath (gothicDemi (100.0f), "TESSIVAR", 20.0f);
    p = fitPathToHeight (p, box);
    const auto b = p.getBounds();
    if (b.getWidth() > box.getWidth())
    {
        const auto k = box.getWidth() / b.getWidth();
        p.applyTransform (juce::AffineTransform::scale (k, k, box.getCentreX(), box.getCentreY()));
    }
    return p;
}
} // namespace

Canvas renderNamePlate (int w, int h, float plateW, float plateH)
{
    const auto plate = juce::Rectangle<float> (plateW, plateH).withCentre ({ (float) w * 0.5f, (float) h * 0.5f });
    const auto corner = plateH * 0.13f;

    juce::Path outline;
    outline.addRoundedRectangle (plate, corner);
    const auto solid = maskFromPath (outline, w, h);

    // Blackened, brushed steel with a bevelled edge and an engraved border line.
    auto height = bevelHeight (solid, plateH * 0.06f, plateH * 0.05f);
    {
        juce::Path groove;
        groove.addRoundedRectangle (plate.reduced (plateH * 0.085f), corner * 0.55f);
        juce::Path stroke;
        juce::PathStrokeType (std::max (1.0f, plateH * 0.012f)).createStrokedPath (stroke, groove);
        const auto g = blurred (maskFromPath (stroke, w, h), plateH * 0.004f);
        for (size_t i = 0; i < height.d.size(); ++i)
            height.d[i] -= g.d[i] * plateH * 0.012f;
    }

    Finish finish;
    finish.base = rgb (0.078f, 0.081f, 0.088f);
    finish.brushed = 0.07f;
    finish.speckle = 0.0f;
    finish.mottle = 0.05f;
    finish.falloff = 0.25f;
    finish.seed = 77;
    finish.material.envStrength = 0.9f;
    finish.material.specular = grey (0.45f);
    finish.material.roughness = 0.35f;
    auto out = shadeSurface (solid, height, finish);

    // Raised gold lettering.
    const auto screwR = plateH * 0.10f;
    const auto textBox = plate.reduced (plateH * 0.60f, plateH * 0.25f);
    const auto letters = maskFromPath (productName (textBox), w, h);
    addShadowOver (out, letters, plateH * 0.018f, plateH * 0.03f, plateH * 0.02f, 0.75f);
    GoldStyle gold;
    gold.bevel = plateH * 0.045f;
    gold.relief = plateH * 0.05f;
    gold.texture = 0.05f;
    gold.textureScale = 300.0f / plateH;
    composite (out, shadeGold (letters, gold));

    paintScrew (out, plate.getX() + plateH * 0.30f, plate.getCentreY(), screwR, 0.6f, 3);
    paintScrew (out, plate.getRight() - plateH * 0.30f, plate.getCentreY(), screwR, 2.2f, 4);

    addShadowBelow (out, solid, plateH * 0.02f, plateH * 0.04f, plateH * 0.035f, 0.6f);
    return out;
}

Canvas renderLogo()
{
    return renderNamePlate (1849, 793, 1700.0f, 500.0f);
}

Canvas renderLogoSource()
{
    // The same plate photographed on light grey paper: its shadow lies on the paper.
    const int w = 1983, h = 793;
    auto plate = renderNamePlate (w, h, 1700.0f, 500.0f);
    Canvas out (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto dx = ((float) x - (float) w * 0.45f) / (float) w, dy = ((float) y - (float) h * 0.35f) / (float) h;
            const auto v = 0.86f - 0.10f * std::sqrt (dx * dx + dy * dy) + 0.012f * (fbm ((float) x * 0.01f, (float) y * 0.01f, 3, 91) - 0.5f);
            out.set (x, y, rgb (v, v * 0.99f, v * 0.965f), 1.0f);
        }
    composite (out, plate);
    return out;
}

//==============================================================================
namespace
{
// The two letters, B and S, interlaced: where they cross, one passes over the other,
// and the letter beneath is cut a little around it. b and s are the visible letters,
// bOver and sOver the parts of each that lie over the other (they cast shadows).
void monogramMasks (int w, int h, Field& b, Field& s, Field& bOver, Field& sOver)
{
    auto font = serifBold (100.0f);
    auto pb = textPath (font, "B");
    auto ps = textPath (font, "S");
    // The S overlaps the B's bowls from the right, set a little lower.
    const auto bb = pb.getBounds(), sb = ps.getBounds();
    ps.applyTransform (juce::AffineTransform::translation (bb.getRight() - bb.getWidth() * 0.27f - sb.getX(),
                                                           bb.getHeight() * 0.09f + bb.getY() - sb.getY()));
    juce::Path both (pb);
    both.addPath (ps);
    const auto area = juce::Rectangle<float> ((float) w, (float) h).reduced ((float) w * 0.05f, (float) h * 0.05f);
    const auto fit = both.getTransformToScaleToFit (area, true);
    pb.applyTransform (fit);
    ps.applyTransform (fit);

    const auto mb = maskFromPath (pb, w, h), ms = maskFromPath (ps, w, h);
    const auto sdb = signedDistance (mb), sds = signedDistance (ms);
    const auto gap = (float) h * 0.018f;

    // Each place where the letters cross is one connected zone; going down the
    // monogram the crossings alternate, S over B, then B over S, like a woven knot.
    const auto reach = gap + 2.0f;
    std::vector<int> zone ((size_t) w * (size_t) h, -1);
    std::vector<std::pair<float, int>> zones; // centroid y, zone index
    std::vector<int> stack;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0)
        {
            const auto i0 = (size_t) y0 * (size_t) w + (size_t) x0;
            if (zone[i0] >= 0 || sdb.d[i0] < -reach || sds.d[i0] < -reach)
                continue;
            const int id = (int) zones.size();
            double sumY = 0;
            int count = 0;
            stack.assign (1, (int) i0);
            zone[i0] = id;
            while (! stack.empty())
            {
                const auto i = (size_t) stack.back();
                stack.pop_back();
                const int x = (int) (i % (size_t) w), y = (int) (i / (size_t) w);
                sumY += y;
                ++count;
                const int nx[4] = { x - 1, x + 1, x, x }, ny[4] = { y, y, y - 1, y + 1 };
                for (int k = 0; k < 4; ++k)
                {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h)
                        continue;
                    const auto j = (size_t) ny[k] * (size_t) w + (size_t) nx[k];
                    if (zone[j] >= 0 || sdb.d[j] < -reach || sds.d[j] < -reach)
                        continue;
                    zone[j] = id;
                    stack.push_back ((int) j);
                }
            }
            zones.push_back ({ (float) (sumY / count), id });
        }
    std::vector<bool> sOnTop (zones.size());
    {
        auto order = zones;
        std::sort (order.begin(), order.end());
        for (size_t k = 0; k < order.size(); ++k)
            sOnTop[(size_t) order[k].second] = (k % 2) == 0;
    }

    b = mb;
    s = ms;
    bOver = Field (w, h);
    sOver = Field (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto i = (size_t) y * (size_t) w + (size_t) x;
            if (zone[i] < 0)
                continue;
            if (sOnTop[(size_t) zone[i]])
            {
                b (x, y) = std::min (mb (x, y), clamp01 (-sds (x, y) - gap + 0.5f));
                sOver (x, y) = ms (x, y);
            }
            else
            {
                s (x, y) = std::min (ms (x, y), clamp01 (-sdb (x, y) - gap + 0.5f));
                bOver (x, y) = mb (x, y);
            }
        }
}
} // namespace

Canvas renderMonogramGold()
{
    const int w = 1010, h = 911;
    Field b, s, bOver, sOver;
    monogramMasks (w, h, b, s, bOver, sOver);

    GoldStyle gold;
    gold.bevel = 22.0f;
    gold.relief = 26.0f;
    gold.texture = 0.09f;
    gold.textureScale = 0.45f;
    gold.seed = 8;
    auto layerB = shadeGold (b, gold);
    gold.seed = 9;
    auto layerS = shadeGold (s, gold);

    // Each letter shades the other where it crosses over it.
    addShadowOver (layerB, sOver, 6.0f, 10.0f, 7.0f, 0.6f);
    addShadowOver (layerS, bOver, 6.0f, 10.0f, 7.0f, 0.6f);

    Canvas out (w, h);
    composite (out, layerB);
    composite (out, layerS);
    const auto all = maxField (b, s);
    addShadowBelow (out, all, 8.0f, 14.0f, 12.0f, 0.45f);
    return out;
}

Canvas renderMonogramSilver()
{
    const int w = 878, h = 750;
    Field b, s, bOver, sOver;
    monogramMasks (w, h, b, s, bOver, sOver);

    GoldStyle silver;
    silver.tint = rgb (0.93f, 0.94f, 0.96f);
    silver.bevel = 18.0f;
    silver.relief = 20.0f;
    silver.texture = 0.12f;
    silver.textureScale = 0.4f;
    auto layerB = shadeGold (b, silver);
    auto layerS = shadeGold (s, silver);
    // Lighten towards white and grey: enamel-like, less mirror.
    for (auto* layer : { &layerB, &layerS })
        for (size_t i = 0; i < layer->px.size(); i += 4)
        {
            auto* p = layer->px.data() + i;
            for (int c = 0; c < 3; ++c)
                p[c] = p[c] * 0.55f + p[3] * 0.38f;
        }
    addShadowOver (layerB, sOver, 4.0f, 7.0f, 5.0f, 0.5f);
    addShadowOver (layerS, bOver, 4.0f, 7.0f, 5.0f, 0.5f);

    // Black edges: each letter sits on a black outline a little larger than itself.
    const auto outlineOf = [&] (const Field& m) {
        auto sd = signedDistance (m);
        Field o (w, h);
        for (size_t i = 0; i < sd.d.size(); ++i)
            o.d[i] = clamp01 (sd.d[i] + 9.0f + 0.5f);
        return o;
    };
    // Both outlines first: the cuts round each crossing are wider than the outline, so
    // neither outline reaches into the other letter.
    Canvas out (w, h);
    const auto edgeB = outlineOf (b), edgeS = outlineOf (s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.over (x, y, grey (0.01f), std::max (edgeB (x, y), edgeS (x, y)));
    composite (out, layerB);
    composite (out, layerS);
    return out;
}
} // namespace art
