/*
 * Feeds a table of crafted XML texts to the processor's state restore, one parameterised test for
 * each row. The test body builds the row's text, wraps it as a state block and restores it over
 * two values set beforehand. The Input value left afterwards tells whether the block was applied,
 * and the same bytes then go through the fuzzer's checks. Two helpers make the row texts that need
 * a real save or JUCE's base64 form.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "fuzz/StateRestoreCheck.h"
#include "host/CaseNames.h"
#include "host/TestWatchdog.h"

#include <functional>

// Blocks no save can produce, shaped to exhaust the restore: each is refused as a block
// that does not parse, or applied as JUCE reads it, and either way answered quickly and
// leaving the processor as every restore must (the fuzzer's checks).

using namespace enginetest;
using namespace statecheck;

namespace
{
using namespace std::chrono_literals;

enum class Outcome { refused, applied };

struct HostileBlock
{
    const char* label;
    // A function, not a string: the table is built during static initialisation, and the large
    // texts are then made only inside the test that uses them.
    std::function<juce::String()> text;
    Outcome outcome;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would dump the struct's
// raw bytes.
void PrintTo (const HostileBlock& c, std::ostream* os) { *os << c.label; }

class HostileStateBlock : public ::testing::TestWithParam<HostileBlock>
{
};

TEST_P (HostileStateBlock, IsRefusedOrAppliedAndTheRestoreRulesHold)
{
    // Before the restore bounded its input, some of these ran for minutes.
    const TestWatchdog watchdog (120s, std::string ("restoring the block ") + GetParam().label);
    const auto block = stateBlock (GetParam().text());

    TessivarAudioProcessor target;
    // Both starting values differ from what an applied block must leave: Input goes from -5 to 10,
    // Release from 700 to 50.
    setRaw (target, "input", -5.0f);
    setRaw (target, "release", 700.0f);
    target.setStateInformation (block.getData(), (int) block.getSize());

    // A new row marked applied must therefore carry Input at 10 dB. Release is expected at 50 in
    // both outcomes, so only Input tells them apart.
    EXPECT_NEAR (raw (target, "input"), GetParam().outcome == Outcome::applied ? 10.0f : -5.0f, 1.0e-5f);
    EXPECT_EQ (raw (target, "release"), 50.0f);
    EXPECT_EQ (checkStateRestore (block.getData(), block.getSize()), juce::String());
}

const auto refused = Outcome::refused;
const auto applied = Outcome::applied;

// The text a save writes with Input at 10 dB, and `extra` empty elements in the root.
juce::String savedWithInputTen (int extra)
{
    TessivarAudioProcessor source;
    setRaw (source, "input", 10.0f);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    // Skips the 4-byte tag and 4-byte length in front of the text and drops the closing zero byte:
    // a 500-byte block gives 491 bytes from offset 8.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    // The extras become siblings of the parameters. Root, eleven parameters and 1012 extras make
    // 1024 elements; 1013 make 1025.
    return text.replace ("</PARAMETERS>", juce::String::repeatedString ("<x/>", extra) + "</PARAMETERS>");
}

juce::String base64Value()
{
    // JUCE's own format, a byte count and a dot before the data, not standard base64. ValueTree
    // drops the "base64:" prefix when reading attributes, so the name then collides with the plain
    // value.
    const juce::MemoryBlock ten ("10", 2);
    return ten.toBase64Encoding();
}

const HostileBlock hostileBlocks[] = {
    { "3000 attributes on one element", [] { return wideElementXml (3000); }, refused },
    { "1000 attributes on one element", [] { return wideElementXml (1000); }, refused },
    { "33 attributes, one past the limit", [] { return wideElementXml (33); }, refused },
    { "32 attributes, the most an element may carry", [] { return wideElementXml (32); }, applied },
    { "20000 nested elements", [] { return deepXml (20000); }, refused },
    { "17 levels, one past the limit", [] { return deepXml (16); }, refused },
    { "16 levels, the deepest allowed", [] { return deepXml (15); }, applied },
    { "20000 nested elements after the root has closed",
      [] { return paramsXml (inputTenXml()) + juce::String::repeatedString ("<x>", 20000); }, refused },
    { "an entity that refers to itself", [] { return entityXml ("<!ENTITY a \"&a;&a;\">", "&a;"); }, refused },
    { "entities doubling ten times over",
      []
      {
          juce::String entities ("<!ENTITY e0 \"1\">");

          // Each entity names the one before it twice, so e1 expands to two characters and e10 to
          // 1024.
          for (int i = 1; i <= 10; ++i)
              entities << "<!ENTITY e" << i << " \"&e" << (i - 1) << ";&e" << (i - 1) << ";\">";

          return entityXml (entities, "&e10;");
      },
      refused },
    { "an entity read from a file", [] { return entityXml ("<!ENTITY f SYSTEM \"/etc/hostname\">", "&f;"); }, refused },
    { "a document type naming a file",
      [] { return "<!DOCTYPE PARAMETERS SYSTEM \"/etc/hostname\">" + paramsXml (inputTenXml()); }, refused },
    { "a declaration inside the root", [] { return paramsXml ("<!ENTITY a \"1\">" + inputTenXml()); }, refused },
    { "a tag inside a tag", [] { return paramsXml ("<PARAM id=\"input\" <x/> value=\"10\"/>"); }, refused },
    { "a value given twice, once in base64",
      [] { return paramsXml ("<PARAM id=\"input\" value=\"10\" base64:value=\"" + base64Value() + "\"/>"); }, refused },
    { "a 200 kB attribute value", [] { return longValueXml (200000); }, applied },
    { "a value of 200000 digits",
      [] { return paramsXml (paramXml (ParamIDs::input, "10." + juce::String::repeatedString ("0", 200000))); }, applied },
    { "20000 empty siblings", [] { return paramsXml (inputTenXml() + juce::String::repeatedString ("<x/>", 20000)); }, refused },
    { "1024 elements, all eleven parameters among them", [] { return savedWithInputTen (1012); }, applied },
    { "1025 elements, all eleven parameters among them", [] { return savedWithInputTen (1013); }, refused },
    // The restore would add the ten parameters the block lacks, and its next save would
    // be past the limit.
    { "1024 elements, ten parameters missing", [] { return paramsXml (inputTenXml() + juce::String::repeatedString ("<x/>", 1022)); },
      refused },
    { "quotes and a close bracket in a value", [] { return paramsXml ("<PARAM id=\"input\" value=\"10\" q='a\"b>c'/>"); }, applied },
    { "markup inside a comment", [] { return paramsXml ("<!-- <x><x><!ENTITY a \"1\"> -->" + inputTenXml()); }, applied },
};

// Labels must still differ once reduced to letters and digits, as GoogleTest rejects duplicate
// names: "20000 nested elements" becomes "20000nestedelements".
INSTANTIATE_TEST_SUITE_P (Restore, HostileStateBlock, ::testing::ValuesIn (hostileBlocks),
                          [] (const ::testing::TestParamInfo<HostileBlock>& p) { return testNameOf (p.param.label); });
} // namespace
