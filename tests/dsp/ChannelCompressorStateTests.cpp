/*
 * Checks a single ChannelCompressorState without a processor around it: its defaults, the ratio
 * and time constants it derives, and its sidechain high-pass. Each test writes the input fields
 * directly and then calls the matching update method, since the derived fields change in that call
 * and not on assignment. Time constants are compared with precomputed numbers, filter designs with
 * JUCE's own, and the running filter with the Biquad model from the support header.
 */
#include <gtest/gtest.h>

#include "dsp/DspTestSupport.h"

#include <juce_dsp/juce_dsp.h>

using namespace dsptest;

namespace
{
TEST (ChannelCompressorState, FreshRecordDefaults)
{
    ChannelCompressorState s;

    EXPECT_EQ (s.sampleRate, 44100.0);
    EXPECT_EQ (s.dcCoeff, 0.995f);
    EXPECT_EQ (s.saturationBase, 12.0f);
    EXPECT_EQ (s.ratioMode, 1);
    EXPECT_EQ (s.ratio, 4.0f);
    EXPECT_EQ (s.attackMs, 0.3f);
    EXPECT_EQ (s.releaseMs, 300.0f);
    // Both coefficients are 0 until updateRatioAndTimeConstants derives them from the times above.
    EXPECT_EQ (s.attackCoeff, 0.0f);
    EXPECT_EQ (s.releaseCoeff, 0.0f);
    EXPECT_EQ (s.inputGain, 1.0f);
    EXPECT_EQ (s.outputGain, 1.0f);
    EXPECT_EQ (s.envelopeDb, 0.0f);
    EXPECT_EQ (s.scCutoffHz, 20.0f);
    // A fresh record is marked dirty, so its filter still has to be designed even if the cutoff is
    // never changed.
    EXPECT_TRUE (s.filterDirty);
    EXPECT_TRUE (s.filterBypassed);
    EXPECT_EQ (s.clipDriveGain, 1.0f);
    EXPECT_EQ (s.clipMeter, 0.0f);
    EXPECT_FALSE (s.limitOn);
    EXPECT_FALSE (s.clipEnabled);
    EXPECT_FLOAT_EQ (s.clipCeiling, juce::Decibels::decibelsToGain (-0.5f));
    // The line above ties the ceiling to -0.5 dB within rounding; this one fixes the exact float.
    EXPECT_EQ (s.clipCeiling, 0.94406086f);

    // JUCE's default filter: first-order pass-through.
    EXPECT_EQ (rawCoefficients (s), (std::vector<float> { 1.0f, 0.0f, 0.0f }));
}

struct TimeConstantRow
{
    // The mode is an index, not a ratio: 1 selects 4:1 and 4 selects 20:1.
    int mode;
    float attackMs, releaseMs;
    double sampleRate;
    float ratio, attackCoeff, releaseCoeff;
};

class TimeConstants : public ::testing::TestWithParam<TimeConstantRow>
{
};

// The ratio must match exactly, while the coefficients get a small tolerance because they come
// from an exponential.
TEST_P (TimeConstants, FollowModeAndTimes)
{
    const auto& r = GetParam();
    ChannelCompressorState s;
    s.ratioMode = r.mode;
    s.attackMs = r.attackMs;
    s.releaseMs = r.releaseMs;
    s.sampleRate = r.sampleRate;
    s.updateRatioAndTimeConstants();

    EXPECT_EQ (s.ratio, r.ratio);
    EXPECT_NEAR (s.attackCoeff, r.attackCoeff, 1.0e-7f);
    EXPECT_NEAR (s.releaseCoeff, r.releaseCoeff, 1.0e-7f);
}

// A coefficient is exp(-1 / n), with n the time in samples. At 48 kHz 0.8 ms is 38.4 samples and
// gives 0.974294, and 50 ms is 2400 samples and gives 0.999583. In mode 5 an attack of 0.02 ms
// shrinks to 0.008 ms, or 0.384 samples, which gives 0.07396.
INSTANTIATE_TEST_SUITE_P (
    ChannelCompressorState, TimeConstants,
    ::testing::Values (TimeConstantRow { 1, 0.8f, 50.0f, 48000.0, 4.0f, 0.97429448f, 0.99958342f },
                       TimeConstantRow { 0, 0.8f, 50.0f, 48000.0, 2.0f, 0.97429448f, 0.99958342f },
                       TimeConstantRow { 2, 0.8f, 50.0f, 48000.0, 8.0f, 0.97429448f, 0.99958342f },
                       TimeConstantRow { 3, 0.8f, 50.0f, 48000.0, 12.0f, 0.97429448f, 0.99958342f },
                       TimeConstantRow { 4, 0.8f, 50.0f, 48000.0, 20.0f, 0.97429448f, 0.99958342f },
                       // All Buttons In: 0.4 x attack, 0.5 x release.
                       TimeConstantRow { 5, 0.02f, 50.0f, 48000.0, 20.0f, 0.07396475f, 0.99916703f },
                       TimeConstantRow { 5, 0.02f, 1100.0f, 48000.0, 20.0f, 0.07396475f, 0.99996212f },
                       // Floors: attack 0.001 ms, release 5 ms.
                       TimeConstantRow { 1, 0.0001f, 2.0f, 48000.0, 4.0f, 8.9833e-10f, 0.99584200f }));

TEST (ChannelCompressorState, RatioModeFromChoiceIndex)
{
    // Indices 0 to 4 map to themselves, and anything outside that range, negative ones included,
    // falls to mode 5.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 },
                                          { 5, 5 }, { 6, 5 }, { 100, 5 }, { -1, 5 }, { -7, 5 } };

