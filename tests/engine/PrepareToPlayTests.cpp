/*
 * Checks what prepareToPlay does to the per-channel records: how many there are, which
 * coefficients it derives from the sample rate, what it keeps and what it clears. Settings reach a
 * record when a block is processed, so the tests set parameters, run blocks and then prepare
 * again. Records that survive keep their settings but lose their signal memories, and records for
 * added channels start with their own defaults. releaseResources, by contrast, leaves everything
 * in place.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "dsp/DspTestSupport.h"

using namespace enginetest;
using namespace dsptest;

namespace
{
TEST (PrepareToPlay, SizesAndPreparesOneStatePerOutputChannel)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        TessivarAudioProcessor processor;
        processor.prepareToPlay (rate, 512);
        ASSERT_EQ (processor.channelStates.size(), 2u);

        for (const auto& s : processor.channelStates)
        {
            EXPECT_EQ (s.sampleRate, rate);
            EXPECT_NEAR (s.dcCoeff, rate == 44100.0 ? 0.99715453f : 0.99738544f, 1.0e-7f);
            EXPECT_FALSE (s.filterDirty);
            // At the default 20 Hz cutoff the filter is designed but bypassed, so both the
            // coefficients and the flag are checked.
            EXPECT_TRUE (s.filterBypassed);
            EXPECT_EQ (rawCoefficients (s), highPassDesign (rate, 20.0f));
            // The record's own (non-default) times, derived for this rate.
            EXPECT_NEAR (s.attackCoeff, std::exp (-1.0f / (0.3f * 0.001f * (float) rate)), 1.0e-7f);
            // Milliseconds times 0.001 times the rate gives the time in samples: 300 ms at 48000
            // Hz is 14400 samples, and the coefficient is exp(-1/14400).
            EXPECT_NEAR (s.releaseCoeff, std::exp (-1.0f / (300.0f * 0.001f * (float) rate)), 1.0e-7f);
        }
    }
}

TEST (PrepareToPlay, AgainAtAnotherRateKeepsSettingsAndClearsMemories)
{
    TessivarAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    setRaw (processor, "ratio", 5.0f);
    setRaw (processor, "attack", 0.02f);
    setRaw (processor, "release", 1100.0f);
    setRaw (processor, "scCutoff", 100.0f);
    setRaw (processor, "limit", 0.0f);
    setRaw (processor, "clipDrive", 12.0f);

    // Eight loud blocks fill the envelope, DC and clip memories; without them the zero checks
    // further down would prove nothing.
    juce::AudioBuffer<float> loud (2, 512);
    fillSquare (loud, 0, 1.0f, 48);
    fillSquare (loud, 1, 0.9f, 64);
    runBlocks (processor, loud, 8);

    // A reference into the vector, not a copy, so it must be read before the next prepareToPlay.
    const auto& before = processor.channelStates[0];
    ASSERT_GT (before.envelopeDb, 1.0f);
    ASSERT_GT (before.clipMeter, 0.0f);
    ASSERT_NE (before.dcY1, 0.0f);

    processor.prepareToPlay (96000.0, 256);
    ASSERT_EQ (processor.channelStates.size(), 2u);

    for (auto& s : processor.channelStates)
    {
        EXPECT_EQ (s.ratioMode, 5);
        EXPECT_FLOAT_EQ (s.attackMs, 0.02f);
        EXPECT_EQ (s.releaseMs, 1100.0f);
        EXPECT_EQ (s.scCutoffHz, 100.0f);
        EXPECT_EQ (s.sampleRate, 96000.0);

        // With ratio mode 5 set, the effective times are shorter than the stored ones: 0.02 ms
        // becomes 0.008 ms and 1100 ms becomes 550 ms.
        EXPECT_NEAR (s.attackCoeff, std::exp (-1.0f / (0.008f * 0.001f * 96000.0f)), 1.0e-7f);
        EXPECT_NEAR (s.releaseCoeff, std::exp (-1.0f / (550.0f * 0.001f * 96000.0f)), 1.0e-7f);
        EXPECT_NEAR (s.dcCoeff, std::exp (-125.66371f / 96000.0f), 1.0e-7f);
        EXPECT_EQ (rawCoefficients (s), highPassDesign (96000.0, 100.0f));
        EXPECT_FALSE (s.filterBypassed);

        EXPECT_EQ (s.envelopeDb, 0.0f);
        EXPECT_EQ (s.dcX1, 0.0f);
        EXPECT_EQ (s.dcY1, 0.0f);
        EXPECT_EQ (s.clipMeter, 0.0f);
        EXPECT_EQ (s.clipPrev, 0.0f);

        // A cleared filter answers an impulse exactly like a fresh one.
        Biquad model;
        const auto c = rawCoefficients (s);
        for (int j = 0; j < 8; ++j)
        {
            const float x = j == 0 ? 1.0f : 0.0f;
            // Exact equality over eight samples would fail if the filter's delay memory still held
            // anything. The call advances the filter, so it comes last.
            EXPECT_EQ (s.scFilter.processSample (x), model.process (c, x)) << j;
        }
    }
}

TEST (PrepareToPlay, FewerChannelsDropStatesAndMoreStartFresh)
{
    TessivarAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    setRaw (processor, "ratio", 3.0f);
    // Setting a parameter does not touch the records; this block carries ratio 3 into them.
    runBlocks (processor, constantBuffer (2, 64, 0.5f), 1);
    ASSERT_EQ (processor.channelStates[1].ratioMode, 3);

    auto monoLayout = processor.getBusesLayout();
    monoLayout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    monoLayout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (processor.setBusesLayout (monoLayout));
    // The layout must change first, because the number of records follows the output channels at
    // the moment of preparing.
    processor.prepareToPlay (48000.0, 512);
    ASSERT_EQ (processor.channelStates.size(), 1u);
    EXPECT_EQ (processor.channelStates[0].ratioMode, 3);

    auto stereoLayout = monoLayout;
    stereoLayout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    stereoLayout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout (stereoLayout));
    processor.prepareToPlay (48000.0, 512);
    ASSERT_EQ (processor.channelStates.size(), 2u);
    EXPECT_EQ (processor.channelStates[0].ratioMode, 3);
    // The second record was dropped in mono and created again, so it holds mode 1 although the
    // parameter still says 3. The next block would bring it into line.
    EXPECT_EQ (processor.channelStates[1].ratioMode, 1);
    EXPECT_EQ (processor.channelStates[1].attackMs, 0.3f);
    EXPECT_EQ (processor.channelStates[1].releaseMs, 300.0f);
}

TEST (PrepareToPlay, ReleaseResourcesKeepsTheStates)
{
    TessivarAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    runBlocks (processor, constantBuffer (2, 512, 1.0f), 4);
    const float envelope = processor.channelStates[0].envelopeDb;
    ASSERT_GT (envelope, 0.0f);

    // The envelope must come through bit for bit; clearing it is left to prepareToPlay.
    processor.releaseResources();
    ASSERT_EQ (processor.channelStates.size(), 2u);
    EXPECT_EQ (processor.channelStates[0].envelopeDb, envelope);
}
} // namespace
