/*
 * Two views of one distortion value: a round scope whose trace grows squarer, and an LED ladder
 * with a bar and a percentage. Each polls its atomics about thirty times a second, smooths the
 * value through ThdActivity and repaints when that reports a visible change. The drawing routines
 * work from the size, value and state passed to them. The atomics are held as plain pointers, so
 * they must outlive the display.
 */
#include "TessivarThdDisplays.h"

#include "JuceCompat.h"
#include "SkinColours.h"
#include "TessivarLookAndFeel.h"

#include <cmath>

namespace
{
constexpr int tickIntervalMs = 33;
// The share of the remaining distance covered per tick. A jump from 0 to 1 shows 0.45 and then
// about 0.70, while a drop from 1 shows 0.9 and then 0.81. Being per tick, both speeds change with
// the timer interval.
constexpr float riseRate = 0.45f;
constexpr float fallRate = 0.1f;
constexpr float repaintThreshold = 0.0015f;
constexpr float dimLevel = 0.18f;

juce::Colour accentColour (bool active, float displayValue)
{
    // With the power off the colour is a fixed grey, whatever the value still decaying underneath.
    return active ? TessivarLookAndFeel::meterColourRamp (displayValue) : SkinColours::textDim;
}

juce::Font boldSans (float height, float kerning = 0.0f)
{
    return tessivar::makeFont (tessivar::FontOptions ({}, height, juce::Font::bold).withKerningFactor (kerning));
}
} // namespace

//==============================================================================
bool ThdActivity::advance (const std::atomic<float>* thdSource, const std::atomic<float>* powerValue) noexcept
{
    // A missing power parameter counts as on: the display then simply follows the
    // source, which the processor holds at 0 whenever it is not clipping.
    active = powerValue == nullptr || powerValue->load() > 0.5f;

    // A missing source reads as 0, so the display falls to rest.
    auto v = thdSource != nullptr ? thdSource->load() : 0.0f;

    // A NaN would otherwise stick in the smoothed value for ever.
    if (! std::isfinite (v))
        v = v > 0.0f ? 1.0f : 0.0f;

    // By now a NaN or minus infinity has become 0 and plus infinity 1; finite values out of range
    // are limited here.
    v = juce::jlimit (0.0f, 1.0f, v);

    const auto k = v > displayValue ? riseRate : fallRate;
    displayValue += k * (v - displayValue);

    // Measured against the last value reported, not the previous tick, so a slow drift adds up
    // until it shows. The picture is then at most 0.0015 behind, or 0.15 on the percentage.
    if (std::abs (displayValue - lastPaintedValue) > repaintThreshold || active != lastPaintedActive)
    {
        // The state is recorded as painted before any painting happens, so a caller that gets true
        // has to repaint or the change is lost.
        lastPaintedActive = active;
        lastPaintedValue = displayValue;
        return true;
    }

    return false;
}

//==============================================================================
TessivarThdScope::TessivarThdScope (std::atomic<float>* thdSourceToUse, std::atomic<float>* powerValueToUse)
    : thdSource (thdSourceToUse), powerValue (powerValueToUse)
{
    startTimer (tickIntervalMs);
}

TessivarThdScope::~TessivarThdScope()
{
    // Stopped before the members go, so that no tick reaches a display being destroyed.
    stopTimer();
}

void TessivarThdScope::timerCallback()
{
    if (activity.advance (thdSource, powerValue))
        repaint();
}

void TessivarThdScope::paint (juce::Graphics& g)
{
    paintState (g, getWidth(), getHeight(), activity.getValue(), activity.isActive());
}

