#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "TessivarAboutOverlay.h"

#include <vector>

namespace
{
// A photograph of the embedded one's size in a colour that nothing else on the card uses.
juce::Image magentaPhotograph()
{
    juce::Image image (juce::Image::RGB, 213, 260, false);
    image.clear (image.getBounds(), juce::Colour (0xFFFF00FFu));
    return image;
}

bool isMagenta (juce::Colour c)
{
    return c.getRed() > 200 && c.getBlue() > 200 && c.getGreen() < 80;
}

// How much warmer than grey a pixel is: the amber ink stands out from the grey plate.
int amberness (juce::Colour c)
{
    return (int) c.getRed() - (int) c.getBlue();
}

class AboutOverlayTest : public ::testing::Test
{
protected:
    AboutOverlayTest()
    {
        savedLauncher = TessivarAboutOverlay::openWebPage;
        TessivarAboutOverlay::openWebPage = [this] (const juce::URL& url) { openedPages.push_back (url.toString (true)); };
        overlay.onClose = [this] { ++closes; };
        overlay.setSize (1100, 630);
    }

    ~AboutOverlayTest() override
    {
        TessivarAboutOverlay::openWebPage = savedLauncher;
    }

    juce::Image render (const juce::Image& photograph)
    {
        overlay.setPhotograph (photograph);
        juce::Image image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
        juce::Graphics g (image);
        overlay.paint (g);
        return image;
    }

    void press (juce::Point<float> position)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), position,
                                      juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                      juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                      juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                      juce::MouseInputSource::defaultTiltY, &overlay, &overlay, now, position, now, 1, false);
        overlay.mouseDown (event);
    }

    std::function<void (const juce::URL&)> savedLauncher;
    std::vector<juce::String> openedPages;
    int closes = 0;
    TessivarAboutOverlay overlay;
};

TEST_F (AboutOverlayTest, LoadsTheEmbeddedPhotographOnceForAllOverlays)
{
    const auto photograph = overlay.getPhotograph();
    ASSERT_TRUE (photograph.isValid());
    EXPECT_EQ (photograph.getWidth(), 213);
    EXPECT_EQ (photograph.getHeight(), 260);

    // A second overlay finds the decoded image in the cache.
    TessivarAboutOverlay another;
    EXPECT_EQ (another.getPhotograph(), photograph);
}

TEST_F (AboutOverlayTest, CardIsCentredAtMostFiveHundredSixtyWideWithMargins)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<float> card;
    };

    const Case cases[] = {
        { 1100, 630, { 270.0f, 12.6f, 560.0f, 604.8f } },
        { 2000, 800, { 720.0f, 16.0f, 560.0f, 768.0f } }, // wide: stays 560, centred
        { 400, 300, { 24.0f, 8.0f, 352.0f, 284.0f } },    // narrow: width less 2 x max (0.06 W, 16)
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        overlay.setSize (c.w, c.h);
        const auto image = render ({});

        // Outside the card only the 0xE6 backdrop; inside, the opaque plate. Sampled at
        // the middle of the side edges and, on the top and bottom edges, just past the
        // rounded corner, left of the text (long paragraphs may run past the card).
        const auto edgeX = juce::roundToInt (c.card.getX() + 10.0f);
        const auto midY = juce::roundToInt (c.card.getCentreY());
        const auto left = c.card.getX(), top = c.card.getY(), right = c.card.getRight(), bottom = c.card.getBottom();

        struct Probe
        {
            int x, y;
            juce::uint8 alpha;
        };

        const Probe probes[] = {
            { (int) std::floor (left) - 1, midY, 0xE6 }, { (int) std::ceil (left), midY, 0xFF },
            { (int) std::ceil (right), midY, 0xE6 },     { (int) std::floor (right) - 1, midY, 0xFF },
            { edgeX, (int) std::floor (top) - 1, 0xE6 }, { edgeX, (int) std::ceil (top), 0xFF },
            { edgeX, (int) std::ceil (bottom), 0xE6 },   { edgeX, (int) std::floor (bottom) - 1, 0xFF },
            { 2, 2, 0xE6 },
        };

        for (const auto& p : probes)
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), p.alpha) << p.x << ", " << p.y;
    }
}

TEST_F (AboutOverlayTest, LinkSitsInTheBottomRowBesideTheBadge)
{
    render ({});
    const auto link = overlay.getLinkBounds();

    EXPECT_FLOAT_EQ (link.getX(), 304.0f);
    EXPECT_NEAR (link.getY(), 542.4f, 1.0e-3f);
    EXPECT_FLOAT_EQ (link.getWidth(), 424.0f);
    EXPECT_FLOAT_EQ (link.getHeight(), 16.0f);
}

TEST_F (AboutOverlayTest, ContentAreaBoundsTheDividerLinkAndUnderline)
{
    const auto image = render ({});

    // The divider at y 92.6 runs across the content, x 304 to 796, and no further.
    const auto plateBrightness = image.getPixelAt (550, 88).getBrightness();
    EXPECT_LT (image.getPixelAt (306, 92).getBrightness(), 0.7f * plateBrightness);
    EXPECT_LT (image.getPixelAt (794, 92).getBrightness(), 0.7f * plateBrightness);
    EXPECT_NEAR (image.getPixelAt (300, 92).getBrightness(), image.getPixelAt (300, 88).getBrightness(), 0.03f);
    EXPECT_NEAR (image.getPixelAt (800, 92).getBrightness(), image.getPixelAt (800, 88).getBrightness(), 0.03f);

    // The link text starts at the content's left edge; its underline (y 555.4) is amber
    // under the text only, not across the whole link rectangle.
    int firstInk = -1;

    for (int x = 296; x < 330 && firstInk < 0; ++x)
        for (int y = 543; y < 558; ++y)
            if (amberness (image.getPixelAt (x, y)) > 100)
            {
                firstInk = x;
                break;
            }

    EXPECT_NEAR (firstInk, 304, 2);
    EXPECT_GT (amberness (image.getPixelAt (310, 555)), 100);
    EXPECT_LT (amberness (image.getPixelAt (700, 555)), 40);
}

