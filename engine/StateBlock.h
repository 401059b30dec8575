#pragma once

#include <JuceHeader.h>

// The tree in a saved state block (JUCE's XML-in-binary form), read as JUCE's
// getXmlFromBinary reads the XML but refusing what JUCE's parser cannot read back
// faithfully or safely. Invalid when the block holds no such tree.
juce::ValueTree parseStateBlock (const void* data, int sizeInBytes);
