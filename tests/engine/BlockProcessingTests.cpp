/*
 * Drives the processor's processBlock with synthetic buffers and checks three things: the samples
 * it writes back, the four level meters it publishes and the state it keeps per channel. The
 * fixture prepares a processor at 48 kHz, and its settle helper repeats the same content so that
 * envelopes and filters reach a steady value before anything is read. Expected numbers are worked
 * out from the gain, saturation and decay formulas. Where no closed value is handy, a second
 * processor runs beside the first and the outputs are compared bit for bit. Settings persist
 * between blocks, so the order of parameter changes and process calls inside a test matters.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "dsp/ParameterTable.h"

#include <cfloat>

using namespace enginetest;

namespace
{
// GoogleTest constructs a new fixture for each test, so envelopes, filter memory and parameter
// changes never leak from one test into the next.
class Block : public ::testing::Test
{
protected:
    // The time-based expectations below assume this rate: at 48 kHz one millisecond is 48 samples,
    // so a 50 ms release is 2400 samples.
    void SetUp() override { processor.prepareToPlay (48000.0, 512); }

    void process (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }

    // Processes `content` repeatedly and returns the last processed block.
    juce::AudioBuffer<float> settle (const juce::AudioBuffer<float>& content, int blocks)
    {
        juce::AudioBuffer<float> work;

        for (int b = 0; b < blocks; ++b)
        {
            // Processing is in place, so the input has to be copied in again for each block;
            // otherwise the previous output would be processed a second time. Only the processor's
            // own state carries over. With zero blocks the returned buffer is empty.
            work.makeCopyOf (content);
            process (work);
        }

        return work;
    }

    // Valid indices are 0 to 3, in the order input, output, gain reduction, THD; there is no range
    // check. The values are read from atomics that the last processed block wrote.
    float meters (int i) const
    {
        const std::atomic<float>* m[] = { &processor.inputLevelDb, &processor.outputLevelDb, &processor.gainReductionDb,
                                          &processor.thdLevel };
        return m[i]->load();
    }

    // The default tolerance of 0 turns EXPECT_NEAR into an equality check, which suits the exact
    // values expected for silence and empty blocks.
    void expectMeters (float in, float out, float gr, float thd, float tolerance = 0.0f) const
    {
        EXPECT_NEAR (meters (0), in, tolerance);
        EXPECT_NEAR (meters (1), out, tolerance);
        EXPECT_NEAR (meters (2), gr, tolerance);
        EXPECT_NEAR (meters (3), thd, tolerance);
    }

    TessivarAudioProcessor processor;
    juce::MidiBuffer midi;
};

// ---- Gain computer and envelope --------------------------------------------------------

struct SettleCase
{
    // Raw value of the ratio parameter, which is a mode index from 0 to 5 and not the ratio
    // itself.
    float ratioRaw;
    // Settled reduction for a detector 12 dB above the threshold. Mode 1 gives 9 dB, which is 12 *
    // (1 - 1/4); mode 4 gives 11.4 dB, which is 12 * 0.95.
    float expectedDb;
};

class SettledReduction : public Block, public ::testing::WithParamInterface<SettleCase>
{
};

TEST_P (SettledReduction, ConstantFullScaleDetector)
{
    setRaw (processor, "ratio", GetParam().ratioRaw);
    setRaw (processor, "clipOn", 0.0f);
    // 200 blocks are 102400 samples, over two seconds, so the attack has fully settled. A constant
    // only works as detector signal because the sidechain high-pass is bypassed at its default
    // cutoff; an active one would remove it.
    settle (constantBuffer (2, 512, 1.0f), 200);

    for (const auto& s : processor.channelStates)
        EXPECT_NEAR (s.envelopeDb, GetParam().expectedDb, 0.005f);

    EXPECT_NEAR (processor.gainReductionDb.load(), GetParam().expectedDb, 0.005f);
}

// Modes 0 to 4 follow 12 * (1 - 1/ratio) for ratios 2, 4, 8, 12 and 20. Mode 5 starts from the
// 11.4 dB of mode 4 and adds a tanh term, where 0.912 is 0.08 * 11.4.
INSTANTIATE_TEST_SUITE_P (BlockProcessing, SettledReduction,
                          ::testing::Values (SettleCase { 0.0f, 6.0f }, SettleCase { 1.0f, 9.0f }, SettleCase { 2.0f, 10.5f },
                                             SettleCase { 3.0f, 11.0f }, SettleCase { 4.0f, 11.4f },
                                             // 11.4 * (1 + 0.35 tanh (0.912))
                                             SettleCase { 5.0f, 14.28f }));

TEST_F (Block, AtOrBelowThresholdThereIsNoReductionAndTheEnvelopeReleases)
{
    // 0.25 is about -12.04 dBFS, just under the -12 dB threshold. The envelope starts at 0 and
    // gets no target above 0, so exact equality holds.
    settle (constantBuffer (2, 512, 0.25f), 20);
    EXPECT_EQ (processor.channelStates[0].envelopeDb, 0.0f);
    EXPECT_EQ (processor.gainReductionDb.load(), 0.0f);

    settle (constantBuffer (2, 512, 1.0f), 40);
    const float loaded = processor.channelStates[0].envelopeDb;
    ASSERT_NEAR (loaded, 9.0f, 0.01f);

    // 50 ms release: after 2400 samples the envelope has fallen to 1/e.
    settle (constantBuffer (2, 480, 0.2f), 5);
    // 0.2 is about -14 dBFS, so the release target is 0 and the decay is purely exponential: 9 dB
    // falls to about 3.31 dB after one time constant.
    EXPECT_NEAR (processor.channelStates[0].envelopeDb, loaded * std::exp (-1.0f), 0.01f);
}

// ---- Saturation (read through the DC blocker) ------------------------------------------

struct SaturationCase
{
    // Mode index as in SettleCase. It matters here beyond the envelope: at the same 9 dB of
    // reduction, mode 1 expects an amount of 0.174 and mode 5 expects 0.246.
    float ratioRaw;
    float sidechainOverDb; // detector level above the threshold, or below it when negative
    float expectedEnvelopeDb;
    float expectedAmount;
};

class SaturationAmount : public Block, public ::testing::WithParamInterface<SaturationCase>
{
};

TEST_P (SaturationAmount, FollowsTheGainReduction)
{
    // A constant external detector holds the envelope still; the main input alternates
    // between A and 0, so the saturator's output is known up to the DC blocker, which
    // out[n] - k out[n-1] = sat[n] - sat[n-1] undoes.
    enableSidechain (processor, juce::AudioChannelSet::mono());
    // The fixture prepared the processor before the sidechain bus was enabled, so it is prepared
    // again for the new layout.
    processor.prepareToPlay (48000.0, 512);
    setRaw (processor, "externalSc", 1.0f);
    setRaw (processor, "clipOn", 0.0f);
    setRaw (processor, "ratio", GetParam().ratioRaw);

    // The threshold is -12 dB, so 12 dB over gives a level of 1.0, and 20 dB under gives -32 dBFS,
    // about 0.025.
    const float sidechainLevel = juce::Decibels::decibelsToGain (GetParam().sidechainOverDb - 12.0f);
    const float a = 0.8f;
    juce::AudioBuffer<float> content (3, 512);

    for (int j = 0; j < 512; ++j)
    {
        // Even samples carry the level and odd samples are zero. The block length is even, so the
        // alternation continues unbroken from one block to the next.
        content.setSample (0, j, (j & 1) ? 0.0f : a);
        content.setSample (1, j, (j & 1) ? 0.0f : a);
        content.setSample (2, j, sidechainLevel);
    }

    const auto out = settle (content, 100);
    const auto& s = processor.channelStates[0];
    EXPECT_NEAR (s.envelopeDb, GetParam().expectedEnvelopeDb, 0.01f);

    // Input level after gain reduction, the value that enters the saturator. At 9 dB it is 0.3548
    // * 0.8, about 0.284.
    const float y = juce::Decibels::decibelsToGain (-s.envelopeDb) * a;
    // Sample 10 is a high one and sample 9 a zero one. The saturator maps 0 to 0, so this
    // difference is the saturated value of y alone.
    const float satDifference = out.getSample (0, 10) - s.dcCoeff * out.getSample (0, 9);
    // Solves sat = y + amount * (0.15 y^2 - 0.08 y^3) for the amount. At y = 0.284 the bracket is
    // only about 0.0103, so small errors in the output are magnified roughly a hundredfold, hence
    // the long settling.
    const float amount = (satDifference - y) / (0.15f * y * y - 0.08f * y * y * y);
    EXPECT_NEAR (amount, GetParam().expectedAmount, 0.002f);
}

// Detector level that settles at 9 dB in All Buttons In.
float allButtonsInOverFor9Db()
{
    // Bisection works because the curve rises steadily and the bracket holds the answer: 0 dB over
    // gives 0, while 20 dB over gives more than 19. Sixty halvings exhaust double precision and
    // end near 7.97 dB.
    double lo = 0.0, hi = 20.0;

    for (int i = 0; i < 60; ++i)
    {
        const double over = 0.5 * (lo + hi);
        const double t = over * 0.95;
        (t * (1.0 + 0.35 * std::tanh (0.08 * t)) < 9.0 ? lo : hi) = over;
    }

    return (float) lo;
}

INSTANTIATE_TEST_SUITE_P (BlockProcessing, SaturationAmount,
                          ::testing::Values (SaturationCase { 1.0f, -20.0f, 0.0f, 0.12f },
                                             SaturationCase { 1.0f, 12.0f, 9.0f, 0.174f },
                                             SaturationCase { 5.0f, allButtonsInOverFor9Db(), 9.0f, 0.246f }));

// ---- Clip stage ----------------------------------------------------------------------------

TEST_F (Block, SoftClipOfFullScaleAndItsMeter)
{
    // The detector stays below the threshold (no reduction), the Output gain lifts the
    // first sample's saturated value to exactly 1 at the clipper.
    setRaw (processor, "limit", 0.0f);
    setRaw (processor, "output", 12.1f);
    // The parameter is read back because setRaw converts through the host range, so the gain is
    // computed from the value actually stored.
    const double outputGain = juce::Decibels::decibelsToGain ((double) raw (processor, "output"));

    double x = 0.24;
    for (int i = 0; i < 50; ++i)
    {
        // Newton's method on saturated(x) * gain = 1. The factors are the resting amount 0.12
        // times the saturator's 0.15 and 0.08, giving 0.018 and 0.0096. For 12.1 dB the root is
        // near 0.2474.
        const double f = (x + 0.018 * x * x - 0.0096 * x * x * x) * outputGain - 1.0;
        const double df = (1.0 + 0.036 * x - 0.0288 * x * x) * outputGain;
        x -= f / df;
    }
    // 0.25 is just under the threshold. A larger x would trigger gain reduction and the solved
    // equation would no longer describe the signal path.
    ASSERT_LT (x, 0.25);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // Only the first sample is non-zero. With the DC blocker's memory still empty it passes that
    // sample unchanged, so no settling is wanted here.
    buffer.setSample (0, 0, (float) x);
    buffer.setSample (1, 0, (float) x);
    process (buffer);

    EXPECT_NEAR (buffer.getSample (0, 0), std::tanh (1.0f), 1.0e-5f);
    EXPECT_NEAR (buffer.getSample (0, 0), 0.7616f, 1.0e-4f);
    EXPECT_NEAR (processor.thdLevel.load(), 0.596f, 1.0e-3f);
    EXPECT_EQ (processor.gainReductionDb.load(), 0.0f);
}

struct LimitCase
{
    // Clip drive in dB. The output ceiling falls by the same amount, so 24 dB of drive leaves a
    // ceiling of about 0.0596.
    float driveDb;
};

class LimiterCeiling : public Block, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P (LimiterCeiling, NoSampleLeavesAboveTheDrivenCeiling)
{
    setRaw (processor, "clipDrive", GetParam().driveDb);
    setRaw (processor, "input", 24.0f);
    setRaw (processor, "output", 24.0f);
    // The stored ceiling applies to the driven signal, so dividing by the drive gain gives the
    // limit at the output. prepareToPlay has already set clipCeiling, so it can be read before the
    // first block.
    const float ceiling = processor.channelStates[0].clipCeiling / juce::Decibels::decibelsToGain (raw (processor, "clipDrive"));

    // The fixed seed makes the run repeatable. Samples reach +-4 and a further 24 dB of input gain
    // follows, so the limiter is pushed hard throughout.
    juce::Random random (17);
    float largest = 0.0f;

    for (int b = 0; b < 40; ++b)
    {
        juce::AudioBuffer<float> buffer (2, 512);

        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < 512; ++j)
                buffer.setSample (c, j, (random.nextFloat() * 2.0f - 1.0f) * 4.0f);

        process (buffer);

        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < 512; ++j)
                largest = std::max (largest, std::abs (buffer.getSample (c, j)));
    }

    // No tolerance on the upper bound: not even a rounding error above the ceiling is accepted.
    // The lower bound next to it keeps a silent output from passing.
    EXPECT_LE (largest, ceiling);
    EXPECT_GT (largest, 0.99f * ceiling); // the limiter was working
    EXPECT_GT (processor.thdLevel.load(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (BlockProcessing, LimiterCeiling, ::testing::Values (LimitCase { 0.0f }, LimitCase { 12.0f }, LimitCase { 24.0f }));

TEST_F (Block, LimiterCeilingValues)
{
    // 0.94406086 is -0.5 dB as a gain, so 12 dB of drive puts the ceiling at -12.5 dB.
    EXPECT_EQ (processor.channelStates[0].clipCeiling, 0.94406086f);
    EXPECT_NEAR (0.94406086f / juce::Decibels::decibelsToGain (12.0f), juce::Decibels::decibelsToGain (-12.5f), 1.0e-6f);
}

TEST_F (Block, ClipMeterHalvesInAbout138Samples)
{
    setRaw (processor, "limit", 0.0f);
    setRaw (processor, "clipDrive", 24.0f);

    juce::AudioBuffer<float> loud (2, 512);
    // Phase 16 shifts the wave by half a period. The last sample, 511, gives (511 + 16) % 32 = 15,
    // which is still in the high half, so the meter is read before any decay.
    fillSquare (loud, 0, 0.9f, 32, 16); // ends on a full sample
    fillSquare (loud, 1, 0.9f, 32, 16);
    settle (loud, 4);
    const float start = processor.channelStates[0].clipMeter;
    ASSERT_GT (start, 0.5f);

    juce::AudioBuffer<float> silence (2, 138);
    silence.clear();
    process (silence);
    // The meter is multiplied by 0.995 per sample: 0.995^138 is about 0.5007 and 0.995^139 about
    // 0.4982. The halfway point therefore lies between this block and the single sample that
    // follows.
    EXPECT_GT (processor.channelStates[0].clipMeter, 0.5f * start);
    EXPECT_NEAR (processor.channelStates[0].clipMeter, start * std::pow (0.995f, 138.0f), 1.0e-4f);

    juce::AudioBuffer<float> one (2, 1);
    one.clear();
    process (one);
    EXPECT_LT (processor.channelStates[0].clipMeter, 0.5f * start);
}

TEST_F (Block, ClipOffPassesThePostOutputSignalAndShowsNoThd)
{
    setRaw (processor, "clipOn", 0.0f);
    setRaw (processor, "input", 30.0f);
    setRaw (processor, "output", 24.0f);
    juce::AudioBuffer<float> loud (2, 512);
    fillSquare (loud, 0, 1.0f, 48);
    fillSquare (loud, 1, 1.0f, 48);
    const auto out = settle (loud, 20);

    EXPECT_GT (out.getMagnitude (0, 0, 512), 1.0f); // nothing clipped it
    EXPECT_EQ (processor.thdLevel.load(), 0.0f);
    EXPECT_EQ (processor.channelStates[0].clipPrev, 0.0f);
}

// ---- Power, meters and empty blocks --------------------------------------------------------

TEST_F (Block, PowerOffPassesAudioUntouchedAndFreezesTheChain)
{
    settle (constantBuffer (2, 512, 1.0f), 30); // some reduction and clip memory first
    const auto& s = processor.channelStates[0];
    // s is a reference to the live state, so the values are copied here to have something to
    // compare with after the powered-off block.
    const float envelope = s.envelopeDb, dcY1 = s.dcY1, clipPrev = s.clipPrev, clipMeter = s.clipMeter;
    ASSERT_GT (envelope, 1.0f);

    setRaw (processor, "power", 0.0f);
    juce::Random random (3);
    juce::AudioBuffer<float> in (2, 512);

    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 512; ++j)
            in.setSample (c, j, (random.nextFloat() * 2.0f - 1.0f) * 1.7f);

    // The largest magnitude is negative and sits on channel 1, so the peak is found only if the
    // meter takes absolute values and looks at both channels.
    in.setSample (1, 100, -1.9f);
    juce::AudioBuffer<float> out (in);
    process (out);

    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 512; ++j)
            ASSERT_TRUE (sameBits (out.getSample (c, j), in.getSample (c, j)));

    // The small offset keeps the logarithm away from zero. For silence the result would be -160
    // dB, which gainToDecibels limits to its default floor of -100 dB.
    const float peakDb = juce::Decibels::gainToDecibels (1.9f + 1.0e-8f);
    EXPECT_EQ (processor.inputLevelDb.load(), peakDb);
    EXPECT_EQ (processor.outputLevelDb.load(), peakDb);
    EXPECT_EQ (processor.gainReductionDb.load(), 0.0f);
    EXPECT_EQ (processor.thdLevel.load(), 0.0f);

    EXPECT_EQ (s.envelopeDb, envelope);
    EXPECT_EQ (s.dcY1, dcY1);
    EXPECT_EQ (s.clipPrev, clipPrev);
    EXPECT_EQ (s.clipMeter, clipMeter);
}

TEST_F (Block, MetersOfSilenceZeroSamplesAndZeroChannels)
{
    auto silence = constantBuffer (2, 512, 0.0f);
    process (silence);
    expectMeters (-100.0f, -100.0f, 0.0f, 0.0f);

    // Loads the meters first, so the check after the empty block proves that they were rewritten
    // and not merely left at their silent values.
    settle (constantBuffer (2, 512, 1.0f), 4);
    ASSERT_GT (processor.gainReductionDb.load(), 0.0f);

    // Zero samples: the meters still come out, and the states are refreshed.
    setRaw (processor, "attack", 0.1f);
    juce::AudioBuffer<float> empty (2, 0);
    process (empty);
    expectMeters (-100.0f, -100.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (processor.channelStates[0].attackMs, 0.1f);

    settle (constantBuffer (2, 512, 1.0f), 4);
    juce::AudioBuffer<float> noChannels (0, 512);
    process (noChannels);
    expectMeters (-100.0f, -100.0f, 0.0f, 0.0f);
}

TEST_F (Block, MetersAreBlockMaximaOverChannels)
{
    setRaw (processor, "clipOn", 0.0f);
    juce::AudioBuffer<float> in (2, 256);
    in.clear();
    in.setSample (0, 10, 0.1f);
    // The two channels peak at different positions and levels. The input meter has to report the
    // 0.5 of this sample, about -6 dB, and not the 0.1 on channel 0.
    in.setSample (1, 200, -0.5f);
    process (in);

    EXPECT_EQ (processor.inputLevelDb.load(), juce::Decibels::gainToDecibels (0.5f + 1.0e-8f));
    // The wide tolerance leaves room for the gain reduction that starts on this very sample and
    // for the saturator's small change in level.
    EXPECT_NEAR (processor.outputLevelDb.load(), juce::Decibels::gainToDecibels (0.5f), 0.5f);
    EXPECT_GT (processor.gainReductionDb.load(), 0.0f); // 0.5 is above -12 dBFS
}

TEST_F (Block, ChannelWithoutStatePassesThrough)
{
    auto monoLayout = processor.getBusesLayout();
    monoLayout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    monoLayout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    processor.setBusesLayout (monoLayout);
    processor.prepareToPlay (48000.0, 512);
    // One state for a mono layout. The stereo layout set next leaves that count as it is, because
    // changing the layout does not prepare the processor.
    ASSERT_EQ (processor.channelStates.size(), 1u);

    auto stereoLayout = monoLayout;
    stereoLayout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    stereoLayout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    processor.setBusesLayout (stereoLayout); // no prepare: channel 1 has no state

    auto in = constantBuffer (2, 512, 1.0f);
    in.setSample (1, 3, 1.5f);
    auto out = in;
    process (out);

    EXPECT_NE (out.getSample (0, 100), 1.0f);
    for (int j = 0; j < 512; ++j)
        ASSERT_EQ (out.getSample (1, j), in.getSample (1, j));

    // The stateless channel is still metered: its 1.5 is the loudest sample at the input and,
    // being passed through, at the output as well.
    EXPECT_EQ (processor.inputLevelDb.load(), juce::Decibels::gainToDecibels (1.5f + 1.0e-8f));
    EXPECT_EQ (processor.outputLevelDb.load(), juce::Decibels::gainToDecibels (1.5f + 1.0e-8f));
}

TEST_F (Block, MonoMainBus)
{
    auto monoLayout = processor.getBusesLayout();
    monoLayout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    monoLayout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (processor.setBusesLayout (monoLayout));
    processor.prepareToPlay (48000.0, 512);
    setRaw (processor, "clipOn", 0.0f);

    settle (constantBuffer (1, 512, 1.0f), 100);
    EXPECT_NEAR (processor.channelStates[0].envelopeDb, 9.0f, 0.005f);
}

// ---- Sidechain -------------------------------------------------------------------------------

TEST_F (Block, ExternalWithoutSidechainChannelsUsesTheMainInput)
{
    // Reference that keeps externalSc at its default. Bit-identical output shows that the external
    // setting falls back to the main input when the layout has no sidechain channels.
    TessivarAudioProcessor plain;
    plain.prepareToPlay (48000.0, 512);
    setRaw (processor, "externalSc", 1.0f);

    juce::AudioBuffer<float> in (2, 512);
    fillSquare (in, 0, 0.9f, 40);
    fillSquare (in, 1, 0.6f, 70);

    for (int b = 0; b < 10; ++b)
    {
        juce::AudioBuffer<float> a (in), c (in);
        process (a);
        plain.processBlock (c, midi);

        for (int j = 0; j < 512; ++j)
            ASSERT_TRUE (sameBits (a.getSample (0, j), c.getSample (0, j)) && sameBits (a.getSample (1, j), c.getSample (1, j)));
    }

    EXPECT_GT (processor.gainReductionDb.load(), 1.0f);
}

TEST_F (Block, SidechainIgnoredWhileExternalIsOff)
{
    TessivarAudioProcessor quietSidechain;
    for (auto* p : { &processor, &quietSidechain })
    {
        enableSidechain (*p, juce::AudioChannelSet::stereo());
        p->prepareToPlay (48000.0, 512);
    }

    // Channels 0 and 1 are the main bus, 2 and 3 the sidechain. Only the sidechain differs between
    // the buffers, so any difference on channel 0 would mean it had leaked into detection.
    juce::AudioBuffer<float> loud (4, 512), quiet (4, 512);
    for (auto* b : { &loud, &quiet })
    {
        fillSquare (*b, 0, 0.3f, 40);
        fillSquare (*b, 1, 0.3f, 40);
    }
    fillSquare (loud, 2, 1.0f, 10);
    fillSquare (loud, 3, 1.0f, 10);
    quiet.clear (2, 0, 512);
    quiet.clear (3, 0, 512);

    for (int b = 0; b < 5; ++b)
    {
        juce::AudioBuffer<float> a (loud), c (quiet);
        process (a);
        quietSidechain.processBlock (c, midi);

        for (int j = 0; j < 512; ++j)
            ASSERT_TRUE (sameBits (a.getSample (0, j), c.getSample (0, j)));

        // Sidechain channels are never written.
        for (int j = 0; j < 512; ++j)
            ASSERT_EQ (a.getSample (2, j), loud.getSample (2, j));
    }
}

TEST_F (Block, MonoSidechainFeedsEveryChannelWithItsOwnEnvelope)
{
    enableSidechain (processor, juce::AudioChannelSet::mono());
    processor.prepareToPlay (48000.0, 512);
    setRaw (processor, "externalSc", 1.0f);

    juce::AudioBuffer<float> in (3, 512);
    // 0.05 and 0.2 are both below the threshold, about -26 and -14 dBFS, so the 9 dB of reduction
    // can only come from the sidechain.
    fillSquare (in, 0, 0.05f, 30); // main channels far apart and quiet
    fillSquare (in, 1, 0.2f, 90);
    // The detector works on magnitude, so a full-scale square wave settles like a constant 1.0, at
    // 9 dB in the default mode.
    fillSquare (in, 2, 1.0f, 64); // loud detector
    const auto out = settle (in, 30);

    const auto& l = processor.channelStates[0];
    const auto& r = processor.channelStates[1];
    EXPECT_NEAR (l.envelopeDb, 9.0f, 0.01f);
    EXPECT_EQ (l.envelopeDb, r.envelopeDb);
    EXPECT_NE (&l, &r);

    for (int j = 0; j < 512; ++j)
        ASSERT_EQ (out.getSample (2, j), in.getSample (2, j));
}

TEST_F (Block, StereoSidechainFeedsChannelByChannel)
{
    enableSidechain (processor, juce::AudioChannelSet::stereo());
    processor.prepareToPlay (48000.0, 512);
    setRaw (processor, "externalSc", 1.0f);

    juce::AudioBuffer<float> in (4, 512);
    fillSquare (in, 0, 0.9f, 30);
    fillSquare (in, 1, 0.9f, 30);
    fillSquare (in, 2, 1.0f, 64);
    // Channel 1 is loud on the main bus but has a silent sidechain, so an envelope of exactly 0
    // proves that its own main signal is not used.
    in.clear (3, 0, 512);
    settle (in, 30);

    EXPECT_NEAR (processor.channelStates[0].envelopeDb, 9.0f, 0.01f);
    EXPECT_EQ (processor.channelStates[1].envelopeDb, 0.0f);
}

// ---- Parameters as the block reads them ------------------------------------------------------

struct RatioRawCase
{
    float rawValue;
    int mode;
};

class RatioTruncation : public Block, public ::testing::WithParamInterface<RatioRawCase>
{
};

TEST_P (RatioTruncation, SelectsMode)
{
    // Stored straight into the raw atomic, because setRaw would snap the value into the
    // parameter's range and the odd cases would never reach the processor.
    processor.ratioParam->store (GetParam().rawValue);
    auto silence = constantBuffer (2, 16, 0.0f);
    process (silence);
    EXPECT_EQ (processor.channelStates[0].ratioMode, GetParam().mode);
    EXPECT_EQ (processor.channelStates[1].ratioMode, GetParam().mode);
}

// The fraction is cut towards zero, so 2.9 selects 2 and -0.5 selects 0. Results outside 0 to 5
// select 5. The values of 3e9 do not fit a 32-bit int, so they must be caught before a conversion
// to int.
INSTANTIATE_TEST_SUITE_P (BlockProcessing, RatioTruncation,
                          ::testing::Values (RatioRawCase { 5.0f, 5 }, RatioRawCase { 2.9f, 2 }, RatioRawCase { 0.0f, 0 },
                                             RatioRawCase { 4.99f, 4 }, RatioRawCase { -0.5f, 0 }, RatioRawCase { -1.0f, 5 },
                                             RatioRawCase { 6.0f, 5 }, RatioRawCase { 3.0e9f, 5 }, RatioRawCase { -3.0e9f, 5 }));

TEST_F (Block, AttackAndReleaseAreClampedAndChangesAreDetectedOnce)
{
    processor.attackParam->store (5.0f);
    processor.releaseParam->store (1.0f);
    auto silence = constantBuffer (2, 16, 0.0f);
    process (silence);
    // The stored 5 ms and 1 ms are limited to 0.8 ms and 50 ms. The coefficients are exp(-1 /
    // samples): 0.8 ms is 38.4 samples and gives 0.97429, 50 ms is 2400 samples and gives 0.99958.
    EXPECT_EQ (processor.channelStates[0].attackMs, 0.8f);
    EXPECT_EQ (processor.channelStates[0].releaseMs, 50.0f);
    EXPECT_NEAR (processor.channelStates[0].attackCoeff, 0.97429448f, 1.0e-7f);
    EXPECT_NEAR (processor.channelStates[0].releaseCoeff, 0.99958342f, 1.0e-7f);
}

TEST_F (Block, CutoffChangedWhilePowerIsOffIsDesignedAtTheFirstSampleWithPowerOn)
{
    auto& s = processor.channelStates[0];
    // Remembered to show later that a new design is written into the existing coefficient object
    // and does not replace it.
    const auto* coefficientObject = s.scFilter.coefficients.get();

    setRaw (processor, "power", 0.0f);
    setRaw (processor, "scCutoff", 100.0f);
    auto block = constantBuffer (2, 256, 0.5f);
    process (block);
    EXPECT_EQ (s.scCutoffHz, 100.0f);
    // The powered-off block takes over the new cutoff but only marks the filter as outdated; the
    // old bypass stays in force until a sample is processed with power on.
    EXPECT_TRUE (s.filterDirty);
    EXPECT_TRUE (s.filterBypassed);

    setRaw (processor, "power", 1.0f);
    juce::AudioBuffer<float> empty (2, 0);
    process (empty);
    EXPECT_TRUE (s.filterDirty); // no sample processed yet

    block = constantBuffer (2, 256, 0.5f);
    process (block);
    EXPECT_FALSE (s.filterDirty);
    EXPECT_FALSE (s.filterBypassed);
    EXPECT_EQ (s.scFilter.coefficients.get(), coefficientObject);

    const auto design = juce::dsp::IIR::Coefficients<float>::makeHighPass (48000.0, 100.0f);
    EXPECT_EQ (s.scFilter.coefficients->coefficients, design->coefficients);
}

TEST_F (Block, LowPassedDetectorIgnoresBass)
{
    // 40 Hz at full scale: pumps without the high-pass, barely reduces with it at 300 Hz.
    juce::AudioBuffer<float> bass (2, 1200); // one whole period
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 1200; ++j)
            bass.setSample (c, j, (float) std::sin (juce::MathConstants<double>::twoPi * 40.0 * j / 48000.0));

    settle (bass, 20);
    const float unfiltered = processor.gainReductionDb.load();
    setRaw (processor, "scCutoff", 300.0f);
    // 20 blocks of 1200 samples last half a second, ten release times, so the reduction from the
    // unfiltered run has faded. A second-order high-pass at 300 Hz lowers 40 Hz by about 35 dB,
    // far below the threshold.
    settle (bass, 20);
    EXPECT_GT (unfiltered, 8.0f);
    EXPECT_LT (processor.gainReductionDb.load(), 1.0f);
}

// ---- Screening of non-finite input -----------------------------------------------------------

TEST_F (Block, NonFiniteSamplesReachTheChainAsSilence)
{
    TessivarAudioProcessor clean;
    clean.prepareToPlay (48000.0, 512);
    setRaw (processor, "limit", 0.0f);
    setRaw (clean, "limit", 0.0f);

    // 1e30 is finite but is screened like the others, so the rule is a limit on magnitude and not
    // just a test for NaN and infinity.
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), 1.0e30f };

    for (int b = 0; b < 8; ++b)
    {
        juce::AudioBuffer<float> dirty (2, 512), zeroed (2, 512);
        fillSquare (dirty, 0, 0.8f, 50);
        fillSquare (dirty, 1, 0.7f, 30);
        zeroed.makeCopyOf (dirty);

        for (int k = 0; k < 20; ++k)
        {
            // Steps of 37 spread 20 distinct positions over the block, and b shifts them each
            // time. Even k hits channel 0 with NaN and minus infinity, odd k hits channel 1 with
            // plus infinity and 1e30.
            const int j = (k * 37 + b) % 512;
            dirty.setSample (k & 1, j, specials[k % 4]);
            zeroed.setSample (k & 1, j, 0.0f);
        }

        process (dirty);
        // The reference receives plain zeros at the same positions, so equal bits prove that a bad
        // sample acts exactly like a zero one and leaves no trace in later blocks.
        clean.processBlock (zeroed, midi);

        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < 512; ++j)
                ASSERT_TRUE (sameBits (dirty.getSample (c, j), zeroed.getSample (c, j))) << b << " " << c << " " << j;

        EXPECT_TRUE (std::isfinite (processor.inputLevelDb.load()));
        EXPECT_TRUE (std::isfinite (processor.outputLevelDb.load()));
    }

    const auto& s = processor.channelStates[0];
    EXPECT_TRUE (std::isfinite (s.envelopeDb) && std::isfinite (s.dcX1) && std::isfinite (s.dcY1)
                 && std::isfinite (s.clipPrev) && std::isfinite (s.clipMeter));
}

TEST_F (Block, NonFiniteSamplesPassUntouchedWithPowerOff)
{
    setRaw (processor, "power", 0.0f);
    auto in = constantBuffer (2, 64, 0.25f);
    in.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
    in.setSample (1, 6, std::numeric_limits<float>::infinity());
    auto out = in;
    process (out);

    // Compared by bits, because NaN is unequal to itself and an ordinary comparison would fail
    // even on an untouched sample.
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 64; ++j)
            ASSERT_TRUE (sameBits (out.getSample (c, j), in.getSample (c, j)));

    // The meters read them as silence.
    EXPECT_EQ (processor.inputLevelDb.load(), juce::Decibels::gainToDecibels (0.25f + 1.0e-8f));
    EXPECT_EQ (processor.outputLevelDb.load(), juce::Decibels::gainToDecibels (0.25f + 1.0e-8f));
}

TEST_F (Block, NonFiniteRawParameterStandsInForItsDefault)
{
    TessivarAudioProcessor defaults;
    defaults.prepareToPlay (48000.0, 512);
    const auto layoutDefaults = tessivar::defaultRawValues();
    // The reference gets the table's defaults by the same index, so rawParameterMembers and
    // defaultRawValues have to keep the same order.
    for (size_t i = 0; i < rawParameterMembers.size(); ++i)
        (defaults.*rawParameterMembers[i])->store (layoutDefaults[i]);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Even indices get NaN; odd ones alternate between plus and minus infinity, so index 1 gets
    // +inf and index 3 gets -inf.
    for (size_t i = 0; i < rawParameterMembers.size(); ++i)
        (processor.*rawParameterMembers[i])->store (i % 2 == 0 ? nan : (i % 4 == 1 ? inf : -inf));

    juce::AudioBuffer<float> in (2, 512);
    fillSquare (in, 0, 1.0f, 48);
    fillSquare (in, 1, 0.5f, 20);

    for (int b = 0; b < 6; ++b)
    {
        juce::AudioBuffer<float> a (in), c (in);
        process (a);
        defaults.processBlock (c, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < 512; ++j)
                ASSERT_TRUE (sameBits (a.getSample (ch, j), c.getSample (ch, j)));
    }

    // The defaults show up in the state as a 20 Hz cutoff and mode 1, the mode behind the 9 dB
    // expected in the tests that leave the ratio alone.
    EXPECT_EQ (processor.channelStates[0].scCutoffHz, 20.0f);
    EXPECT_EQ (processor.channelStates[0].ratioMode, 1);
    EXPECT_EQ (processor.gainReductionDb.load(), defaults.gainReductionDb.load());
}
} // namespace
