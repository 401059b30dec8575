#include "CachedEditorContent.h"

#include "JuceCompat.h"

#include <vector>

class CachedEditorContent::Cache final : public juce::CachedComponentImage
{
public:
    explicit Cache (juce::Component& c) : owner (c) {}

    void paint (juce::Graphics& g) override
    {
        const auto w = owner.getWidth();
        const auto h = owner.getHeight();

        if (w <= 0 || h <= 0)
            return;

        // A context at another pixel density would only scale the cached pixels: there,
        // and with the cache off, the content is drawn directly.
        if (! enabled || ! tessivar::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f))
        {
            owner.paintEntireComponent (g, false);
            return;
        }

        if (picture.getWidth() != w || picture.getHeight() != h)
        {
            // RGB: the copy into the host's ARGB texture is then a plain store per pixel
            // rather than a blend. Nothing is lost: the editor's background is opaque, so
            // every pixel of a direct paint has alpha 255 too.
            picture = juce::Image (juce::Image::RGB, w, h, true, juce::SoftwareImageType());
            invalid = owner.getLocalBounds();
        }

        // JUCE tells a parent about a child that comes, goes or moves only while it is on
        // screen; the picture must follow it anyway.
        if (childLayoutChanged())
            invalid = owner.getLocalBounds();

        if (! invalid.isEmpty())
            renderInvalidAreas (h);

        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (1.0f);

        if (flipped)
            g.drawImageTransformed (picture, juce::AffineTransform::verticalFlip ((float) h));
        else
            g.drawImageAt (picture, 0, 0);
    }

    bool invalidateAll() override
    {
        invalid = owner.getLocalBounds();
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        invalid.add (area.getIntersection (owner.getLocalBounds()));
        return true;
    }

    void releaseResources() override
    {
        picture = {};
        invalidateAll();
    }

    bool enabled = true;
    bool flipped = false;

private:
    struct ChildPlace
    {
        const juce::Component* child;
        juce::Rectangle<int> bounds;
        bool visible;

        bool operator== (const ChildPlace& other) const
        {
            return child == other.child && bounds == other.bounds && visible == other.visible;
        }
    };

    bool childLayoutChanged()
    {
        const auto& children = owner.getChildren();
        auto changed = children.size() != (int) layout.size();
        layout.resize ((size_t) children.size());

        for (size_t i = 0; i < layout.size(); ++i)
        {
            const auto* c = children.getUnchecked ((int) i);
            const ChildPlace place { c, c->getBounds(), c->isVisible() };
            changed = changed || ! (layout[i] == place);
            layout[i] = place;
        }

        return changed;
    }

    // The renderer steps through a scaled or rotated image along each row of a clip
    // rectangle from that rectangle's left edge, so a row cut short inside a child could
    // sample such an image a fraction of a pixel off from a full paint. An area that
    // touches a child therefore spans the child's whole width (rows do not matter).
    juce::Rectangle<int> widenedOverChildren (juce::Rectangle<int> r) const
    {
        for (bool widened = true; widened;)
        {
            widened = false;

            for (auto* child : owner.getChildren())
            {
                const auto b = child->getBounds();

                if (! child->isVisible() || ! b.intersects (r))
                    continue;

                const auto left = juce::jmin (r.getX(), b.getX());
                const auto right = juce::jmax (r.getRight(), b.getRight());

                if (left != r.getX() || right != r.getRight())
                {
                    r = r.withLeft (left).withRight (right);
                    widened = true;
                }
            }
        }

        return r.getIntersection (owner.getLocalBounds());
    }

    void renderInvalidAreas (int h)
    {
        // The invalid areas, widened, in the picture's own rows.
        juce::RectangleList<int> area;

        for (auto r : invalid)
        {
            r = widenedOverChildren (r);
            area.add (flipped ? r.withY (h - r.getBottom()) : r);
        }

        invalid.clear();

        for (auto r : area)
            picture.clear (r);

        juce::Graphics g (picture);
        // Clipped in the picture's pixels before the flip, so the clip is exact whole pixels.
        g.reduceClipRegion (area);

        if (flipped)
            g.addTransform (juce::AffineTransform::verticalFlip ((float) h));

        owner.paintEntireComponent (g, false);
    }

    juce::Component& owner;
    juce::Image picture;
    juce::RectangleList<int> invalid;
    std::vector<ChildPlace> layout; // the children as last drawn into the picture
};

CachedEditorContent::CachedEditorContent()
{
    // It covers the editor and paints all of it (the editor's background first), so
    // the editor behind it needs no painting; clicks go to the children only.
    setOpaque (true);
    setInterceptsMouseClicks (false, true);

    cache = new Cache (*this);
    setCachedComponentImage (cache);
}

CachedEditorContent::~CachedEditorContent()
{
    setCachedComponentImage (nullptr);
}

void CachedEditorContent::setHostFlipsVertically (bool shouldFlip)
{
    if (cache->flipped != shouldFlip)
    {
        cache->flipped = shouldFlip;
        cache->releaseResources();
    }
}

bool CachedEditorContent::hostFlipsVertically() const noexcept { return cache->flipped; }

void CachedEditorContent::setCacheEnabled (bool shouldCache)
{
    if (cache->enabled != shouldCache)
    {
        cache->enabled = shouldCache;
        cache->releaseResources();
    }
}

bool CachedEditorContent::isCacheEnabled() const noexcept { return cache->enabled; }

void CachedEditorContent::paint (juce::Graphics& g)
{
    if (paintBackground)
        paintBackground (g);
}
