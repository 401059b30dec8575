/*
 * Packs XML text into the binary block the processor saves, feeds such blocks to
 * setStateInformation, and checks which parameter values come out. The helpers form a loop: save
 * takes bytes from a processor, textOf strips the framing, blockOf puts it back, and restore hands
 * the bytes to another processor. A block is four magic bytes, a little-endian 32-bit text length,
 * the text and a closing zero, so it is nine bytes longer than its text. One parameterized suite
 * varies the block, another varies the values inside it. Several tests rest on one rule: attack
 * and release return to 0.8 and 50 whatever the block holds.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

#include <memory>

using namespace enginetest;

namespace
{
// The order matters: the defaults array in the first test is indexed in step with this one, and
// the positions of attack and release, 2 and 3, are the parameter indices the host notification
// test expects.
const char* const ids[] = { "input", "output", "attack", "release", "ratio", "scCutoff",
                            "power", "clipDrive", "clipOn", "limit", "externalSc" };

std::vector<char> save (TessivarAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto* d = static_cast<const char*> (block.getData());
    // Two pointers select the vector's range constructor, so the bytes are copied out before the
    // memory block is destroyed.
    return { d, d + block.getSize() };
}

// Hands the bytes over in an allocation of exactly their size, so that a reader that
// strays past them is caught by the address sanitizer.
void restore (TessivarAudioProcessor& p, const std::vector<char>& bytes)
{
    // The pointer is non-null even for an empty vector, so the empty case reaches the reader as
    // size 0 and not as null data, which has its own test.
    std::unique_ptr<char[]> exact (new char[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::copy (bytes.begin(), bytes.end(), exact.get());
    p.setStateInformation (exact.get(), (int) bytes.size());
}

// Overwrites four bytes that must already exist at the offset, lowest byte first on any host.
// 0x80000010 is stored as 10 00 00 80.
void putLittleEndian (std::vector<char>& bytes, size_t offset, juce::uint32 v)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + (size_t) i] = (char) ((v >> (8 * i)) & 0xff);
}

juce::uint32 getLittleEndian (const std::vector<char>& bytes, size_t offset)
{
    juce::uint32 v = 0;
    // Starts at the highest byte and shifts it up. The cast to an unsigned byte comes before the
    // widening; otherwise a char of 0x80 or more could be sign-extended and fill the upper bits
    // with ones.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | (juce::uint8) bytes[offset + (size_t) i];
    return v;
}

// A block around any text, built as the writer builds one.
std::vector<char> blockOf (const std::string& text)
{
    std::vector<char> bytes { 'V', 'C', '2', '!', 0, 0, 0, 0 };
    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back (0);
    // The length counts the text without its closing zero. The 19 characters of "this is not a
    // state" give a length field of 19 in a block of 28 bytes.
    putLittleEndian (bytes, 4, (juce::uint32) text.size());
    return bytes;
}

// Cuts by position and ignores the length field, so the block must have at least nine bytes and
// end exactly at its closing zero.
std::string textOf (const std::vector<char>& block)
{
    return std::string (block.begin() + 8, block.end() - 1);
}

TEST (PluginState, FreshProcessorSavesElevenDefaultsInJucesBinaryForm)
{
    TessivarAudioProcessor p;
    const auto bytes = save (p);

    ASSERT_GT (bytes.size(), 9u);
    EXPECT_EQ (std::string (bytes.begin(), bytes.begin() + 4), "VC2!");
    // Nine is the framing: four magic bytes, four length bytes and the closing zero.
    EXPECT_EQ (getLittleEndian (bytes, 4), (juce::uint32) bytes.size() - 9);
    EXPECT_EQ (bytes.back(), 0);

    const auto text = textOf (bytes);
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // prefix check.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>", 0), 0u) << text;

    const auto xml = juce::parseXML (juce::String (text));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), 11);

    const float defaults[] = { 0.0f, 0.0f, 0.8f, 50.0f, 1.0f, 20.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f };

    for (size_t i = 0; i < std::size (ids); ++i)
    {
        auto* child = xml->getChildByAttribute ("id", ids[i]);
        ASSERT_NE (child, nullptr) << ids[i];
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        EXPECT_EQ (child->getAttributeName (0), juce::String ("id"));
        EXPECT_EQ (child->getAttributeName (1), juce::String ("value"));
        EXPECT_NEAR ((float) child->getDoubleAttribute ("value"), defaults[i], 1.0e-4f) << ids[i];
    }
}

// Each value differs from the parameter's default, so a parameter that was not saved or not
// restored would show up as its default.
TEST (PluginState, RoundTripBringsBackEverythingButAttackAndRelease)
{
    const std::pair<const char*, float> values[] = { { "input", 7.5f },      { "output", -3.0f },   { "attack", 0.1f },
                                                     { "release", 500.0f },  { "ratio", 3.0f },     { "scCutoff", 150.0f },
                                                     { "power", 0.0f },      { "clipDrive", 6.0f }, { "clipOn", 0.0f },
                                                     { "limit", 0.0f },      { "externalSc", 1.0f } };
    TessivarAudioProcessor source;

    for (const auto& [id, v] : values)
        setRaw (source, id, v);

    // Values the parameter state has not yet written into its tree are saved all the same.
    const auto bytes = save (source);

    TessivarAudioProcessor target;
    restore (target, bytes);

    for (const auto& [id, v] : values)
    {
        // Attack is saved as 0.1 and release as 500, yet the target must end at 0.8 and 50; the
        // other nine must match what was saved.
        const float expected = juce::String (id) == "attack" ? 0.8f : juce::String (id) == "release" ? 50.0f : v;
        EXPECT_NEAR (raw (target, id), expected, 1.0e-5f) << id;
    }
}

// ---------------------------------------------------------------------------------------

enum class Outcome { unchanged, applied };

// One damaged or unusual block and what it should do to the parameters other than attack and
// release.
struct BlockCase
{
    const char* label;
    // Receives the block saved in SetUp and returns the one to restore; it may ignore its argument
    // and build a block from nothing.
    std::function<std::vector<char> (const std::vector<char>& valid)> make;
    Outcome outcome;
};

// GoogleTest finds this overload through the namespace of the type and prints the label in place
// of the object's raw bytes.
void PrintTo (const BlockCase& c, std::ostream* os) { *os << c.label; }

// Sets up two states that cannot be confused: the saved block has input 10 and ratio 4, the target
// has input -5 and the default ratio 1. Either pair tells whether the block was applied.
class RestoreFrom : public ::testing::TestWithParam<BlockCase>
{
protected:
    // The saved block holds Input 10 dB; the processor it is restored into has Input -5 dB
    // and Attack and Release away from their defaults.
    void SetUp() override
    {
        TessivarAudioProcessor source;
        setRaw (source, "input", 10.0f);
        setRaw (source, "ratio", 4.0f);
        valid = save (source);

        setRaw (target, "input", -5.0f);
        setRaw (target, "attack", 0.1f);
        setRaw (target, "release", 700.0f);
    }

    std::vector<char> valid;
    TessivarAudioProcessor target;
};

TEST_P (RestoreFrom, AppliesOrLeavesTheTreeAndAlwaysResetsAttackAndRelease)
{
    restore (target, GetParam().make (valid));

    if (GetParam().outcome == Outcome::applied)
    {
        EXPECT_NEAR (raw (target, "input"), 10.0f, 1.0e-5f);
        EXPECT_EQ (raw (target, "ratio"), 4.0f);
    }
    else
    {
        EXPECT_NEAR (raw (target, "input"), -5.0f, 1.0e-5f);
        EXPECT_EQ (raw (target, "ratio"), 1.0f);
    }

    // Checked for both outcomes, because a refused block must still move these two from 0.1 and
    // 700 back to their defaults.
    EXPECT_NEAR (raw (target, "attack"), 0.8f, 1.0e-6f);
    EXPECT_EQ (raw (target, "release"), 50.0f);
}

const auto unchanged = Outcome::unchanged;
const auto applied = Outcome::applied;

// Unwraps the text, edits it and wraps it again, so the length field fits the edited text and the
// case tests the text alone.
std::vector<char> withText (const std::vector<char>& valid, const std::function<std::string (std::string)>& edit)
{
    return blockOf (edit (textOf (valid)));
}

// The length field acts as an upper limit, not as a checksum. 0x7fffffff with the closing zero
// removed is still applied, since reading stops at the bytes given, while half the true length
// cuts the element and the parse fails. A zero byte also ends the text: in the middle it breaks
// the element, after the element it hides the junk. 0x80000010 is negative when read as a signed
// 32-bit number and is refused.
INSTANTIATE_TEST_SUITE_P (
    PluginState, RestoreFrom,
    ::testing::Values (
        BlockCase { "the writer's own block", [] (auto v) { return v; }, applied },
        BlockCase { "empty", [] (auto) { return std::vector<char> {}; }, unchanged },
        BlockCase { "header only (8 bytes)", [] (auto v) { return std::vector<char> (v.begin(), v.begin() + 8); }, unchanged },
        BlockCase { "truncated inside the element", [] (auto v) { v.resize (v.size() / 2); return v; }, unchanged },
        BlockCase { "wrong magic", [] (auto v) { v[3] = '?'; return v; }, unchanged },
        BlockCase { "zero length", [] (auto v) { putLittleEndian (v, 4, 0); return v; }, unchanged },
        BlockCase { "negative length", [] (auto v) { putLittleEndian (v, 4, 0x80000010u); return v; }, unchanged },
        BlockCase { "length too short for the element",
                    [] (auto v) { putLittleEndian (v, 4, (juce::uint32) (v.size() - 9) / 2); return v; }, unchanged },
        BlockCase { "text that is not XML", [] (auto) { return blockOf ("this is not a state"); }, unchanged },
        BlockCase { "length larger than the bytes given",
                    [] (auto v) { putLittleEndian (v, 4, 0x7fffffffu); v.pop_back(); return v; }, applied },
        BlockCase { "zero byte inside the element",
                    [] (auto v) { v[8 + (v.size() - 9) / 2] = 0; return v; }, unchanged },
        BlockCase { "zero byte after the element, then junk",
                    [] (auto v) { return withText (v, [] (std::string t) { return t + std::string (1, '\0') + "<junk"; }); }, applied },
        BlockCase { "bytes after the counted text",
                    [] (auto v) { v.insert (v.end(), { '<', 'x', '>', 'j', 'u', 'n', 'k' }); return v; }, applied },
        BlockCase { "several lines, indented, no declaration",
                    [] (auto v)
                    {
                        // Reformats the saved state over several lines without a declaration, a
                        // layout the writer itself does not produce but the reader must accept.
                        const auto xml = juce::parseXML (juce::String (textOf (v)));
                        return blockOf (xml->toString (juce::XmlElement::TextFormat().withoutHeader()).toStdString());
                    },
                    applied },
        BlockCase { "another root tag",
                    [] (auto v)
                    {
                        return withText (v, [] (std::string t)
                                         {
                                             // Renaming through the parser changes the opening and
                                             // closing tags together, so the text stays well
                                             // formed.
                                             const auto xml = juce::parseXML (juce::String (t));
                                             xml->setTagName ("SOMETHING_ELSE");
                                             return xml->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
                                         });
                    },
                    applied }));

TEST (PluginState, NullDataChangesNothingButAttackAndRelease)
{
    TessivarAudioProcessor p;
    setRaw (p, "input", 3.0f);
    setRaw (p, "attack", 0.3f);
    // A size of 100 would pass as plausible, so it is the null pointer that has to stop the
    // reader.
    p.setStateInformation (nullptr, 100);
    EXPECT_NEAR (raw (p, "input"), 3.0f, 1.0e-5f);
    EXPECT_NEAR (raw (p, "attack"), 0.8f, 1.0e-6f);
}

TEST (PluginState, AnotherRootTagIsCarriedIntoLaterSaves)
{
    TessivarAudioProcessor p;
    // The root tag is not compared with PARAMETERS on restore. The tree takes the new tag over,
    // and the next save writes it. One child is given here, so ten must be added to reach eleven.
    restore (p, blockOf ("<MY_STATE><PARAM id=\"output\" value=\"-12\"/></MY_STATE>"));
    EXPECT_NEAR (raw (p, "output"), -12.0f, 1.0e-5f);

    const auto xml = juce::parseXML (juce::String (textOf (save (p))));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("MY_STATE"));
    EXPECT_EQ (xml->getNumChildElements(), 11); // the missing parameters got fresh children
}

// The text to restore, without framing, and the parameter to read afterwards. The two need not
// concern the same parameter: the missing-child row sets output and reads input.
struct ValueCase
{
    const char* label;
    const char* xml;
    const char* id;
    float expected;
};

void PrintTo (const ValueCase& c, std::ostream* os) { *os << c.label; }

class RestoredValue : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P (RestoredValue, IsClampedDefaultedOrKept)
{
    TessivarAudioProcessor p;
    // Input 4 and ratio 3 differ from their defaults 0 and 1, so the rows can tell a kept value
    // from a defaulted one.
    setRaw (p, "input", 4.0f);
    setRaw (p, "ratio", 3.0f);
    restore (p, blockOf (GetParam().xml));
    EXPECT_NEAR (raw (p, GetParam().id), GetParam().expected, 1.0e-5f);
}

// Input runs from -20 to 50, so 100 and infinity end at 50 and -1e9 at -20. A value of 1.234 lands
// on 1.2. An absent or unparsable value gives the default, whereas an absent child leaves the
// current value alone.
INSTANTIATE_TEST_SUITE_P (
    PluginState, RestoredValue,
    ::testing::Values (
        ValueCase { "out of range clamps", "<PARAMETERS><PARAM id=\"input\" value=\"100\"/></PARAMETERS>", "input", 50.0f },
        ValueCase { "below range clamps", "<PARAMETERS><PARAM id=\"input\" value=\"-1e9\"/></PARAMETERS>", "input", -20.0f },
        ValueCase { "snapped to the interval", "<PARAMETERS><PARAM id=\"input\" value=\"1.234\"/></PARAMETERS>", "input", 1.2f },
        ValueCase { "missing value gives the default", "<PARAMETERS><PARAM id=\"ratio\"/></PARAMETERS>", "ratio", 1.0f },
        ValueCase { "not a number gives the default", "<PARAMETERS><PARAM id=\"input\" value=\"nan\"/></PARAMETERS>", "input", 0.0f },
        ValueCase { "infinity clamps", "<PARAMETERS><PARAM id=\"input\" value=\"inf\"/></PARAMETERS>", "input", 50.0f },
        ValueCase { "missing child keeps the current value", "<PARAMETERS><PARAM id=\"output\" value=\"2\"/></PARAMETERS>", "input", 4.0f },
        ValueCase { "children are matched by id, not position",
                    "<PARAMETERS><PARAM id=\"ratio\" value=\"0\"/><PARAM id=\"input\" value=\"-7\"/></PARAMETERS>", "input", -7.0f }));

TEST (PluginState, UnknownChildSurvivesTheNextSave)
{
    TessivarAudioProcessor source;
    auto text = textOf (save (source));
    // Goes in just before the closing tag, as a twelfth child. Its extra attribute shows that the
    // whole child is kept, not just id and value.
    text.insert (text.find ("</PARAMETERS>"), "<PARAM id=\"fromTheFuture\" value=\"3\" extra=\"yes\"/>");

    TessivarAudioProcessor p;
    restore (p, blockOf (text));

    const auto xml = juce::parseXML (juce::String (textOf (save (p))));
    ASSERT_NE (xml, nullptr);
    auto* child = xml->getChildByAttribute ("id", "fromTheFuture");
    ASSERT_NE (child, nullptr);
    EXPECT_EQ (child->getStringAttribute ("extra"), juce::String ("yes"));
    EXPECT_EQ (xml->getNumChildElements(), 12);
}

// Records parameter notifications in the order they arrive, with values normalised to 0 to 1 as
// JUCE passes them to listeners.
struct ChangeCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> changes;
};

TEST (PluginState, ResetOfAttackAndReleaseNotifiesTheHost)
{
    TessivarAudioProcessor p;
    setRaw (p, "attack", 0.2f);
    setRaw (p, "release", 900.0f);

    // The listener is added after the two values are set, so the list holds the changes made by
    // the restore alone, and it is removed before it goes out of scope.
    ChangeCounter host;
    p.addListener (&host);
    p.setStateInformation ("garbage", 7);
    p.removeListener (&host);

    ASSERT_EQ (host.changes.size(), 2u);
    EXPECT_EQ (host.changes[0].first, 2);
    // Normalised values: 0.8 is the top of the attack range and gives 1, while 50 is the bottom of
    // the release range and gives 0.
    EXPECT_EQ (host.changes[0].second, 1.0f);
    EXPECT_EQ (host.changes[1].first, 3);
    EXPECT_EQ (host.changes[1].second, 0.0f);
}

TEST (PluginState, RestoredValuesReachTheAudioThreadsRawValues)
{
    TessivarAudioProcessor p;
    restore (p, blockOf ("<PARAMETERS><PARAM id=\"power\" value=\"0\"/><PARAM id=\"scCutoff\" value=\"120\"/></PARAMETERS>"));
    // Read through the atomics that the block processing loads, not through the parameter objects.
    EXPECT_EQ (p.powerParam->load(), 0.0f);
    EXPECT_EQ (p.scCutoffParam->load(), 120.0f);
}
} // namespace
