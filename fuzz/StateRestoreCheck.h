#pragma once

// What a state restore must leave behind, whatever bytes it was given, and the blocks
// the fuzzer starts from. Shared by the fuzz program and the regression tests, so a
// block the fuzzer finds fails the same checks in the unit tests.

#include <JuceHeader.h>

#include "TessivarAudioProcessor.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace statecheck
{
// Parallel lists: index i in both belongs to the same parameter, in the order getParameters()
// gives.
struct ParameterValues
{
    std::vector<float> raw, normalised;
};

// Needs each parameter of the processor to be a RangedAudioParameter registered under its ID,
// since both lookups are dereferenced directly.
inline ParameterValues parameterValues (TessivarAudioProcessor& processor)
{
    ParameterValues values;

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        values.raw.push_back (processor.parameters.getRawParameterValue (ranged->getParameterID())->load());
        values.normalised.push_back (ranged->getValue());
    }

    return values;
}

// Stricter than ==: 0.0f and -0.0f count as different, while a NaN matches a NaN with the same
// bits.
inline bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// Empty when every parameter is finite and inside its range, else the first that is not.
inline juce::String checkRanges (TessivarAudioProcessor& processor)
{
    // Stops at the first parameter that breaks a rule, so the message names one even if several
    // are wrong.
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto& range = ranged->getNormalisableRange();
        const auto id = ranged->getParameterID();
        const float raw = processor.parameters.getRawParameterValue (id)->load();
        const float normalised = ranged->getValue();

        // The isfinite test has to be there: a NaN compares false with both ends and would
        // otherwise pass as in range. Both ends are allowed values.
        if (! std::isfinite (raw) || raw < range.start || raw > range.end)
            return id + ": raw value " + juce::String (raw) + " outside " + juce::String (range.start) + " .. "
                   + juce::String (range.end);

        // Tested apart from the raw value because the two are read from different places, the
        // parameter state and the parameter itself, and one could be right while the other is not.
        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            return id + ": normalised value " + juce::String (normalised) + " outside 0 .. 1";
    }

    return {};
}

// Restores the block into a fresh processor and checks what is left: nothing outside
// its range, Attack 0.8 ms and Release 50 ms, and a saved block that restores to the
// very same values. Empty when all holds, else the first rule broken.
inline juce::String checkStateRestore (const void* data, size_t size)
{
    // setStateInformation takes an int, so a larger size is capped at the largest int instead of
    // wrapping to a negative number.
    const int sizeInBytes = (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max());

    auto processor = std::make_unique<TessivarAudioProcessor>();
    processor->setStateInformation (data, sizeInBytes);

    // Runs before the Attack and Release tests, which rely on it: with a NaN, std::abs (attack -
    // 0.8f) > 1.0e-5f is false and the bad value would slip through.
    if (auto problem = checkRanges (*processor); problem.isNotEmpty())
        return "after the restore, " + problem;

    const float attack = processor->parameters.getRawParameterValue (ParamIDs::attack)->load();
    const float release = processor->parameters.getRawParameterValue (ParamIDs::release)->load();

    // Holds whatever the block said: the "saved session" seed stores 0.1 ms, yet 0.8 must be read
    // here. The tolerance leaves room for float rounding, where steps near 0.8 are about 6e-8, so
    // 0.800005 passes and 0.80002 fails.
    if (std::abs (attack - 0.8f) > 1.0e-5f)
        return "Attack is " + juce::String (attack, 6) + " ms after the restore, not 0.8";

    // The tolerance is ten times wider than for Attack because floats near 50 lie about 4e-6
    // apart.
    if (std::abs (release - 50.0f) > 1.0e-4f)
        return "Release is " + juce::String (release, 6) + " ms after the restore, not 50";

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    // Nine bytes is the least a block can have: 4 for the magic number, 4 for the length and 1 for
    // the closing zero. The size test comes first, so an empty block is not indexed at -1.
    if (saved.getSize() < 9 || static_cast<const char*> (saved.getData())[saved.getSize() - 1] != 0)
        return "the saved block is not a terminated state block";

    // A second new processor, not the first one again: a value missing from the saved block would
    // still be sitting in the first and the loss would not show.
    auto again = std::make_unique<TessivarAudioProcessor>();
    again->setStateInformation (saved.getData(), (int) saved.getSize());

    // Both processors are of the same class and list their parameters in the same order, so equal
    // indices can be compared.
    const auto first = parameterValues (*processor);
    const auto second = parameterValues (*again);

    for (size_t i = 0; i < first.raw.size(); ++i)
    {
        if (! sameBits (first.raw[i], second.raw[i]) || ! sameBits (first.normalised[i], second.normalised[i]))
        {
            // Index i also fits getParameters(), as parameterValues adds one entry per parameter.
            // Nine decimals keep two values one float step apart near 1, about 6e-8, from printing
            // alike.
            auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[(int) i]);
            return p->getParameterID() + " was " + juce::String (first.raw[i], 9) + " (" + juce::String (first.normalised[i], 9)
                   + ") after the restore and " + juce::String (second.raw[i], 9) + " ("
                   + juce::String (second.normalised[i], 9) + ") after saving and restoring that";
        }
    }

    return {};
}

