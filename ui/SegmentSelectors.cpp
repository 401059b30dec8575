/*
 * Turns a component's size and settings into press-to-select segments. Both selectors hold their
 * own state and pack it into a fresh SelectorGeometry for each paint or press, which the shared
 * free functions use to draw the segments or find the one hit. The layout is not cached, so a
 * resize needs no handling here. A press changes the selection and then calls onChange, while
 * setSelectedIndex changes it silently.
 */
#include "SegmentSelectors.h"

#include "TessivarLookAndFeel.h"
#include "JuceCompat.h"

namespace
{
// What the two selectors share; each passes its own numbers.
struct SelectorGeometry
{
    float width = 0.0f;
    float height = 0.0f;
    bool vertical = false;
    bool useCustomSegments = false;
    const SegmentExtent* segments = nullptr;
    int numSegments = 0;
    float gap = 0.0f;
};

// The one segment rectangle that both paint and the hit test use, so what is drawn
// is exactly what answers a press.
juce::Rectangle<float> segmentBounds (const SelectorGeometry& geo, int index)
{
    // Custom extents are fractions of the long side and ignore the gap: 0.25 to 0.5 on a 400 px
    // wide selector covers x 100 to 200.
    if (geo.useCustomSegments)
    {
        const auto& seg = geo.segments[index];

        if (geo.vertical)
            return { 0.0f, seg.start * geo.height, geo.width, (seg.end - seg.start) * geo.height };

        return { seg.start * geo.width, 0.0f, (seg.end - seg.start) * geo.width, geo.height };
    }

    const auto longSide = geo.vertical ? geo.height : geo.width;
    // The gaps are taken out first and the rest is split evenly: 320 px with six segments and a
    // gap of 4 leaves 300, so each is 50 wide and index 2 starts at 2 * 54 = 108.
    const auto size = (longSide - (float) (geo.numSegments - 1) * geo.gap) / (float) geo.numSegments;
    const auto offset = (float) index * (size + geo.gap);

    if (geo.vertical)
        return { 0.0f, offset, geo.width, size };

    return { offset, 0.0f, size, geo.height };
}

void paintSegments (juce::Graphics& g, const SelectorGeometry& geo, int selectedIndex,
                    const juce::StringArray& labels, float kerning)
{
    constexpr float cornerSize = 3.0f;

    for (int i = 0; i < geo.numSegments; ++i)
    {
        const auto selected = (i == selectedIndex);
        // One pixel in from the segment on each side, so the rim's stroke and the body dropped by
        // one pixel both stay inside it.
        const auto r = segmentBounds (geo, i).reduced (1.0f);
        // The lit segment reads as pressed in: body and caption drop, the rim stays.
        const auto body = selected ? r.translated (0.0f, 1.0f) : r;

        const auto topColour = selected ? SkinColours::surface.brighter (0.05f) : SkinColours::panelDark;
        g.setGradientFill (juce::ColourGradient (topColour, body.getX(), body.getY(),
                                                 SkinColours::deepShade, body.getX(), body.getBottom(), false));
        g.fillRoundedRectangle (body, cornerSize);

        if (selected)
        {
            g.setColour (SkinColours::amber.withAlpha (0.1f));
            g.fillRoundedRectangle (body, cornerSize);
        }

        g.setColour (SkinColours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (r, cornerSize, 1.0f);

        const auto font = tessivar::makeFont (tessivar::FontOptions ({}, 11.0f, juce::Font::bold)
                                                  .withKerningFactor (kerning));
        TessivarLookAndFeel::drawEngravedText (g, labels[i], body, font, juce::Justification::centred);
    }
}

// Index of the segment under the point, or -1 for a gap or outside.
int segmentAt (const SelectorGeometry& geo, juce::Point<float> p)
{
    // Rectangle::contains leaves out the right and bottom edges, so where two custom segments
    // touch, the shared edge belongs to the later one; if extents overlap, the lower index wins.
    for (int i = 0; i < geo.numSegments; ++i)
        if (segmentBounds (geo, i).contains (p))
            return i;

    return -1;
}

template <size_t N>
SelectorGeometry geometryOf (const juce::Component& selector, bool vertical, bool useCustomSegments,
                             const std::array<SegmentExtent, N>& segments, float gap)
{
    // Filled by position, in the order of the struct's fields. The extents are borrowed from the
    // selector's array, so the result must not outlive it.
    return { (float) selector.getWidth(), (float) selector.getHeight(), vertical, useCustomSegments,
             segments.data(), (int) N, gap };
}

// A press on a segment selects it and reports it; a press in a gap or outside does nothing.
void pressSegment (juce::Component& selector, const SelectorGeometry& geo, juce::Point<float> p,
                   int& selectedIndex, const std::function<void (int)>& onChange)
{
    const auto hit = segmentAt (geo, p);

    if (hit < 0)
        return;

    // Stored before the callback runs, so code called from onChange that sets another index has
    // the last word. Pressing the segment already selected reports it again.
    selectedIndex = hit;
    selector.repaint();

    if (onChange)
        onChange (hit);
}

constexpr float meterModeGap = 5.0f;
constexpr float ratioGap = 4.0f;
constexpr float meterModeKerning = 0.08f;
constexpr float ratioKerning = 0.06f;
} // namespace

//==============================================================================
RatioSelector::RatioSelector() = default;
RatioSelector::~RatioSelector() = default;

void RatioSelector::setVertical (bool shouldBeVertical)
{
    vertical = shouldBeVertical;
    repaint();
}

void RatioSelector::setSegments (const std::array<SegmentExtent, numSegments>& newSegments)
{
    segments = newSegments;
    // Nothing in this class clears the flag, so from the first call on the even split and ratioGap
    // no longer apply.
    useCustomSegments = true;
    repaint();
}

void RatioSelector::setSelectedIndex (int newIndex)
{
    // Not range-checked: an index that matches no segment, such as -1, leaves them all unlit.
    selectedIndex = newIndex;
    repaint();
}

void RatioSelector::mouseDown (const juce::MouseEvent& event)
{
    pressSegment (*this, geometryOf (*this, vertical, useCustomSegments, segments, ratioGap),
                  event.position, selectedIndex, onChange);
}

void RatioSelector::paint (juce::Graphics& g)
{
    paintSegments (g, geometryOf (*this, vertical, useCustomSegments, segments, ratioGap),
                   selectedIndex, labels, ratioKerning);
}

//==============================================================================
MeterModeSelector::MeterModeSelector() = default;
MeterModeSelector::~MeterModeSelector() = default;

void MeterModeSelector::setVertical (bool shouldBeVertical)
{
    vertical = shouldBeVertical;
    repaint();
}

void MeterModeSelector::setSelectedIndex (int newIndex)
{
    selectedIndex = newIndex;
    repaint();
}

void MeterModeSelector::mouseDown (const juce::MouseEvent& event)
{
    // The custom flag stays false in this class, so the zeroed extents go unread: at 100 px tall
    // with gaps of 5, each segment gets (100 - 10) / 3 = 30 px, starting at 0, 35 and 70.
    pressSegment (*this, geometryOf (*this, vertical, useCustomSegments, segments, meterModeGap),
                  event.position, selectedIndex, onChange);
}

void MeterModeSelector::paint (juce::Graphics& g)
{
    paintSegments (g, geometryOf (*this, vertical, useCustomSegments, segments, meterModeGap),
                   selectedIndex, labels, meterModeKerning);
}
