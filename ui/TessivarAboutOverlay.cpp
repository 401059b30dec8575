/*
 * Dims whatever lies behind the overlay and draws a centred card over it with the product's texts,
 * a web link, a stamped badge and a photograph. Painting does the layout as well: it carves the
 * card from the bottom up, then lets the paragraphs flow down, each starting from the y the one
 * before returned. It also stores the link's rectangle, which the mouse handler tests, so a press
 * is judged by the layout last painted. The photograph's reduced copy is made when the photograph
 * is set; painting only looks it up.
 */
#include "TessivarAboutOverlay.h"

#include "JuceCompat.h"
#include "PrefilteredImage.h"
#include "SkinColours.h"
#include "TessivarLookAndFeel.h"
#include "TessivarVersion.h"

#include "BinaryData.h"

namespace
{
const char* const linkText = "Visit brisquel.example";
// The version macro has to be a string literal, since the compiler joins it to its neighbours here
// and in the card's header.
const char* const footerText = "Tessivar " TESSIVAR_VERSION_STRING " - Brisquel System";

const char* const introParagraph =
    "Tessivar is a FET-style mastering compressor, built for fast, characterful gain reduction on full mixes.";

const char* const thresholdParagraph =
    "There is no exposed Threshold. The Input knob drives the detector directly, just like classic studio "
    "hardware. Five fixed ratios plus All Buttons In recreate the broken up, aggressive character engineers "
    "have chased for decades.";

const char* const sidechainParagraph =
    "The detector sidechain is a single high pass filter, nothing more, just enough to keep the low end from "
    "pumping the compressor.";

// UTF-8, with U+2022 bullets between the features.
const char* const featureLine =
    "Feedforward FET Detection \xe2\x80\xa2 2:1 / 4:1 / 8:1 / 12:1 / 20:1 / All Buttons In \xe2\x80\xa2 "
    "Sidechain High-Pass \xe2\x80\xa2 Dynamic FET Colouration \xe2\x80\xa2 Diode Gain Reduction Metering "
    "\xe2\x80\xa2 Analog VU Metering (IN / GR / OUT)";

const char* const philosophyHeading = "The Brisquel System Philosophy";

const char* const calibrationParagraph =
    "At Brisquel System, calibration is not a final adjustment. It is part of the engineering process itself.";

const char* const precisionParagraph =
    "Every tool is designed, measured, tested and calibrated with meticulous attention to precision and "
    "repeatability.";

// JUCE adds this as extra distance between lines; it is not a multiple of the line height.
constexpr float paragraphLineSpacing = 1.3f;

// The kerning is a fraction of the font height added after each character: 0.12 at 28 px spreads
// the title by about 3.4 px a letter.
juce::Font sans (float height, int style, float kerning = 0.0f)
{
    return tessivar::makeFont (tessivar::FontOptions ({}, height, style).withKerningFactor (kerning));
}

// JUCE's plain const char* constructor expects ASCII, so the bullets' bytes have to be declared as
// UTF-8. The other texts are pure ASCII and convert directly.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}
// The photograph's strip at the bottom of the card, and so the photograph's height.
constexpr float photoHeight = 76.0f;
} // namespace

// One function serves every overlay, so assigning another changes what the link does in all of
// them; an empty one makes the link do nothing.
std::function<void (const juce::URL&)> TessivarAboutOverlay::openWebPage = [] (const juce::URL& url)
{
    // A page that cannot be opened is simply not shown.
    url.launchInDefaultBrowser();
};

TessivarAboutOverlay::TessivarAboutOverlay()
{
    setPhotograph (juce::ImageCache::getFromMemory (BinaryData::fennorak_about_png, BinaryData::fennorak_about_pngSize));
}

// Accepts a null image: the old copy is let go and paint leaves the photograph's strip out.
void TessivarAboutOverlay::setPhotograph (const juce::Image& photograph)
{
    aboutImage = photograph;
    // paint never reads this member. Holding the copy here keeps its reference count above one, so
    // the shared cache does not evict it when over budget.
    photoAtSize = {};

    // The photograph is always 76 px high, at a third of its size: reduced once, here.
    if (aboutImage.isValid())
        photoAtSize = PrefilteredImage::get (aboutImage, (int) (photoHeight * (float) aboutImage.getWidth() / (float) aboutImage.getHeight()),
                                             (int) photoHeight);

    repaint();
}