// MemoryBlock copies the bytes, so the result does not depend on the source staying alive.
inline juce::MemoryBlock blockOf (const void* data, size_t size) { return { data, size }; }

// A state block around any text, with the length field the writer would give it
// unless one is named.
inline juce::MemoryBlock stateBlock (const juce::String& text, juce::int64 lengthField = -1)
{
    juce::MemoryBlock block;

    {
        // The stream sits in its own scope because its destructor trims the block to the bytes
        // written; returning the block earlier could hand over spare capacity as well.
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        // Counts UTF-8 bytes, not characters, and leaves out the closing zero.
        const auto bytes = (juce::int64) text.getNumBytesAsUTF8();
        // Zero is a real length here and only a negative argument means "use the true one". The
        // 64-bit parameter keeps 0x80000010 positive, so it is not taken for the default; the
        // casts then store its 32 bits unchanged.
        out.writeInt ((int) (juce::uint32) (lengthField >= 0 ? lengthField : bytes));
        // Writes the full text whatever the length field claims, so only the field is wrong in a
        // block with a named length.
        out.write (text.toRawUTF8(), (size_t) bytes);
        out.writeByte (0);
    }

    return block;
}

// Children and tag go in as they are, so the caller answers for their being well formed.
inline juce::String paramsXml (const juce::String& children, const juce::String& tag = "PARAMETERS")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + tag + ">" + children + "</" + tag + ">";
}

// The value is not escaped: a quote or an ampersand in it would change the XML around it.
inline juce::String paramXml (const char* id, const juce::String& value)
{
    return "<PARAM id=\"" + juce::String (id) + "\" value=\"" + value + "\"/>";
}

// Shapes the saved form never has, each around a PARAM that sets Input to 10 dB, so a
// restore that applies the block shows. Hostile at their full size (thousands of
// attributes or levels, self-referring entities) and harmless at small ones.
inline juce::String inputTenXml() { return paramXml (ParamIDs::input, "10"); }

// One PARAM carrying `attributes` attributes in all.
inline juce::String wideElementXml (int attributes)
{
    juce::String extra;

    for (int i = 2; i < attributes; ++i)
        extra << " a" << i << "=\"0\"";

    return paramsXml ("<PARAM id=\"input\" value=\"10\"" + extra + "/>");
}

// The root, then `levels` elements each inside the one before.
inline juce::String deepXml (int levels)
{
    return paramsXml (inputTenXml() + juce::String::repeatedString ("<x>", levels) + juce::String::repeatedString ("</x>", levels));
}

// A document type declaring `entities`, and Input's value given as `reference`.
inline juce::String entityXml (const juce::String& entities, const juce::String& reference)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <!DOCTYPE PARAMETERS [" + entities + "]><PARAMETERS>"
           + paramXml (ParamIDs::input, reference) + "</PARAMETERS>";
}

// An unknown attribute of `length` characters beside Input's value.
inline juce::String longValueXml (int length)
{
    return paramsXml ("<PARAM id=\"input\" value=\"10\" note=\"" + juce::String::repeatedString ("x", length) + "\"/>");
}

