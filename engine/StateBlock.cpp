#include "StateBlock.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace
{
// UTF-8 as the standard defines it: no overlong forms, surrogates or values past
// U+10FFFF. JUCE's decoder reads such bytes as other characters than it writes back,
// so a block holding them would not save again as it was restored.
bool isStrictUtf8 (const juce::uint8* text, size_t length)
{
    for (size_t i = 0; i < length;)
    {
        const auto c = text[i];
        int extra = 0;
        juce::uint32 value = 0, minimum = 0;

        if (c < 0x80)                { ++i; continue; }
        else if ((c & 0xe0) == 0xc0) { extra = 1; value = c & 0x1f; minimum = 0x80; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; value = c & 0x0f; minimum = 0x800; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; value = c & 0x07; minimum = 0x10000; }
        else                         return false;

        if (i + (size_t) extra >= length)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto cc = text[i + (size_t) k];

            if ((cc & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (cc & 0x3f);
        }

        if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}

// The saved form is a root with one level of eleven PARAM children, two attributes each;
// the limits leave room for blocks that carry more, stop JUCE's parser, which recurses
// once per level, long before its stack is at risk, and keep a restore's work small.
constexpr int maxDepth = 16;
constexpr int maxAttributesPerElement = 32;
constexpr int maxElements = maxStateBlockElements;

// One pass over the markup, before JUCE's parser sees it: refuses document type and
// entity declarations (JUCE expands entities recursively and reads a SYSTEM entity's
// file), nesting deeper than maxDepth, more attributes on an element than
// maxAttributesPerElement, more elements than maxElements and a '<' inside a tag.
// Comments, CDATA and processing instructions are stepped over as JUCE's parser steps
// over them. What a save writes back never counts more than the block did.
bool hasBoundedMarkup (const juce::uint8* bytes, size_t length)
{
    const std::string_view text (reinterpret_cast<const char*> (bytes), length);
    const auto at = [&text] (size_t i, std::string_view prefix) { return text.compare (i, prefix.size(), prefix) == 0; };
    const auto skipPast = [&text] (size_t from, std::string_view end)
    {
        const auto found = text.find (end, from);
        return found == std::string_view::npos ? found : found + end.size();
    };

    int depth = 0, elements = 0;

    for (auto i = text.find ('<'); i != std::string_view::npos; i = text.find ('<', i))
    {
        if (at (i, "<!--"))
            i = skipPast (i + 4, "-->");
        else if (at (i, "<![CDATA["))
            i = skipPast (i + 9, "]]>");
        else if (at (i, "<!"))
            return false;
        else if (at (i, "<?"))
            i = skipPast (i + 2, "?>");
        else if (at (i, "</"))
        {
            i = skipPast (i + 2, ">");
            depth = juce::jmax (0, depth - 1);
        }
        else
        {
            // A start tag, up to its '>' outside quotes: one attribute per '='.
            if (++elements > maxElements)
                return false;

            int attributes = 0;
            auto j = i + 1;

            for (; j < text.size() && text[j] != '>'; ++j)
            {
                const auto c = text[j];

                if (c == '"' || c == '\'')
                    j = text.find (c, j + 1);
                else if (c == '<' || (c == '=' && ++attributes > maxAttributesPerElement))
                    return false;

                if (j == std::string_view::npos)
                    return false;
            }

            if (j >= text.size())
                return false;

            if (text[j - 1] != '/' && ++depth > maxDepth)
                return false;

            i = j + 1;
        }

        // Unterminated: JUCE's parser would fail on it as well.
        if (i == std::string_view::npos)
            return false;
    }

    return true;
}

// An attribute given twice, as JUCE's value tree names them (a "base64:" prefix
// dropped). Their names are pooled identifiers, so the same name is the same pointer.
bool hasRepeatedProperty (const juce::ValueTree& tree, std::unordered_set<const void*>& seen)
{
    seen.clear();

    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (! seen.insert (tree.getPropertyName (i).getCharPointer().getAddress()).second)
            return true;

    for (const auto& child : tree)
        if (hasRepeatedProperty (child, seen))
            return true;

    return false;
}

} // namespace

int countElements (const juce::ValueTree& tree)
{
    int count = 1;

    for (const auto& child : tree)
        count += countElements (child);

    return count;
}

// The state block's tree, read as JUCE's getXmlFromBinary reads the XML (size, magic,
// sign of the length, never more than the bytes given, the text ending at a zero byte),
// but refusing what JUCE's parser cannot read back faithfully or cannot read safely:
// bytes that are not strict UTF-8, a processing instruction after the root element has
// begun (the parser loops on it forever), markup that hasBoundedMarkup refuses, and an
// attribute given twice (not well-formed; the restore would take one and the next save
// write the other). Every step is linear in the block's size.
juce::ValueTree parseStateBlock (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};

    const auto stringLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (stringLength <= 0)
        return {};

    const auto* text = static_cast<const juce::uint8*> (data) + 8;
    auto length = (size_t) juce::jmin (sizeInBytes - 8, stringLength);

    if (const auto* zero = std::memchr (text, 0, length))
        length = (size_t) (static_cast<const juce::uint8*> (zero) - text);

    if (! isStrictUtf8 (text, length) || ! hasBoundedMarkup (text, length))
        return {};

    const std::string_view bytes (reinterpret_cast<const char*> (text), length);

    for (auto i = bytes.find ('<'); i != std::string_view::npos && i + 1 < length; i = bytes.find ('<', i + 1))
    {
        if (bytes[i + 1] != '?' && bytes[i + 1] != '!')
        {
            if (bytes.find ("<?", i) != std::string_view::npos)
                return {};

            break;
        }
    }

    const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes.data(), (int) length));

    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    std::unordered_set<const void*> names;

    if (! tree.isValid() || hasRepeatedProperty (tree, names))
        return {};

    return tree;
}
