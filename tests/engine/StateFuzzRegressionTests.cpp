#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "fuzz/StateRestoreCheck.h"

// Blocks for the state restore that the fuzzer starts from, and every block it has
// found that broke a rule, run through the same checks as in the fuzz program.

namespace
{
TEST (StateFuzzRegression, SeedBlocksKeepEveryParameterInRangeAndRestoreTheSameAgain)
{
    for (const auto& [name, block] : statecheck::seedBlocks())
        EXPECT_EQ (statecheck::checkStateRestore (block.getData(), block.getSize()), juce::String()) << name;
}

} // namespace