TEST_F (AboutOverlayTest, BadgeRingIsCentredBesideTheLink)
{
    const auto image = render ({});

    // Centre (767, 550.4), radius 29: the outer ring is amber in every direction; a
    // rotation about the centre leaves the rings where they are.
    struct Probe
    {
        int x, y;
        bool amber;
    };

    const Probe probes[] = {
        { 767 + 29, 550, true }, { 767 - 29, 550, true }, { 767, 521, true }, { 767, 579, true },
        { 767 + 33, 550, false }, { 767 - 33, 550, false }, { 767, 517, false }, { 767, 584, false },
    };

    for (const auto& p : probes)
        EXPECT_EQ (amberness (image.getPixelAt (p.x, p.y)) > 80, p.amber) << p.x << ", " << p.y;
}

TEST_F (AboutOverlayTest, PhotographFillsItsTruncatedRectangleAboveTheBottomRow)
{
    const auto image = render (magentaPhotograph());

    // Photo rectangle (518.87, 437.4, 62.26, 76), drawn into (518, 437, 62, 76).
    EXPECT_TRUE (isMagenta (image.getPixelAt (549, 475)));

    struct Probe
    {
        int x, y;
        bool magenta;
    };

    const Probe probes[] = {
        { 521, 475, true }, { 579, 475, true }, { 549, 439, true }, { 549, 511, true },
        { 516, 475, false }, { 581, 475, false }, { 549, 435, false }, { 549, 514, false },
        // The drawn size is truncated: the image stops at column 580 and row 513,
        // although the clip and the outline reach a little further.
        { 518, 475, false }, { 580, 475, false }, { 549, 513, false },
    };

    for (const auto& p : probes)
        EXPECT_EQ (isMagenta (image.getPixelAt (p.x, p.y)), p.magenta) << p.x << ", " << p.y;
}

TEST_F (AboutOverlayTest, WithoutAPhotographNothingElseMoves)
{
    const auto with = render (magentaPhotograph());
    const auto without = render ({});
    const juce::Rectangle<int> photoArea (516, 435, 67, 81);

    EXPECT_FALSE (isMagenta (without.getPixelAt (549, 475)));

    int differencesOutside = 0, differencesInside = 0;

    for (int y = 0; y < 630; ++y)
        for (int x = 0; x < 1100; ++x)
            if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
                ++(photoArea.contains (x, y) ? differencesInside : differencesOutside);

    EXPECT_EQ (differencesOutside, 0);
    EXPECT_GT (differencesInside, 62 * 70);
}

TEST_F (AboutOverlayTest, PaintsTheSamePixelsEveryTime)
{
    const auto first = render (magentaPhotograph());
    const auto second = render (magentaPhotograph());

    for (int y = 0; y < 630; y += 3)
        for (int x = 0; x < 1100; x += 3)
            ASSERT_EQ (first.getPixelAt (x, y), second.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (AboutOverlayTest, PressOnTheLinkOpensTheMakersPageAndAnyOtherPressCloses)
{
    render (magentaPhotograph());

    struct Case
    {
        const char* what;
        juce::Point<float> where;
        bool opensPage;
    };

    const Case cases[] = {
        { "link, left end", { 304.0f, 542.4f }, true },
        { "link, right of its text", { 727.9f, 558.3f }, true },
        { "just left of the link", { 303.9f, 550.0f }, false },
        { "just right of the link", { 728.0f, 550.0f }, false },
        { "just above the link", { 400.0f, 542.35f }, false },
        { "just below the link", { 400.0f, 558.45f }, false },
        { "badge", { 767.0f, 550.0f }, false },
        { "photograph", { 549.0f, 475.0f }, false },
        { "card", { 550.0f, 300.0f }, false },
        { "backdrop", { 10.0f, 10.0f }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openedPages.clear();
        closes = 0;

        press (c.where);

        if (c.opensPage)
        {
            ASSERT_EQ (openedPages.size(), 1u);
            EXPECT_EQ (openedPages.front(), "https://brisquel.example/");
            EXPECT_EQ (closes, 0);
        }
        else
        {
            EXPECT_TRUE (openedPages.empty());
            EXPECT_EQ (closes, 1);
        }
    }
}

TEST_F (AboutOverlayTest, BeforeTheFirstPaintEveryPressCloses)
{
    for (auto where : { juce::Point<float> (0.0f, 0.0f), juce::Point<float> (305.0f, 550.0f), juce::Point<float> (550.0f, 300.0f) })
        press (where);

    EXPECT_EQ (closes, 3);
    EXPECT_TRUE (openedPages.empty());
}

TEST_F (AboutOverlayTest, OnANarrowOverlayTheLinkCannotBeHit)
{
    // At 100 wide the content is 57.12 wide, less than the 68 of the badge part.
    overlay.setSize (100, 630);
    render ({});
    EXPECT_LT (overlay.getLinkBounds().getWidth(), 0.0f);

    for (int x = 0; x < 100; x += 2)
        for (int y = 500; y < 630; y += 2)
            press ({ (float) x, (float) y });

    EXPECT_TRUE (openedPages.empty());
    EXPECT_EQ (closes, 50 * 65);
}

TEST_F (AboutOverlayTest, APressWithoutAnOwnerDoesNothing)
{
    overlay.onClose = nullptr;
    render ({});
    press ({ 10.0f, 10.0f });
    EXPECT_TRUE (openedPages.empty());
}
} // namespace
