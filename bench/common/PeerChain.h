#pragma once

// What the engine's speed is measured against: JUCE's compressor at our threshold, ratio
// and default times, then JUCE's limiter at our ceiling.

#include <juce_dsp/juce_dsp.h>

class PeerChain
{
public:
    PeerChain (double sampleRate, int blockSize, int numChannels)
    {
        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };

        compressor.setThreshold (-12.0f);
        compressor.setRatio (4.0f);
        compressor.setAttack (0.8f);
        compressor.setRelease (50.0f);
        compressor.prepare (spec);

        limiter.setThreshold (-0.5f);
        limiter.setRelease (50.0f);
        limiter.prepare (spec);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::ScopedNoDenormals noDenormals;
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        compressor.process (context);
        limiter.process (context);
    }

private:
    juce::dsp::Compressor<float> compressor;
    juce::dsp::Limiter<float> limiter;
};
