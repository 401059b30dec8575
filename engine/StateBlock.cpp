#include "StateBlock.h"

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

bool hasRepeatedAttribute (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        for (int j = i + 1; j < element.getNumAttributes(); ++j)
            if (element.getAttributeName (i) == element.getAttributeName (j))
                return true;

    for (auto* child : element.getChildIterator())
        if (hasRepeatedAttribute (*child))
            return true;

    return false;
}

} // namespace

// The state block's XML, read as JUCE's getXmlFromBinary reads it (size, magic, sign of
// the length, never more than the bytes given, the text ending at a zero byte), but
// refusing what JUCE's parser cannot read back faithfully: bytes that are not strict
// UTF-8, a processing instruction after the root element has begun (the parser loops on
// it forever) and an attribute given twice (not well-formed; the restore would take one
// and the next save write the other).
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};

    const auto stringLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (stringLength <= 0)
        return {};

    const auto* text = static_cast<const juce::uint8*> (data) + 8;
    auto length = (size_t) juce::jmin (sizeInBytes - 8, stringLength);

    for (size_t i = 0; i < length; ++i)
        if (text[i] == 0)
            length = i;

    if (! isStrictUtf8 (text, length))
        return {};

    const auto xmlText = juce::String::fromUTF8 (reinterpret_cast<const char*> (text), (int) length);

    for (int i = 0; i + 1 < xmlText.length(); ++i)
    {
        if (xmlText[i] == '<' && xmlText[i + 1] != '?' && xmlText[i + 1] != '!')
        {
            if (xmlText.indexOf (i, "<?") >= 0)
                return {};

            break;
        }
    }

    auto xml = juce::parseXML (xmlText);

    if (xml == nullptr || hasRepeatedAttribute (*xml))
        return {};

    return xml;
}