TessivarAboutOverlay::~TessivarAboutOverlay() = default;

// The link is tested first and returns, so following it leaves the overlay open. A press anywhere
// else, on the card too, asks the owner to close it.
void TessivarAboutOverlay::mouseDown (const juce::MouseEvent& event)
{
    if (linkBounds.contains (event.position))
    {
        if (openWebPage)
            openWebPage (juce::URL (webAddress));

        return;
    }

    if (onClose)
        onClose();
}

void TessivarAboutOverlay::paint (juce::Graphics& g)
{
    using juce::Justification;
    using juce::Rectangle;

    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    // The cast picks the byte overload of withAlpha; a bare integer would be ambiguous with the
    // float one. 0xE6 is 230 of 255, about 90% opaque.
    g.setColour (SkinColours::black.withAlpha ((juce::uint8) 0xE6));
    g.fillRect (Rectangle<float> (0.0f, 0.0f, W, H));

    // The card keeps a margin on every side and never grows wider than 560.
    const auto marginX = juce::jmax (0.06f * W, 16.0f);
    const auto marginY = juce::jmax (0.02f * H, 8.0f);
    // At 1100 x 630 the margins are 66 and 12.6, leaving 968 x 604.8, which the next line narrows
    // to 560 x 604.8.
    auto card = Rectangle<float> (0.0f, 0.0f, W, H).reduced (marginX, marginY);
    card = card.withSizeKeepingCentre (juce::jmin (560.0f, card.getWidth()), card.getHeight());

    TessivarLookAndFeel::drawPanel (g, card, 8.0f);

    g.setColour (SkinColours::amber.withAlpha ((juce::uint8) 0x80));
    // The stroke straddles its path, so half a pixel of inset keeps the 1 px outline inside the
    // card.
    g.drawRoundedRectangle (card.reduced (0.5f), 8.0f, 1.0f);

    TessivarLookAndFeel::drawKnobCap (g, { card.getX() + 14.0f, card.getY() + 14.0f }, 4.0f);
    TessivarLookAndFeel::drawKnobCap (g, { card.getRight() - 14.0f, card.getY() + 14.0f }, 4.0f);
    TessivarLookAndFeel::drawKnobCap (g, { card.getX() + 14.0f, card.getBottom() - 14.0f }, 4.0f);
    TessivarLookAndFeel::drawKnobCap (g, { card.getRight() - 14.0f, card.getBottom() - 14.0f }, 4.0f);

    // Content, carved from the bottom up: footer, bottom row (link and badge), then the body.
    const auto pad = juce::jmin (0.08f * card.getWidth(), 34.0f);
    // Stays whole while body is used up, because the rule and the paragraphs take their left edge
    // and width from it. For a 560 px card the pad is 34 and the content 492 wide.
    const auto content = card.reduced (pad, 20.0f);
    auto body = content;
    const auto footer = body.removeFromBottom (14.0f);
    body.removeFromBottom (4.0f);
    auto bottomRow = body.removeFromBottom (58.0f);
    body.removeFromBottom (8.0f);

    // On a row narrower than the badge this goes negative and the link vanishes.
    const auto linkPart = bottomRow.removeFromLeft (bottomRow.getWidth() - 68.0f);
    auto badgeArea = bottomRow;
    badgeArea.removeFromLeft (10.0f);
    const auto badgeCentre = badgeArea.getCentre();
    const auto cx = badgeCentre.x;
    const auto cy = badgeCentre.y;
    // With room to spare the badge area is 58 x 58, so R is 29. Everything in the badge is a
    // multiple of R and shrinks with it.
    const auto R = juce::jmin (badgeArea.getWidth(), badgeArea.getHeight()) / 2.0f;
    // Kept for mouseDown. The pressable area is 16 px high and runs the full width of the link's
    // part of the row, past the end of the text.
    linkBounds = linkPart.withSizeKeepingCentre (linkPart.getWidth(), 16.0f);

    g.setColour (SkinColours::amber);
    g.setFont (sans (15.0f, juce::Font::bold, 0.04f));
    g.drawFittedText (linkText, linkBounds.toNearestInt(), Justification::centredLeft, 1);

    // Measured with the font just set, so this must follow the link's setFont.
    const auto underlineWidth = tessivar::getStringWidth (g.getCurrentFont(), linkText);
    g.drawLine (linkBounds.getX(), linkBounds.getBottom() - 3.0f,
                linkBounds.getX() + underlineWidth, linkBounds.getBottom() - 3.0f, 1.0f);

    // The badge is stamped on at a slight angle.
    g.saveState();
    {
        // Minus 8 degrees about the badge's centre, which turns it anticlockwise. The transform
        // lasts until restoreState, without which everything drawn later would be tilted too.
        g.addTransform (juce::AffineTransform::rotation (-0.13962634f, cx, cy));
        g.setColour (SkinColours::amber.withAlpha ((juce::uint8) 0xD1));

        g.drawEllipse (cx - R, cy - R, 2.0f * R, 2.0f * R, 1.8f);
        g.drawEllipse (cx - 0.82f * R, cy - 0.82f * R, 1.64f * R, 1.64f * R, 0.9f);

        g.setFont (sans (0.3f * R, juce::Font::bold, 0.08f));
        g.drawFittedText ("CALIBRATED", Rectangle<float> (cx - 0.78f * R, cy - 0.52f * R, 1.56f * R, 0.4f * R).toNearestInt(),
                          Justification::centred, 1);

        g.setFont (sans (0.2f * R, juce::Font::bold, 0.04f));
        g.drawFittedText ("BRISQUEL", Rectangle<float> (cx - 0.7f * R, cy + 0.06f * R, 1.4f * R, 0.32f * R).toNearestInt(),
                          Justification::centred, 1);
        g.drawFittedText ("SYSTEM", Rectangle<float> (cx - 0.7f * R, cy + 0.36f * R, 1.4f * R, 0.3f * R).toNearestInt(),
                          Justification::centred, 1);

        // Worn ink: a fixed scatter of faint specks, the same on every paint.
        for (int i = 0; i < 46; ++i)
        {
            // 46 steps of 0.151 radians go just over one full turn. The sines stand in for random
            // numbers: distance stays between 0.32 R and 0.98 R, inside the outer ring, and alpha
            // between 0 and 0.16.
            const auto angle = 0.151f * (float) i;
            const auto distance = (0.66f * std::abs (std::sin (2.3f * (float) i)) + 0.32f) * R;
            g.setColour (SkinColours::amber.withAlpha (std::abs (std::sin (1.7f * (float) i)) * 0.16f));
            g.fillEllipse (cx + distance * std::cos (angle) - 0.6f, cy + distance * std::sin (angle) - 0.6f, 1.2f, 1.2f);
        }
    }
    g.restoreState();

    // Without a photograph nothing is carved here, which leaves the text 86 px more room.
    if (aboutImage.isValid())
    {
        const auto strip = body.removeFromBottom (photoHeight);
        body.removeFromBottom (10.0f);

        // Hides the constant of the same name from here on: the strip is lower than 76 px when the
        // body has less than that left.
        const auto photoHeight = strip.getHeight();
        // Must give the same whole-pixel size as setPhotograph, because the cache matches width
        // and height exactly. A 600 x 228 picture comes to 200 x 76 in both places.
        const auto photoWidth = photoHeight * (float) aboutImage.getWidth() / (float) aboutImage.getHeight();
        const auto photo = Rectangle<float> (photoWidth, photoHeight).withCentre (strip.getCentre());

        g.saveState();
        {
            juce::Path clip;
            clip.addRoundedRectangle (photo, 6.0f);
            // Rounds the picture's corners. The clip has to be undone before the outline and the
            // texts below are drawn.
            g.reduceClipRegion (clip);
            // The copy made when the overlay was built; the full image only if none was.
            auto source = PrefilteredImage::find (aboutImage, (int) photo.getWidth(), (int) photo.getHeight());
            // Reached when the strip was cut short: at 50 px high the 600 x 228 picture would need
            // a 131 x 50 copy, which nobody made, and painting must not make one.
            if (! source.isValid())
                source = aboutImage;

            g.drawImage (source, (int) photo.getX(), (int) photo.getY(), (int) photo.getWidth(), (int) photo.getHeight(),
                         0, 0, source.getWidth(), source.getHeight());
        }
        g.restoreState();

        g.setColour (SkinColours::amber.withAlpha ((juce::uint8) 0x66));
        g.drawRoundedRectangle (photo, 6.0f, 1.0f);
    }

    g.setColour (SkinColours::textDim.withAlpha ((juce::uint8) 0xBF));
    g.setFont (sans (11.0f, juce::Font::plain, 0.06f));
    g.drawFittedText (footerText, footer.toNearestInt(), Justification::centred, 1);

    auto header = body.removeFromTop (30.0f);
    // Taken off before the title is drawn, so the title is fitted into what is left and cannot run
    // under the version.
    const auto versionBox = header.removeFromRight (60.0f);

    g.setColour (SkinColours::textDim);
    g.setFont (sans (12.0f, juce::Font::bold, 0.08f));
    g.drawFittedText ("v" TESSIVAR_VERSION_STRING, versionBox.toNearestInt(), Justification::centredRight, 1);

    g.setColour (SkinColours::amber);
    g.setFont (sans (28.0f, juce::Font::bold, 0.12f));
    g.drawFittedText ("ABOUT TESSIVAR", header.toNearestInt(), Justification::centredLeft, 1);

    g.setColour (SkinColours::gold.withAlpha ((juce::uint8) 0xD9));
    g.setFont (sans (16.0f, juce::Font::italic, 0.1f));
    const auto taglineRow = body.removeFromTop (20.0f);
    g.drawFittedText ("Compression, weaponized.", taglineRow.toNearestInt(), Justification::centredLeft, 1);

    body.removeFromTop (10.0f);
    g.setColour (SkinColours::black.withAlpha ((juce::uint8) 0x99));
    g.drawLine (content.getX(), body.getY(), content.getRight(), body.getY(), 1.0f);
    body.removeFromTop (10.0f);

    // The paragraphs flow down from here unbounded: a text too long for the card
    // runs on over whatever lies below it.
    const auto bodyFont = sans (16.0f, juce::Font::plain);
    const auto featureFont = sans (14.5f, juce::Font::plain);
    const auto headingFont = sans (19.0f, juce::Font::bold);
    const auto x = content.getX();
    const auto width = content.getWidth();

    // The zero height is harmless, as drawParagraph reads only the position and width. It returns
    // the text's bottom edge, to which the calls below add their gaps.
    auto paragraph = [&] (const juce::String& text, float top, const juce::Font& font, juce::Colour colour)
    {
        return drawParagraph (g, text, { x, top, width, 0.0f }, font, colour, paragraphLineSpacing);
    };

    auto y = paragraph (introParagraph, body.getY(), bodyFont, SkinColours::textLight);
    y = paragraph (thresholdParagraph, y + 8.0f, bodyFont, SkinColours::textLight);
    y = paragraph (sidechainParagraph, y + 8.0f, bodyFont, SkinColours::textLight);
    y = paragraph (utf8 (featureLine), y + 6.0f, featureFont, SkinColours::amber);

    const auto headingTop = y + 14.0f;
    g.setColour (SkinColours::gold);
    g.setFont (headingFont);
    g.drawFittedText (philosophyHeading, Rectangle<float> (x, headingTop, width, 18.0f).toNearestInt(),
                      Justification::centredLeft, 1);

    // The heading's box is 18 px high, so 22 px from its top leaves a gap of 4.
    y = paragraph (calibrationParagraph, headingTop + 22.0f, bodyFont, SkinColours::textLight);
    paragraph (precisionParagraph, y + 8.0f, bodyFont, SkinColours::textLight);
}

// Draws word-wrapped text from the top of area and returns the y just below it; text may run past
// the area's height.
float drawParagraph (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Font font, juce::Colour colour, float lineSpacing)
{
    juce::AttributedString attributed;
    attributed.append (text, font, colour);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setLineSpacing (lineSpacing);

    juce::TextLayout layout;
    // The height limit is far out of reach, so getHeight afterwards gives the height of the
    // wrapped text itself.
    layout.createLayout (attributed, area.getWidth(), 10000000.0f);

    const auto layoutHeight = layout.getHeight();
    layout.draw (g, { area.getX(), area.getY(), area.getWidth(), juce::jmax (layoutHeight, 0.0f) });

    return area.getY() + layoutHeight;
}
