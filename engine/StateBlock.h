#pragma once

#include <JuceHeader.h>

#include <memory>

// The XML of a saved state block (JUCE's XML-in-binary form), read as JUCE's
// getXmlFromBinary reads it but refusing what JUCE's parser cannot read back
// faithfully. Null when the block holds no such XML.
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);