// Real saved blocks and the restore's failure cases: where the fuzzer starts.
inline std::vector<std::pair<juce::String, juce::MemoryBlock>> seedBlocks()
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> seeds;

    const auto savedFrom = [] (std::initializer_list<std::pair<const char*, float>> rawValues)
    {
        TessivarAudioProcessor processor;

        for (const auto& [id, value] : rawValues)
        {
            auto* p = processor.parameters.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    };

    const auto defaults = savedFrom ({});
    const auto* defaultBytes = static_cast<const char*> (defaults.getData());
    const auto defaultText = juce::String::fromUTF8 (defaultBytes + 8, (int) defaults.getSize() - 9);

    seeds.emplace_back ("saved defaults", defaults);
    seeds.emplace_back ("saved session", savedFrom ({ { ParamIDs::input, 23.4f }, { ParamIDs::output, -7.5f },
                                                      { ParamIDs::attack, 0.1f }, { ParamIDs::release, 640.0f },
                                                      { ParamIDs::ratio, 5.0f }, { ParamIDs::scCutoff, 150.0f },
                                                      { ParamIDs::power, 0.0f }, { ParamIDs::clipDrive, 12.3f },
                                                      { ParamIDs::clipOn, 0.0f }, { ParamIDs::limit, 0.0f },
                                                      { ParamIDs::externalSc, 1.0f } }));
    seeds.emplace_back ("saved extremes", savedFrom ({ { ParamIDs::input, 50.0f }, { ParamIDs::output, -40.0f },
                                                       { ParamIDs::attack, 0.02f }, { ParamIDs::release, 1100.0f },
                                                       { ParamIDs::ratio, 0.0f }, { ParamIDs::scCutoff, 500.0f },
                                                       { ParamIDs::clipDrive, 24.0f } }));

    seeds.emplace_back ("empty", juce::MemoryBlock());
    seeds.emplace_back ("eight bytes", blockOf (defaultBytes, 8));
    seeds.emplace_back ("nine bytes", blockOf (defaultBytes, 9));

    auto wrongMagic = defaults;
    static_cast<char*> (wrongMagic.getData())[0] = 'W';
    seeds.emplace_back ("wrong magic", wrongMagic);

    seeds.emplace_back ("length 0", stateBlock (defaultText, 0));
    seeds.emplace_back ("length with its top bit set", stateBlock (defaultText, 0x80000010));
    seeds.emplace_back ("length too short", stateBlock (defaultText, 60));
    seeds.emplace_back ("length beyond the block", stateBlock (defaultText, 1000000));
    seeds.emplace_back ("not XML", stateBlock ("VC2! this is not XML < > & \" '"));

    auto zeroInside = defaults;
    static_cast<char*> (zeroInside.getData())[8 + 120] = 0;
    seeds.emplace_back ("zero byte inside the text", zeroInside);

    auto trailing = defaults;
    trailing.append ("trailing bytes\xff\xfe", 16);
    seeds.emplace_back ("bytes after the text", trailing);

    seeds.emplace_back ("indented, several lines, no declaration",
                        stateBlock ("<PARAMETERS>\n  <PARAM id=\"input\" value=\"12.5\"/>\n  <PARAM id=\"ratio\"\n"
                                    "         value=\"3\"/>\n</PARAMETERS>\n"));
    seeds.emplace_back ("another root tag", stateBlock (paramsXml (paramXml (ParamIDs::output, "-3.2"), "SOMETHING")));
    seeds.emplace_back ("value beyond the range", stateBlock (paramsXml (paramXml (ParamIDs::input, "100"))));
    seeds.emplace_back ("no value", stateBlock (paramsXml ("<PARAM id=\"ratio\"/>")));
    seeds.emplace_back ("unknown id", stateBlock (paramsXml (paramXml ("threshold", "-20") + paramXml (ParamIDs::input, "6"))));
    seeds.emplace_back ("values that are not numbers",
                        stateBlock (paramsXml (paramXml (ParamIDs::input, "nan") + paramXml (ParamIDs::output, "inf")
                                               + paramXml (ParamIDs::scCutoff, "-inf") + paramXml (ParamIDs::ratio, "four")
                                               + paramXml (ParamIDs::power, "1e40") + paramXml (ParamIDs::clipDrive, "0x10"))));
    seeds.emplace_back ("nested and repeated children",
                        stateBlock (paramsXml ("<PARAM id=\"input\" value=\"1\"><PARAM id=\"input\" value=\"2\"/></PARAM>"
                                               + paramXml (ParamIDs::input, "3"))));

    // Large and nested shapes, so the fuzzer starts from what it would take long to grow.
    seeds.emplace_back ("deep", stateBlock (deepXml (20000)));
    seeds.emplace_back ("wide", stateBlock (wideElementXml (3000)));
    seeds.emplace_back ("self-referring entity", stateBlock (entityXml ("<!ENTITY a \"&a;&a;\">", "&a;")));
    seeds.emplace_back ("long value", stateBlock (longValueXml (200000)));
    seeds.emplace_back ("deep within the limit", stateBlock (deepXml (12)));
    seeds.emplace_back ("wide within the limit", stateBlock (wideElementXml (24)));

    return seeds;
}
} // namespace statecheck
