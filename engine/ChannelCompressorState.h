#pragma once

#include <JuceHeader.h>

// Per-channel memory and derived coefficients of the compressor chain.
struct ChannelCompressorState
{
    double sampleRate = 44100.0;

    void updateRatioAndTimeConstants();
    void updateSidechainFilter();
};

int ratioModeFromChoiceIndex (int index);
