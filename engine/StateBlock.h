#pragma once

#include <JuceHeader.h>

// The tree in a saved state block (JUCE's XML-in-binary form), read as JUCE's
// getXmlFromBinary reads the XML but refusing what JUCE's parser cannot read back
// faithfully or safely. Invalid when the block holds no such tree.
juce::ValueTree parseStateBlock (const void* data, int sizeInBytes);

// The most elements a state block may hold, its root included (the saved form has
// twelve). A restore that would leave more in the tree, by adding the parameters a block
// lacks, must be refused as well: its next save would be a block past the limit.
constexpr int maxStateBlockElements = 1024;

int countElements (const juce::ValueTree& tree);
