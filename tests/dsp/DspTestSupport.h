/*
 * Gives the DSP tests filter coefficients as plain float vectors, from a channel state or from
 * JUCE's high-pass design, and a model filter that runs on them.
 */
#pragma once

#include "dsp/ChannelCompressorState.h"

#include <vector>

namespace dsptest
{
inline std::vector<float> rawCoefficients (const ChannelCompressorState& state)
{
    const auto& c = state.scFilter.coefficients->coefficients;
    return { c.begin(), c.end() };
}

inline std::vector<float> highPassDesign (double sampleRate, float hz)
{
    const auto c = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, hz);
    return { c->coefficients.begin(), c->coefficients.end() };
}

// Transposed direct form II, as the filter runs it.
struct Biquad
{
    float s1 = 0, s2 = 0;

    // Expects five values, b0, b1, b2, a1, a2, already divided by a0.
    float process (const std::vector<float>& c, float x)
    {
        const float y = c[0] * x + s1;
        s1 = c[1] * x - c[3] * y + s2;
        s2 = c[2] * x - c[4] * y;
        return y;
    }
};
} // namespace dsptest
