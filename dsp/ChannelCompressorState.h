#pragma once

#include <juce_dsp/juce_dsp.h>

// Per-channel memory and derived coefficients of the compressor chain. The parameter
// copies start from values that differ from the parameter defaults on purpose, so the
// first block always derives fresh time constants.
struct ChannelCompressorState
{
    double sampleRate = 44100.0;

    float dcCoeff = 0.995f;
    float dcX1 = 0.0f;
    float dcY1 = 0.0f;

    float saturationBase = 12.0f;

    int ratioMode = 1;
    float ratio = 4.0f;
    float attackMs = 0.3f;
    float releaseMs = 300.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;

    float inputGain = 1.0f;
    float outputGain = 1.0f;

    float envelopeDb = 0.0f;

    float scCutoffHz = 20.0f;
    bool filterDirty = true;
    bool filterBypassed = true;
    juce::dsp::IIR::Filter<float> scFilter;

    float clipDriveGain = 1.0f;
    float clipMeter = 0.0f;
    bool limitOn = false;
    float clipPrev = 0.0f;
    float clipCeiling = 0.94406086f; // -0.5 dBFS
    bool clipEnabled = false;

    // Derives ratio, attack and release factors from ratioMode, attackMs, releaseMs and sampleRate.
    void updateRatioAndTimeConstants();

    // Designs the sidechain high-pass for scCutoffHz into the filter's own coefficient
    // object, so the running filter keeps its state across a cutoff change.
    void updateSidechainFilter();
};

// Choice indices 0..4 are the fixed ratios; everything else selects All Buttons In.
int ratioModeFromChoiceIndex (int index);