    for (const auto& [index, mode] : cases)
        EXPECT_EQ (ratioModeFromChoiceIndex (index), mode) << index;
}

struct FilterRow
{
    float cutoffHz;
    double sampleRate;
    bool bypassed;
    // Frequency the coefficients are really designed for, which differs from cutoffHz when the
    // cutoff is clamped.
    float designHz;
};

class SidechainDesign : public ::testing::TestWithParam<FilterRow>
{
};

TEST_P (SidechainDesign, BypassAndDesignFrequency)
{
    const auto& r = GetParam();
    ChannelCompressorState s;
    s.sampleRate = r.sampleRate;
    s.scCutoffHz = r.cutoffHz;
    s.updateSidechainFilter();

    EXPECT_EQ (s.filterBypassed, r.bypassed);
    // The dirty flag is cleared for a bypassed filter too, otherwise it would be redesigned again
    // and again.
    EXPECT_FALSE (s.filterDirty);
    // The comparison is exact and also covers bypassed rows, so coefficients are kept up to date
    // even while the filter is not used.
    EXPECT_EQ (rawCoefficients (s), highPassDesign (r.sampleRate, r.designHz));
    EXPECT_EQ (s.scFilter.coefficients->getFilterOrder(), 2u);
}

// Bypass ends between 20.01 and 20.02 Hz. A cutoff of 10 Hz is raised to 20, and 500 Hz at a
// sample rate of 1000 is lowered to 450, which is 0.45 of the rate and so below the Nyquist
// frequency of 500.
INSTANTIATE_TEST_SUITE_P (ChannelCompressorState, SidechainDesign,
                          ::testing::Values (FilterRow { 20.0f, 48000.0, true, 20.0f },
                                             FilterRow { 20.01f, 48000.0, true, 20.01f },
                                             FilterRow { 20.02f, 48000.0, false, 20.02f },
                                             FilterRow { 10.0f, 48000.0, true, 20.0f },
                                             FilterRow { 100.0f, 48000.0, false, 100.0f },
                                             FilterRow { 500.0f, 1000.0, false, 450.0f },
                                             FilterRow { 500.0f, 44100.0, false, 500.0f }));

// Literal numbers guard what the table above cannot: there both sides come from JUCE's design
// function, so a change inside it would go unnoticed.
TEST (ChannelCompressorState, HundredHertzAt48k)
{
    ChannelCompressorState s;
    s.sampleRate = 48000.0;
    s.scCutoffHz = 100.0f;
    s.updateSidechainFilter();

    const auto c = rawCoefficients (s);
    // Stops the test before the indexing below could run past a shorter vector.
    ASSERT_EQ (c.size(), 5u);
    // The order is b0, b1, b2, a1, a2. The first three add up to 0, as they must for a high-pass
    // that blocks DC.
    EXPECT_NEAR (c[0], 0.9907867f, 2.0e-7f);
    EXPECT_NEAR (c[1], -1.9815734f, 2.0e-7f);
    EXPECT_NEAR (c[2], 0.9907867f, 2.0e-7f);
    EXPECT_NEAR (c[3], -1.9814885f, 2.0e-7f);
    EXPECT_NEAR (c[4], 0.9816583f, 2.0e-7f);
}

// Runs the real filter and the model on the same noise, changes the cutoff mid-stream, and goes on
// without resetting either of them.
TEST (ChannelCompressorState, RedesignKeepsTheCoefficientObjectAndTheFilterState)
{
    ChannelCompressorState s;
    s.sampleRate = 48000.0;
    s.scCutoffHz = 100.0f;
    s.updateSidechainFilter();

    const auto* coefficientObject = s.scFilter.coefficients.get();
    juce::Random random (5);
    Biquad model;
    auto c = rawCoefficients (s);

    for (int j = 0; j < 300; ++j)
    {
        const float x = random.nextFloat() * 2.0f - 1.0f;
        ASSERT_EQ (s.scFilter.processSample (x), model.process (c, x)) << j;
    }

    s.scCutoffHz = 300.0f;
    s.updateSidechainFilter();
    // The redesign must write into the existing object, so a pointer taken earlier still sees the
    // current coefficients.
    EXPECT_EQ (s.scFilter.coefficients.get(), coefficientObject);
    // c is a copy, so it has to be fetched again after the redesign, while the model keeps its s1
    // and s2.
    c = rawCoefficients (s);
    EXPECT_EQ (c, highPassDesign (48000.0, 300.0f));

    for (int j = 0; j < 300; ++j)
    {
        const float x = random.nextFloat() * 2.0f - 1.0f;
        // If the redesign cleared the filter's memory, the outputs would part at the first sample,
        // where y = c[0] * x + s1.
        ASSERT_EQ (s.scFilter.processSample (x), model.process (c, x)) << j;
    }
}
} // namespace