void TessivarThdScope::paintState (juce::Graphics& g, int width, int height, float displayValue, bool active)
{
    const auto w = (float) width;
    const auto h = (float) height;
    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;
    const auto r = 0.46f * juce::jmin (w, h);

    // Multiplies the opacity of the tint, cross-hairs and trace, so all of them fade together when
    // inactive.
    const auto level = active ? 1.0f : dimLevel;
    const auto c = accentColour (active, displayValue);
    const juce::Rectangle<float> disc (cx - r, cy - r, 2.0f * r, 2.0f * r);

    g.setColour (juce::Colour (0xFF08090Au));
    g.fillEllipse (disc);

    g.setColour (c.withAlpha (0.1f * level));
    g.fillEllipse (disc);

    g.setColour (c.withAlpha (0.12f * level));
    g.drawLine (cx - 0.8f * r, cy, cx + 0.8f * r, cy, 0.6f);
    g.drawLine (cx, cy - 0.8f * r, cx, cy + 0.8f * r, 0.6f);

    // The trace keeps the shape of the decaying value even while dimmed.
    const auto drive = 7.0f * displayValue + 1.0f;
    // The largest height the shaped sine can reach. Dividing by it keeps the peaks at 0.62 of the
    // radius while the drive goes from 1, a slightly rounded sine, to 8, nearly a square wave. A
    // drive of at least 1 also keeps this divisor away from zero.
    const auto norm = std::tanh (drive);
    constexpr int numPoints = 48;
    juce::Path trace;

    for (int i = 0; i < numPoints; ++i)
    {
        const auto t = (float) i / (float) (numPoints - 1);
        const auto x = cx - 0.85f * r + 1.7f * r * t;
        // Two full cycles across the disc; subtracted because screen y grows downwards.
        const auto y = cy - 0.62f * r * std::tanh (drive * std::sin (4.0f * juce::MathConstants<float>::pi * t)) / norm;

        if (i == 0)
            trace.startNewSubPath (x, y);
        else
            trace.lineTo (x, y);
    }

    // A wide faint stroke under the narrow bright one gives the trace its glow.
    g.setColour (c.withAlpha (0.3f * level));
    g.strokePath (trace, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (c.withAlpha (level));
    g.strokePath (trace, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
TessivarThdMeter::TessivarThdMeter (std::atomic<float>* thdSourceToUse, std::atomic<float>* powerValueToUse,
                                    int numLedsToUse)
    : thdSource (thdSourceToUse), powerValue (powerValueToUse), numLeds (numLedsToUse)
{
    startTimer (tickIntervalMs);
}

TessivarThdMeter::~TessivarThdMeter()
{
    stopTimer();
}

void TessivarThdMeter::timerCallback()
{
    if (activity.advance (thdSource, powerValue))
        repaint();
}

void TessivarThdMeter::paint (juce::Graphics& g)
{
    paintState (g, getWidth(), getHeight(), activity.getValue(), activity.isActive(), numLeds);
}

void TessivarThdMeter::paintState (juce::Graphics& g, int width, int height, float displayValue, bool active,
                                   int numLeds)
{
    const auto w = (float) width;
    const auto h = (float) height;

    // 8 px margin all round; the readout box hugs the right margin and the ladder
    // fills the rest, less an 8 px gap.
    const auto W = juce::jmax (w - 16.0f, 0.0f);
    const auto H = juce::jmax (h - 16.0f, 0.0f);
    // A 300 by 60 meter has W 284 and H 44, so the readout takes 74 and the ladder 202. The LED
    // row is then 18.5 high, the gap 6 and the bar 19.5. The minimums keep every size from going
    // negative: at W of 74 or less the readout takes it all and L is 0.
    const auto B = juce::jmin (W, 74.0f);
    const auto L = (W - B) - juce::jmin (W - B, 8.0f);
    const auto A = juce::jmin (H, 0.42f * H);
    const auto G = juce::jmin (H - A, 6.0f);
    const auto yb = 8.0f + A + G;
    const auto M = H - A - G;

    const auto level = active ? 1.0f : dimLevel;
    const auto c = accentColour (active, displayValue);
    const juce::Rectangle<float> pill (8.0f, 8.0f, L, H);
    const juce::Rectangle<float> pillEdge (8.5f, 8.5f, juce::jmax (L - 1.0f, 0.0f), juce::jmax (H - 1.0f, 0.0f));

    g.setColour (juce::Colour (0xFF0A0A0Au));
    g.fillRoundedRectangle (pill, H / 2.0f);

    g.setColour (SkinColours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (pillEdge, H / 2.0f, 1.2f);

    if (const auto n = numLeds; n > 0)
    {
        // Rounded to the nearest LED: 20 LEDs at 0.33 give 6.6, so 7 are lit.
        const auto lit = active ? (int) std::roundf ((float) n * displayValue) : 0;
        // The width left after the 2 px gaps, shared out and capped at 8. For 20 LEDs in 202 px
        // that is 8.2, so 8, and the 4 px left over are split to centre the row.
        const auto s = juce::jmin ((L - 2.0f * (float) (n - 1)) / (float) n, 8.0f);

        // A ladder too narrow for its LEDs and their gaps shows none rather than
        // inside-out shapes.
        if (s > 0.0f)
        {
            const auto x0 = 8.0f + (L - ((float) n * s + 2.0f * (float) (n - 1))) / 2.0f;
            const auto y = 8.0f + A / 2.0f - s / 2.0f;

            for (int i = 0; i < n; ++i)
            {
                const juce::Rectangle<float> led (x0 + (float) i * (s + 2.0f), y, s, s);

                if (i < lit)
                {
                    // Each LED keeps the colour of its place on the ramp; a single LED sits at its start.
                    const auto position = n > 1 ? (float) i / (float) (n - 1) : 0.0f;
                    TessivarLookAndFeel::drawLed (g, led, TessivarLookAndFeel::meterColourRamp (position), true);
                }
                else
                {
                    g.setColour (juce::Colour (0xFF17191Cu));
                    g.fillEllipse (led);
                    g.setColour (SkinColours::black.withAlpha (0.5f));
                    g.drawEllipse (led, 0.5f);
                }
            }
        }
    }

    g.setColour (juce::Colour (0xFF17191Cu));
    g.fillRoundedRectangle ({ 8.0f, yb, L, M }, M / 2.0f);

    // At 0.2 % or less, or with the power off, the groove stays empty.
    if (active && displayValue > 0.002f)
    {
        const auto b = juce::jmax (displayValue * L, 0.0f);

        if (b > 0.0f)
        {
            // The ramp is stretched over the filled part alone, so the bar's tip has the same
            // colour as the percentage.
            g.setGradientFill (juce::ColourGradient (TessivarLookAndFeel::meterColourRamp (0.0f), 8.0f, yb,
                                                     c, 8.0f + b, yb, false));
            g.fillRoundedRectangle ({ 8.0f, yb, b, M }, M / 2.0f);

            g.setColour (SkinColours::white.withAlpha (0.15f));
            g.fillRoundedRectangle ({ 8.0f, yb, b, juce::jmin (M, 0.4f * M) }, 0.3f * M);
        }
    }

    g.setColour (SkinColours::black.withAlpha (0.5f));
    g.drawRoundedRectangle ({ 8.5f, yb + 0.5f, juce::jmax (L - 1.0f, 0.0f), juce::jmax (M - 1.0f, 0.0f) }, M / 2.0f, 1.0f);

    const auto T = juce::jmin (H, 0.66f * H);
    const auto readoutX = juce::roundToInt (8.0f + W - B);
    const auto readoutW = juce::roundToInt (B);

    g.setColour (c.withAlpha (level));
    g.setFont (boldSans (juce::jmin (0.8f * T, 26.0f)));
    // Shows 0.0% as soon as the power is off, without waiting for the smoothed value to decay.
    const auto percent = active ? (double) displayValue * 100.0 : 0.0;
    g.drawFittedText (juce::String (percent, 1) + "%",
                      juce::Rectangle<int> (readoutX, 8, readoutW, juce::roundToInt (T)),
                      juce::Justification::centred, 1);

    g.setColour (SkinColours::textDim.withAlpha (level));
    g.setFont (boldSans (9.5f, 0.16f));
    g.drawFittedText ("THD",
                      juce::Rectangle<int> (readoutX, juce::roundToInt (T + 8.0f), readoutW, juce::roundToInt (H - T)),
                      juce::Justification::centred, 1);

    // Glass: a faint diagonal sheen and a rim highlight, kept inside the pill.
    g.saveState();
    {
        juce::Path clip;
        clip.addRoundedRectangle (pill, H / 2.0f);
        // The sheen starts left of the pill at its lower edge, so it relies on this clip; the
        // restore afterwards lifts it again.
        g.reduceClipRegion (clip);

        juce::Path sheen;
        sheen.startNewSubPath (8.0f, 8.0f);
        sheen.lineTo (8.0f + 0.35f * L, 8.0f);
        sheen.lineTo (8.0f + 0.15f * L, 8.0f + H);
        sheen.lineTo (8.0f - 0.05f * L, 8.0f + H);
        sheen.closeSubPath();

        g.setColour (SkinColours::white.withAlpha (0.05f));
        g.fillPath (sheen);

        g.setColour (SkinColours::white.withAlpha (0.1f));
        g.drawRoundedRectangle (pillEdge, H / 2.0f, 1.0f);
    }
    g.restoreState();
}
