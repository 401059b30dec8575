#include "EditorBackground.h"

#include "SkinColours.h"
#include "TessivarLookAndFeel.h"

#include <algorithm>

namespace
{
// A soft shadow that darkens toward the panel's edge, and a dark rim just outside it.
void drawPanelShadow (juce::Graphics& g, juce::Rectangle<float> r)
{
    for (int n = 7; n >= 1; --n)
    {
        const auto e = 1.3f * (float) n;
        g.setColour (SkinColours::black.withAlpha ((float) n * 0.045f));
        g.fillRoundedRectangle (r.getX() - e, r.getY() - e,
                                std::max (r.getWidth() + 2.0f * e, 0.0f),
                                std::max (r.getHeight() + 2.0f * e, 0.0f), 6.0f);
    }

    g.setColour (SkinColours::black.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (r.getX() - 1.0f, r.getY() - 1.0f,
                            std::max (r.getWidth() + 2.0f, 0.0f),
                            std::max (r.getHeight() + 2.0f, 0.0f), 6.0f, 1.5f);
}

// Screw heads 9 px in from each corner of a drawn plate.
void drawCornerScrews (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto x = r.getX();
    const auto y = r.getY();
    const auto w = r.getWidth();
    const auto h = r.getHeight();

    TessivarLookAndFeel::drawKnobCap (g, { x + 9.0f, y + 9.0f }, 3.4f);
    TessivarLookAndFeel::drawKnobCap (g, { x + w - 9.0f, y + 9.0f }, 3.4f);
    TessivarLookAndFeel::drawKnobCap (g, { x + 9.0f, y + h - 9.0f }, 3.4f);
    TessivarLookAndFeel::drawKnobCap (g, { x + w - 9.0f, y + h - 9.0f }, 3.4f);
}

void drawImageInRect (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> r)
{
    const auto w = juce::roundToInt (r.getWidth());
    const auto h = juce::roundToInt (r.getHeight());

    // Editors narrower than their margins give panels a negative size: nothing to
    // cover, and a size JUCE's drawImage asserts on.
    if (w <= 0 || h <= 0)
        return;

    // Images take the current colour's opacity, and the rim just left it at 60 %: the
    // plate must cover its shadow, so it is drawn opaque.
    g.setOpacity (1.0f);
    g.drawImage (image, juce::roundToInt (r.getX()), juce::roundToInt (r.getY()), w, h,
                 0, 0, image.getWidth(), image.getHeight());
}
} // namespace

juce::Image renderEditorBackground (int w, int h, const EditorPanelAreas& panels, const EditorSkin& skin)
{
    if (w <= 0 || h <= 0)
        return {};

    juce::Image background (juce::Image::ARGB, w, h, true, juce::NativeImageType());
    juce::Graphics g (background);

    TessivarLookAndFeel::drawGrainBackground (g, { 0.0f, 0.0f, (float) w, (float) h });

    struct Panel
    {
        juce::Rectangle<float> area;
        const juce::Image& plate;
        juce::Rectangle<float> fallback;
    };

    // The header's drawn plate sits 6 px inside its strip; the others fill their panels.
    const Panel drawn[] {
        { panels.header, skin.headerPlate,
          { panels.header.getX() + 6.0f, panels.header.getY() + 6.0f,
            std::max (panels.header.getWidth() - 12.0f, 0.0f), std::max (panels.header.getHeight() - 12.0f, 0.0f) } },
        { panels.knobs, skin.knobsPlate, panels.knobs },
        { panels.meter, skin.meterPlate, panels.meter },
        { panels.thd, skin.thdPlate, panels.thd },
    };

    for (const auto& panel : drawn)
    {
        drawPanelShadow (g, panel.area);

        if (panel.plate.isValid())
        {
            drawImageInRect (g, panel.plate, panel.area);
        }
        else
        {
            TessivarLookAndFeel::drawPanel (g, panel.fallback, 6.0f);
            drawCornerScrews (g, panel.fallback);
        }
    }

    return background;
}
