/*
 * Three small components that paint themselves from toggle state and their current size. The
 * film-strip switch gets a reduced copy of its strip whenever the strip or the bounds change, and
 * painting looks that copy up by strip, frame count and side. The LED keeps no state and asks its
 * source button at each paint. The rubber key is drawn from shapes alone, using its on and pressed
 * states.
 */
#include "TessivarButtons.h"

#include "JuceCompat.h"
#include "PrefilteredImage.h"
#include "SkinColours.h"
#include "TessivarLookAndFeel.h"

//==============================================================================
TessivarImageButton::TessivarImageButton (const juce::String& buttonName)
    : juce::Button (buttonName)
{
    // JUCE buttons do not toggle on a click by default, and paintButton picks its frame from the
    // toggle state.
    setClickingTogglesState (true);
}

TessivarImageButton::~TessivarImageButton() = default;

void TessivarImageButton::setFilmStrip (juce::Image strip, int frames)
{
    filmStrip = std::move (strip);
    // A zero or negative count would divide by zero when picking the frame.
    numFrames = juce::jmax (1, frames);
    // The strip can arrive before or after the bounds, so resized prepares the copy too. The frame
    // count must be set by now, as the reduction uses it.
    prepareStripAtSize();
    repaint();
}

int TessivarImageButton::frameSide() const
{
    // Must equal the rounded side in paintButton, or the lookup there asks for a size that was not
    // prepared.
    return juce::jmin (getWidth(), getHeight());
}

void TessivarImageButton::resized()
{
    prepareStripAtSize();
}

// The switch's frames are five times larger than the button: reduced once per size.
void TessivarImageButton::prepareStripAtSize()
{
    stripAtSize = filmStrip.isValid() ? PrefilteredImage::getFilmStrip (filmStrip, numFrames, frameSide()) : juce::Image();
}

void TessivarImageButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (filmStrip.isNull())
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto side = juce::jmin (w, h);

    // The copy made for this size; the full strip only if none was made.
    auto strip = PrefilteredImage::findFilmStrip (filmStrip, numFrames, juce::roundToInt (side));
    if (! strip.isValid())
        strip = filmStrip;

    // Measured on the strip actually chosen, since the reduced copy has smaller frames. With 2
    // frames in a strip 400 px high, each is 200 px and the on state draws from row 200.
    const auto frameHeight = strip.getHeight() / numFrames;
    const auto frame = getToggleState() ? numFrames - 1 : 0;

    g.drawImage (strip,
                 juce::roundToInt (w * 0.5f - side * 0.5f), juce::roundToInt (h * 0.5f - side * 0.5f),
                 juce::roundToInt (side), juce::roundToInt (side),
                 0, frame * frameHeight, strip.getWidth(), frameHeight);
}

//==============================================================================
TessivarPowerLed::TessivarPowerLed() = default;
TessivarPowerLed::~TessivarPowerLed() = default;

void TessivarPowerLed::paint (juce::Graphics& g)
{
    // With no source button the LED is drawn unlit.
    const auto lit = sourceButton != nullptr && sourceButton->getToggleState();

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto side = juce::jmin (w, h);

    TessivarLookAndFeel::drawLed (g, { w * 0.5f - side * 0.5f, h * 0.5f - side * 0.5f, side, side },
                                  SkinColours::ledGreen, lit);
}

//==============================================================================
TessivarRubberButton::TessivarRubberButton (const juce::String& label)
    : juce::Button (label),
      labelText (label),
      speckleSeed (label.hashCode())
{
    setClickingTogglesState (true);
}

TessivarRubberButton::~TessivarRubberButton() = default;

void TessivarRubberButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto corner = 0.22f * h;
    const auto on = getToggleState();

    // The body drops 1 px while pressed, and the dark base below stays put. A 60 x 30 key has a 57
    // x 27 body at y 1.5, or 2.5 when pressed.
    const juce::Rectangle<float> body (1.5f, 1.5f + (shouldDrawButtonAsDown ? 1.0f : 0.0f),
                                       juce::jmax (w - 3.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f));

    auto bodyColour = on ? SkinColours::amber.darker (0.55f) : juce::Colour (0xFF232527u);

    if (shouldDrawButtonAsDown)
        bodyColour = bodyColour.darker (0.25f);

    g.setColour (SkinColours::black.withAlpha (0.5f));
    g.fillRoundedRectangle ({ 0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }, corner);

    g.setColour (bodyColour);
    g.fillRoundedRectangle (body, corner);

    // A fresh generator each paint keeps the texture identical from frame to frame.
    g.setColour (SkinColours::black.withAlpha (0.05f));
    juce::Random rng ((juce::int64) speckleSeed);

    for (int i = 0; i < 40; ++i)
    {
        const auto x = 1.5f + rng.nextFloat() * body.getWidth();
        // Measured from the body's top, so the speckles move down with it.
        const auto y = body.getY() + rng.nextFloat() * body.getHeight();
        g.fillEllipse (x, y, 1.1f, 1.1f);
    }

    g.setColour (SkinColours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (body.reduced (0.5f), corner, 1.0f);

    // Rounding the caption box keeps it still while the body drops by a pixel.
    const auto captionArea = body.reduced (4.0f);
    // The top is 5.5 at rest and 6.5 pressed; roundToInt takes halves to the even number, so both
    // give 6.
    const juce::Rectangle<int> captionBox (juce::roundToInt (captionArea.getX()), juce::roundToInt (captionArea.getY()),
                                           juce::roundToInt (captionArea.getWidth()),
                                           juce::roundToInt (captionArea.getHeight()));

    g.setColour (on ? SkinColours::textLight : SkinColours::textDim);
    // A 27 px body gives text about 6.5 px high; the 11 px cap takes over from about 46 px.
    g.setFont (tessivar::makeFont (tessivar::FontOptions ({}, juce::jmin (body.getHeight() * 0.24f, 11.0f), juce::Font::bold)
                                       .withKerningFactor (0.1f)));
    g.drawText (labelText.toUpperCase(), captionBox, juce::Justification::centred, false);
}
