#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "fuzz/StateRestoreCheck.h"
#include "host/TestWatchdog.h"

#include <cstdint>
#include <string>
#include <vector>

// Blocks for the state restore that the fuzzer starts from, and the blocks it has found
// that broke a rule, run through the same checks as in the fuzz program.

namespace
{
using namespace std::chrono_literals;

TEST (StateFuzzRegression, SeedBlocksKeepEveryParameterInRangeAndRestoreTheSameAgain)
{
    for (const auto& [name, block] : statecheck::seedBlocks())
        EXPECT_EQ (statecheck::checkStateRestore (block.getData(), block.getSize()), juce::String()) << name;
}

struct Finding
{
    const char* label;
    std::vector<unsigned char> bytes;
};

// Test names and failure messages show the case by its label.
void PrintTo (const Finding& c, std::ostream* os) { *os << c.label; }

// A state block around raw text bytes, which need not be valid UTF-8. Plain bytes, no
// JUCE streams: the case table is built during static initialisation.
std::vector<unsigned char> stateBlockOf (const std::string& text)
{
    std::vector<unsigned char> block { 'V', 'C', '2', '!' };
    const auto length = (std::uint32_t) text.size();

    for (int shift = 0; shift < 32; shift += 8)
        block.push_back ((unsigned char) ((length >> shift) & 0xff));

    block.insert (block.end(), text.begin(), text.end());
    block.push_back (0);
    return block;
}

class StateFuzzFinding : public ::testing::TestWithParam<Finding>
{
};

TEST_P (StateFuzzFinding, HoldsTheRestoreRules)
{
    // Some of these made JUCE's XML parser loop for ever.
    const TestWatchdog watchdog (120s, std::string ("restoring the block ") + GetParam().label);
    const auto& bytes = GetParam().bytes;
    EXPECT_EQ (statecheck::checkStateRestore (bytes.data(), bytes.size()), juce::String());
}

// What each block broke before the restore guarded against it.
const Finding findings[] = {
    // Text that is not UTF-8: a lead byte whose sequence runs past the end of the text
    // made JUCE's parser read beyond the decoded string (heap-buffer-overflow).
    { "InvalidUtf8AfterAnElement", { 'V', 'C', '2', '!', 0xd6, 0x01, 0x11, 0x20, '<', 'R', '>', 0xff } },
    { "InvalidUtf8InAnAttribute", { 'V', 'C', '2', '!', '"', 0x0b, 0x00, ' ', '<', 'S', ' ', 'i', '=', '"', 0xff } },
    // A processing instruction followed by text inside an element: JUCE's parser rolls
    // back over the instruction and never gets past it.
    { "ProcessingInstructionBeforeText", stateBlockOf ("<PARAMETERS><?x?>a</PARAMETERS>") },
    { "ProcessingInstructionInsideAParam",
      stateBlockOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PARAM id=\"input\" value=\"6\">"
                    "<?keep?> text</PARAM></PARAMETERS>") },
    // An attribute given twice: the restore applied the first, the next save wrote the
    // last, so a saved session came back with other values.
    { "RepeatedValueAttribute",
      stateBlockOf ("<PARAMETERS><PARAM id=\"power\" value=\"0\" value=\"1\"/>"
                    "<PARAM id=\"clipDrive\" value=\"12.3\" value=\"24\"/></PARAMETERS>") },
    // An overlong UTF-8 sequence in a tag: JUCE reads it as another name than it writes
    // back, and the saved block no longer parsed at all.
    { "OverlongSequenceInATag",
      stateBlockOf ("<PARAMETERS><PARAM id=\"input\" value=\"6\"/><PAR\xc0\xb2 id=\"clipDrive\" value=\"5\"/></PARAMETERS>") },
    { "RepeatedIdAttribute", stateBlockOf ("<PARAMETERS><PARAM id=\"input\" id=\"output\" value=\"12\"/></PARAMETERS>") },
};

INSTANTIATE_TEST_SUITE_P (Found, StateFuzzFinding, ::testing::ValuesIn (findings),
                          [] (const ::testing::TestParamInfo<Finding>& p) { return std::string (p.param.label); });
} // namespace
