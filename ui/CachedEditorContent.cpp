#include "CachedEditorContent.h"

#include "JuceCompat.h"

#include <cstring>
#include <vector>

namespace
{
// The host's texture as an image the software renderer can paint into: four bytes a
// pixel, rows packed, the memory the host's.
class HostTexturePixels final : public juce::ImagePixelData
{
public:
    HostTexturePixels (juce::uint8* pixelsToUse, int w, int h)
        : juce::ImagePixelData (juce::Image::ARGB, w, h), pixels (pixelsToUse) {}

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode) override
    {
        const auto offset = (size_t) x * 4 + (size_t) y * stride();
        bitmap.data = pixels + offset;
        bitmap.size = stride() * (size_t) height - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = (int) stride();
        bitmap.pixelStride = 4;
    }

    // A copy is an image of its own: the host's memory stays the host's.
    juce::ImagePixelData::Ptr clone() override
    {
        juce::Image copy (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
        juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
            std::memcpy (to.getLinePointer (y), pixels + (size_t) y * stride(), stride());

        return copy.getPixelData();
    }

private:
    size_t stride() const noexcept { return (size_t) width * 4; }

    juce::uint8* pixels;
};
} // namespace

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

        bringUpToDate (w, h);

        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (1.0f);

        if (flipped)
            g.drawImageTransformed (drawHostPicture ? hostPicture : picture, juce::AffineTransform::verticalFlip ((float) h));
        else
            g.drawImageAt (picture, 0, 0);
    }

    bool writeHostTexture (juce::uint8* pixels, int w, int h, bool wholeFrame)
    {
        auto* top = owner.getTopLevelComponent();

        if (! enabled || ! flipped || pixels == nullptr || w <= 0 || h <= 0 || top == nullptr
            || w != owner.getWidth() || h != owner.getHeight() || top->getWidth() != w || top->getHeight() != h)
            return false;

        bringUpToDate (w, h);

        const auto sameTexture = ! wholeFrame && pixels == lastTexture && w == lastTextureWidth && h == lastTextureHeight;

        // Where the peer's paint covers a pixel fully it stores the picture's pixel as it
        // stands (the picture is opaque): those spans are plain copies of its rows.
        if (sameTexture)
        {
            const juce::Image::BitmapData from (hostPicture, juce::Image::BitmapData::readOnly);
            const auto stride = (size_t) w * 4;

            for (auto r : hostChanged)
            {
                r = r.getIntersection ({ 0, 0, w - 1, h });

                for (int y = r.getY(); y < r.getBottom(); ++y)
                    std::memcpy (pixels + (size_t) y * stride + (size_t) r.getX() * 4, from.getPixelPointer (r.getX(), y),
                                 (size_t) r.getWidth() * 4);
            }
        }

        juce::Image texture (new HostTexturePixels (pixels, w, h));

        {
            juce::LowLevelGraphicsSoftwareRenderer renderer (texture);

            // The peer's flipped clip covers the editor's last column only in part (253 of
            // 255), so its paint blends that column over the last frame's every time: that
            // column is painted here every frame the peer's way, and comes out as the
            // peer's would; into a texture handed over anew, all of the frame is.
            if (sameTexture)
                renderer.clipToRectangle ({ w - 1, 0, 1, h });

            renderer.addTransform (juce::AffineTransform::verticalFlip ((float) h));

            // The peer's own paint, of the picture already in the texture's byte order, so
            // no swap follows: blending treats each byte on its own, whichever colour it is.
            const juce::ScopedValueSetter<bool> drawingHostBytes (drawHostPicture, true);
            juce::Graphics g (renderer);
            top->paintEntireComponent (g, true);
        }

        hostChanged.clear();
        lastTexture = pixels;
        lastTextureWidth = w;
        lastTextureHeight = h;
        return true;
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
        hostPicture = {};
        hostChanged.clear();
        lastTexture = nullptr;
        invalidateAll();
    }

    bool enabled = true;
    bool flipped = false;

private:
    // The picture brought up to date: made at the content's size, then whatever was
    // invalidated redrawn.
    void bringUpToDate (int w, int h)
    {
        if (picture.getWidth() != w || picture.getHeight() != h)
        {
            // RGB: the copy into the host's ARGB texture is then a plain store per pixel
            // rather than a blend. Nothing is lost: the editor's background is opaque, so
            // every pixel of a direct paint has alpha 255 too.
            picture = juce::Image (juce::Image::RGB, w, h, true, juce::SoftwareImageType());
            invalid = owner.getLocalBounds();

            // The same pixels in the texture's bytes: ARGB to the renderer, which reads the
            // texture's R where it expects B and the other way round.
            hostPicture = flipped ? juce::Image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType()) : juce::Image();
        }

        // JUCE tells a parent about a child that comes, goes or moves only while it is on
        // screen; the picture must follow it anyway.
        if (childLayoutChanged())
            invalid = owner.getLocalBounds();

        if (! invalid.isEmpty())
            renderInvalidAreas (h);
    }

    // The redrawn area of the picture into the texture's bytes: the picture's rows are
    // already the texture's (both bottom-up), only the byte order differs.
    void copyToHostPicture (juce::Rectangle<int> r)
    {
        const juce::Image::BitmapData from (picture, r.getX(), r.getY(), r.getWidth(), r.getHeight(),
                                            juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (hostPicture, r.getX(), r.getY(), r.getWidth(), r.getHeight(),
                                    juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < r.getHeight(); ++row)
        {
            const auto* p = reinterpret_cast<const juce::PixelRGB*> (from.getLinePointer (row));
            auto* q = to.getLinePointer (row);

            for (int x = 0; x < r.getWidth(); ++x, ++p, q += 4)
            {
                q[0] = p->getRed();
                q[1] = p->getGreen();
                q[2] = p->getBlue();
                q[3] = 255;
            }
        }
    }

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

        if (flipped)
        {
            for (auto r : area)
                copyToHostPicture (r);

            hostChanged.add (area);

            // Many small areas over many frames without a write would fragment the list.
            if (hostChanged.getNumRectangles() > 64)
                hostChanged = hostChanged.getBounds();
        }
    }

    juce::Component& owner;
    juce::Image picture;
    juce::RectangleList<int> invalid;
    std::vector<ChildPlace> layout; // the children as last drawn into the picture

    // The picture in the host texture's bytes, and the part of it redrawn since the last
    // write into the texture at lastTexture (compared, never dereferenced).
    juce::Image hostPicture;
    juce::RectangleList<int> hostChanged;
    bool drawHostPicture = false;
    const juce::uint8* lastTexture = nullptr;
    int lastTextureWidth = 0, lastTextureHeight = 0;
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

bool CachedEditorContent::writeHostTexture (juce::uint8* pixels, int width, int height, bool wholeFrame)
{
    return cache->writeHostTexture (pixels, width, height, wholeFrame);
}

void CachedEditorContent::paint (juce::Graphics& g)
{
    if (paintBackground)
        paintBackground (g);
}
