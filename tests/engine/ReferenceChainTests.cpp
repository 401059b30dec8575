// The block processor is optimised (one logarithm per block for the meters, no logarithm
// for detector samples under the threshold, loops specialised per switch setting). This
// plain per-sample chain, written straight from the processing rules, must agree with it
// bit for bit: outputs, channel memories and meters.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "JuceCompat.h"

#include <cfloat>
#include <functional>

using namespace enginetest;

namespace
{
// The small offset keeps the logarithm away from zero. Silence gives 1e-8, or -160 dB, which
// JUCE's conversion raises to its -100 dB floor.
float levelDb (float v) { return juce::Decibels::gainToDecibels (std::abs (v) + 1.0e-8f); }
float gainOf (float db) { return juce::Decibels::decibelsToGain (db); }

// What one block reports, in the order the comparison reads it. The thd field carries the peak of
// the clip meter.
struct Meters
{
    float input, output, gainReduction, thd;
};

// Processes the buffer in place, main channels first and sidechain channels behind them. It works
// on the processor's own channel records, so envelope, filter and clip memories carry over from
// call to call, and the processor must have been prepared.
Meters referenceBlock (TessivarAudioProcessor& p, juce::AudioBuffer<float>& buffer, int numMain, int numSidechain)
{
    // Flushes denormals to zero for the whole block. That changes the lowest bits of decaying
    // tails, so it belongs to the result being compared.
    juce::ScopedNoDenormals noDenormals;

    // Replaces a NaN or infinite parameter with the fallback, which is that parameter's default.
    const auto value = [] (std::atomic<float>* a, float fallback)
    {
        const float v = a->load();
        return std::isfinite (v) ? v : fallback;
    };

    const float input = value (p.inputParam, 0.0f);
    const float output = value (p.outputParam, 0.0f);
    const float attackRaw = value (p.attackParam, 0.8f);
    const float releaseRaw = value (p.releaseParam, 50.0f);
    const float ratioRaw = value (p.ratioParam, 1.0f);
    const float cutoff = value (p.scCutoffParam, 20.0f);
    const bool power = value (p.powerParam, 1.0f) > 0.5f;
    const float drive = value (p.clipDriveParam, 0.0f);
    const bool clipOn = value (p.clipOnParam, 1.0f) > 0.5f;
    const bool limit = value (p.limitParam, 1.0f) > 0.5f;
    const bool externalSc = value (p.externalScParam, 0.0f) > 0.5f;

    // Truncates, so 2.9 is mode 2, and anything outside 0 to 4 becomes mode 5, including -1. The
    // range is tested as a double before the conversion to int, which would be undefined for a
    // huge value.
    const double truncated = std::trunc ((double) ratioRaw);
    const int mode = truncated >= 0.0 && truncated <= 4.0 ? (int) truncated : 5;
    // Without sidechain channels the switch has no effect and the detector listens to the main
    // signal.
    const bool useExternal = externalSc && numSidechain > 0;

    // Also the result of an empty block: both levels at the floor of levelDb.
    float inPeak = -100.0f, outPeak = -100.0f, grPeak = 0.0f, clipPeak = 0.0f;

    for (int i = 0; i < numMain; ++i)
    {
        float* x = buffer.getWritePointer (i);

        // A channel without a record passes through unchanged and is metered only; its input and
        // output levels are the same.
        if ((size_t) i >= p.channelStates.size())
        {
            for (int j = 0; j < buffer.getNumSamples(); ++j)
            {
                const float m = std::isfinite (x[j]) ? x[j] : 0.0f;
                inPeak = std::max (inPeak, levelDb (m));
                outPeak = std::max (outPeak, levelDb (m));
            }
            continue;
        }

        auto& s = p.channelStates[(size_t) i];
        s.inputGain = gainOf (input);
        s.outputGain = gainOf (output);

        // Clamped before the comparison, so a parameter outside the range does not trigger a
        // recalculation in each block.
        const float attack = juce::jlimit (0.02f, 0.8f, attackRaw);
        if (! tessivar::approximatelyEqual (attack, s.attackMs))
        {
            s.attackMs = attack;
            s.updateRatioAndTimeConstants();
        }

        const float release = juce::jlimit (50.0f, 1100.0f, releaseRaw);
        if (! tessivar::approximatelyEqual (release, s.releaseMs))
        {
            s.releaseMs = release;
            s.updateRatioAndTimeConstants();
        }

        if (mode != s.ratioMode)
        {
            s.ratioMode = mode;
            s.updateRatioAndTimeConstants();
        }

        if (! tessivar::approximatelyEqual (cutoff, s.scCutoffHz))
        {
            s.scCutoffHz = cutoff;
            // Marks the filter for redesign without doing it. The work waits for the next sample
            // processed with power on, so a cutoff moved while power is off stays pending.
            s.filterDirty = true;
        }

        s.clipEnabled = clipOn;
        s.clipDriveGain = gainOf (drive);
        s.limitOn = limit;

        // A main channel beyond the last sidechain channel uses that last one: with a mono
        // sidechain, channel 1 reads the same signal as channel 0.
        const float* sc = numSidechain > 0 ? buffer.getReadPointer (numMain + std::min (i, numSidechain - 1)) : nullptr;

        for (int j = 0; j < buffer.getNumSamples(); ++j)
        {
            const float rawX = x[j];
            const float rawS = sc != nullptr ? sc[j] : 0.0f;

            inPeak = std::max (inPeak, levelDb (std::isfinite (rawX) ? rawX : 0.0f));
            float out;

            // With power off the sample passes untouched, even a NaN, and envelope, filter and
            // clip memories stand still. Only the meters treat a non-finite sample as silence.
            if (! power)
            {
                out = rawX;
                outPeak = std::max (outPeak, levelDb (std::isfinite (out) ? out : 0.0f));
            }
            else
            {
                // Non-finite samples and those above 1e18 become zero here, before they can enter
                // the filter and envelope memories and remain there.
                const float xs = std::isfinite (rawX) && std::abs (rawX) <= 1.0e18f ? rawX : 0.0f;
                const float ss = std::isfinite (rawS) && std::abs (rawS) <= 1.0e18f ? rawS : 0.0f;
                const float xg = xs * s.inputGain;

                if (s.filterDirty)
                    s.updateSidechainFilter();

                // The input gain acts on the internal detector signal but not on the external one.
                float d = useExternal ? ss : xg;
                if (! s.filterBypassed)
                    d = s.scFilter.processSample (d);

                // The threshold is -12 dB. A detector sample of 1.0 is 12 dB over it, and with a
                // ratio of 4 the target reduction is 12 * 0.75 = 9 dB.
                const float over = levelDb (d) + 12.0f;
                float target = over > 0.0f ? over * (1.0f - 1.0f / s.ratio) : 0.0f;
                // Mode 5 deepens the reduction as it grows: 9 dB becomes about 10.9 dB.
                if (s.ratioMode == 5 && target > 0.0f)
                    target = target * (1.0f + 0.35f * std::tanh (0.08f * target));

                // Attack applies while the reduction has to grow, release when it shrinks or
                // stays. With a coefficient of 0.9, an envelope of 0 and a target of 10, the next
                // envelope is 1.
                const float c = target > s.envelopeDb ? s.attackCoeff : s.releaseCoeff;
                s.envelopeDb = target + c * (s.envelopeDb - target);

                // The reduction applies to the main signal after input gain, even when the
                // detector follows the sidechain.
                float y = gainOf (-s.envelopeDb) * xg;

                const float slope = s.ratioMode == 5 ? 1.4f : 0.6f;
                // The percentage rises with the reduction and is then scaled to 0 to 1. In mode 1
                // with 10 dB of reduction it is 6 plus saturationBase.
                const float amount = juce::jlimit (0.0f, 1.0f, juce::jlimit (0.0f, 100.0f, slope * s.envelopeDb + s.saturationBase) * 0.01f);
                // Only the square and cube terms use the clamped copy, which bounds what they can
                // add; y itself goes on at full size.
                const float a = juce::jlimit (-2.5f, 2.5f, y);
                const float a2 = a * a;
                const float a3 = a2 * a;
                const float sat = y + 0.15f * amount * a2 - 0.08f * amount * a3;
                // The square term shifts the signal off centre, and this one-pole high-pass
                // removes the offset. Both memories are read here before they are overwritten, and
                // dcY1 is stored ahead of the output gain.
                y = sat - s.dcX1 + s.dcCoeff * s.dcY1;
                s.dcX1 = sat;
                s.dcY1 = y;

                y = y * s.outputGain;

                // With clipping off, clipPrev and clipMeter keep their last values.
                if (! s.clipEnabled)
                {
                    out = y;
                }
                else
                {
                    const float driven = y * s.clipDriveGain;
                    float cl;

                    if (s.limitOn)
                    {
                        cl = juce::jlimit (-s.clipCeiling, s.clipCeiling, driven);
                        // After the clamp cl is within the ceiling, so m can exceed it only
                        // through clipPrev, which a preceding tanh phase may have left higher.
                        // With a ceiling of 0.5, cl 0.5 and clipPrev 0.9, the midpoint is 0.7 and
                        // cl drops to about 0.36.
                        const float m = std::max (std::abs ((cl + s.clipPrev) * 0.5f), std::abs (cl));
                        if (m > s.clipCeiling)
                            cl = cl * s.clipCeiling / m;
                    }
                    else
                    {
                        cl = std::tanh (driven);
                    }

                    // Kept in the driven scale, before the division, because the next midpoint is
                    // compared with the ceiling in that scale.
                    s.clipPrev = cl;
                    // Dividing by the drive gain restores the level, so drive sets how hard the
                    // signal clips and not how loud it is.
                    out = cl / s.clipDriveGain;
                    // The meter shows the level lost to clipping: a loss of 0.2 reads 0.5 and a
                    // loss of 0.4 or more reads 1. It rises at once and falls by 0.5 percent per
                    // sample.
                    const float v = juce::jlimit (0.0f, 1.0f, (std::abs (y) - std::abs (out)) * 2.5f);
                    s.clipMeter = v > s.clipMeter ? v : s.clipMeter * 0.995f;
                }

                outPeak = std::max (outPeak, levelDb (out));
            }

            x[j] = out;
            grPeak = std::max (grPeak, s.envelopeDb);
            clipPeak = std::max (clipPeak, s.clipMeter);
        }
    }

    // The held envelope and clip meter still enter the peaks while power is off, so they are
    // replaced by zero here. Switching the clipper off hides its meter in the same way.
    return { inPeak, outPeak, power ? grPeak : 0.0f, power && clipOn ? clipPeak : 0.0f };
}

// ---------------------------------------------------------------------------------------

using Signal = std::function<float (int channel, int index, juce::Random&)>;

struct Setting
{
    const char* id;
    float rawValue;
};

// One run of the comparison: the input signals, the bus layout and the settings for each phase.
struct Scenario
{
    const char* label;
    Signal main;
    Signal sidechain; // null: no sidechain bus
    bool monoSidechain;
    std::vector<std::vector<Setting>> settingsPerPhase; // applied before each phase of blocks
    int mainChannels = 2;
    void (*afterPrepare) (TessivarAudioProcessor&) = nullptr;
};

// Channel 1 keeps a cutoff a hair above 20.01 Hz (within the change tolerance of the
// parameter's 20.01), so its filter runs while channel 0's is bypassed.
void divergeFilters (TessivarAudioProcessor& p)
{
    // Stored straight into the raw value, past the parameter object, so no snapping or
    // notification comes between.
    p.scCutoffParam->store (20.01f);
    p.channelStates[1].scCutoffHz = std::nextafter (20.01f, 100.0f);
    // The block sees no cutoff change on this channel, so the flag must be set by hand for the
    // filter to be designed.
    p.channelStates[1].filterDirty = true;
}

constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Transients over a sustained tone: a decaying burst every 4800 samples on a 220 Hz tone.
float music (int channel, int n, juce::Random& r)
{
    // The time assumes 48000 Hz, the rate configure prepares with. The tone is 220 Hz on channel 0
    // and 223 Hz on channel 1, so the channels differ.
    const double t = n / 48000.0;
    const float tone = 0.3f * (float) std::sin (twoPi * (220.0 + 3.0 * channel) * t);
    const int sinceHit = n % 4800;
    const float hit = (r.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) sinceHit / 300.0f);
    const float swell = 0.5f + 0.5f * (float) std::sin (twoPi * 0.7 * t);
    return swell * tone + 0.9f * hit;
}

float noise (int, int, juce::Random& r) { return (r.nextFloat() * 2.0f - 1.0f) * 1.5f; }

// Magnitudes crowding the point where the detector starts to reduce gain.
float nearThreshold (int, int n, juce::Random& r)
{
    // About 0.251. The spread around it grows with n % 7 from 0.001 to 0.007 either way, and the
    // sign alternates, so samples fall on both sides of the threshold.
    const float edge = juce::Decibels::decibelsToGain (-12.0f);
    const float m = edge + (r.nextFloat() - 0.5f) * 2.0e-3f * (float) (1 + n % 7);
    return (n & 1) ? m : -m;
}

float withGarbage (int channel, int n, juce::Random& r)
{
    static const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(), 3.0e20f, -FLT_MAX, 1.0e-40f };

    // One sample in 97 is special, and the six values take turns: sample 13 is NaN and sample 110
    // is infinity. They cover the non-finite test, the 1e18 limit and the denormals.
    if (n % 97 == 13)
        return specials[(n / 97) % 6];

    return music (channel, n, r);
}

float quietThenSilent (int channel, int n, juce::Random& r) { return n < 30000 ? 0.02f * music (channel, n, r) : 0.0f; }

// Settings add up from phase to phase, and each phase starts from the memories the one before left
// behind. That is how the tanh-into-limiter row reaches the scaling by m. A double pair of braces
// means one phase without changes; an empty outer list would run no blocks at all.
Scenario scenarios[] = {
    { "defaults on music", music, nullptr, false, { {} } },
    { "4:1 limiter, input and drive, every time constant change",
      music, nullptr, false,
      { { { "input", 12.0f }, { "clipDrive", 6.0f } },
        { { "attack", 0.05f }, { "release", 400.0f } },
        { { "attack", 0.02f }, { "release", 1100.0f }, { "output", -6.5f } } } },
    { "every ratio mode on noise",
      noise, nullptr, false,
      { { { "ratio", 0.0f } }, { { "ratio", 2.0f } }, { { "ratio", 3.0f } }, { { "ratio", 4.0f } }, { { "ratio", 5.0f } } } },
    { "All Buttons In soft clip",
      music, nullptr, false,
      { { { "ratio", 5.0f }, { "limit", 0.0f }, { "input", 20.0f }, { "clipDrive", 12.0f } } } },
    { "clip off, then on again",
      music, nullptr, false,
      { { { "clipOn", 0.0f }, { "input", 8.0f } }, { { "clipOn", 1.0f }, { "limit", 0.0f } }, { { "limit", 1.0f } } } },
    { "tanh into limiter leaves the previous sample above the ceiling",
      noise, nullptr, false,
      { { { "limit", 0.0f }, { "input", 20.0f }, { "clipDrive", 3.0f } }, { { "limit", 1.0f } } } },
    { "sidechain high-pass switched on, moved and off",
      music, nullptr, false,
      { { { "scCutoff", 100.0f } }, { { "scCutoff", 350.0f }, { "input", 10.0f } }, { { "scCutoff", 20.0f } }, { { "scCutoff", 60.0f } } } },
    { "power toggled with a cutoff change while off",
      music, nullptr, false,
      { { { "input", 10.0f } }, { { "power", 0.0f }, { "scCutoff", 150.0f } }, { { "power", 1.0f } } } },
    { "magnitudes at the threshold", nearThreshold, nullptr, false, { { { "input", 0.0f } }, { { "input", 0.1f } } } },
    { "external stereo sidechain through the filter",
      music, noise, false,
      { { { "externalSc", 1.0f } }, { { "scCutoff", 200.0f } }, { { "externalSc", 0.0f } } } },
    { "external mono sidechain, All Buttons In",
      noise, music, true,
      { { { "externalSc", 1.0f }, { "ratio", 5.0f } } } },
    { "non-finite and absurd samples in main and sidechain",
      withGarbage, withGarbage, false,
      { { { "externalSc", 1.0f }, { "scCutoff", 80.0f } }, { { "externalSc", 0.0f }, { "input", 30.0f } }, { { "power", 0.0f } } } },
    { "release into silence", quietThenSilent, nullptr, false, { { { "input", 50.0f }, { "release", 50.0f } } } },
    { "mono main bus, soft clip, external mono sidechain through the filter",
      music, noise, true,
      { { { "limit", 0.0f }, { "input", 6.0f } }, { { "externalSc", 1.0f }, { "scCutoff", 90.0f } }, { { "ratio", 5.0f } } },
      1 },
    { "mono main bus, limiter", music, nullptr, false, { { { "input", 18.0f } }, { { "ratio", 0.0f } } }, 1 },
    { "channels whose filters disagree", music, nullptr, false, { { { "input", 10.0f } } }, 2, divergeFilters },
};

void PrintTo (const Scenario& s, std::ostream* os) { *os << s.label; }

class ReferenceChain : public ::testing::TestWithParam<Scenario>
{
};

// Must be applied identically to both processors. The layout comes before prepareToPlay, which
// sizes the channel records, and the hook after it, because it edits those records.
void configure (TessivarAudioProcessor& p, const Scenario& sc)
{
    auto layout = p.getBusesLayout();

    if (sc.mainChannels == 1)
    {
        layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    }

    if (sc.sidechain)
        layout.inputBuses.getReference (1) = sc.monoSidechain ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

    // A failed assertion leaves this function only, not the test that called it.
    ASSERT_TRUE (p.setBusesLayout (layout));

    p.prepareToPlay (48000.0, 512);

    if (sc.afterPrepare != nullptr)
        sc.afterPrepare (p);
}

TEST_P (ReferenceChain, OptimisedBlockMatchesPlainChainBitForBit)
{
    const auto& sc = GetParam();
    TessivarAudioProcessor engine, reference;
    configure (engine, sc);
    configure (reference, sc);

    const int numSidechain = sc.sidechain ? (sc.monoSidechain ? 1 : 2) : 0;
    const int numMain = sc.mainChannels;
    const int channels = numMain + numSidechain;
    // Fixed seeds make each run repeat the same samples, and the two generators keep the sidechain
    // from shifting the main signal's sequence.
    juce::Random random (1234), scRandom (99);
    juce::MidiBuffer midi;
    // Covers an empty block, a single sample and one block longer than the prepared 512. The block
    // counter runs on across phases, and 20 is no multiple of 7, so the second phase begins with
    // size 7 and not 512.
    const int blockSizes[] = { 512, 333, 1, 0, 64, 1024, 7 };
    int n = 0, block = 0;

    for (const auto& phase : sc.settingsPerPhase)
    {
        for (const auto& s : phase)
        {
            setRaw (engine, s.id, s.rawValue);
            setRaw (reference, s.id, s.rawValue);
        }

        for (int b = 0; b < 20; ++b, ++block)
        {
            const int size = blockSizes[block % std::size (blockSizes)];
            juce::AudioBuffer<float> input (channels, size);

            for (int j = 0; j < size; ++j)
            {
                for (int c = 0; c < numMain; ++c)
                    input.setSample (c, j, sc.main (c, n + j, random));

                for (int c = 0; c < numSidechain; ++c)
                    input.setSample (numMain + c, j, sc.sidechain (c, n + j, scRandom));
            }

            n += size;

            // Both processors work in place, so each needs its own copy of the same input.
            juce::AudioBuffer<float> a (input), b2 (input);
            engine.processBlock (a, midi);
            const auto expected = referenceBlock (reference, b2, numMain, numSidechain);

            // Sidechain channels are compared too. The plain chain does not write to them, so the
            // engine must leave them as they were.
            for (int c = 0; c < channels; ++c)
                for (int j = 0; j < size; ++j)
                    ASSERT_TRUE (sameBits (a.getSample (c, j), b2.getSample (c, j)))
                        << sc.label << ": block " << block << " channel " << c << " sample " << j << ": "
                        << a.getSample (c, j) << " vs " << b2.getSample (c, j);

            ASSERT_TRUE (sameBits (engine.inputLevelDb.load(), expected.input)) << block;
            ASSERT_TRUE (sameBits (engine.outputLevelDb.load(), expected.output)) << block;
            ASSERT_TRUE (sameBits (engine.gainReductionDb.load(), expected.gainReduction)) << block;
            ASSERT_TRUE (sameBits (engine.thdLevel.load(), expected.thd)) << block;

            // Confirms that the scenario really keeps one filter bypassed and the other running;
            // otherwise it could pass without testing the mixed case.
            if (sc.afterPrepare == divergeFilters && size > 0)
                ASSERT_NE (engine.channelStates[0].filterBypassed, engine.channelStates[1].filterBypassed);

            // A drift in the memories is caught here in the block where it starts, even if the
            // output samples still agree.
            for (size_t c = 0; c < (size_t) numMain; ++c)
            {
                const auto& e = engine.channelStates[c];
                const auto& r = reference.channelStates[c];
                ASSERT_TRUE (sameBits (e.envelopeDb, r.envelopeDb)) << block;
                ASSERT_TRUE (sameBits (e.dcX1, r.dcX1)) << block;
                ASSERT_TRUE (sameBits (e.dcY1, r.dcY1)) << block;
                ASSERT_TRUE (sameBits (e.clipPrev, r.clipPrev)) << block;
                ASSERT_TRUE (sameBits (e.clipMeter, r.clipMeter)) << block;
                // Both must postpone the redesign alike, which matters while power is off.
                ASSERT_EQ (e.filterDirty, r.filterDirty) << block;
                // Shows that the NaN, infinite and oversized samples have not lodged in the
                // memories.
                ASSERT_TRUE (std::isfinite (e.envelopeDb) && std::isfinite (e.dcY1) && std::isfinite (e.clipPrev));
            }
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so the index is used and
// the label appears in failure messages.
INSTANTIATE_TEST_SUITE_P (BlockProcessing, ReferenceChain, ::testing::ValuesIn (scenarios),
                          [] (const auto& info) { return "Scenario" + std::to_string (info.index); });

// A block's peak level is computed once from its largest magnitude. That is exact only
// if the logarithm never decreases as its argument grows; check every float from just
// above the -100 dB floor to +24 dBFS.
TEST (BlockProcessing, LevelOfTheLargestMagnitudeIsTheLargestLevel)
{
    float previous = levelDb (0.0f);
    std::uint32_t bits;
    // 2^-17 is about 7.6e-6, roughly -102 dB, where the level still rests on the floor that
    // previous starts from.
    const float first = std::ldexp (1.0f, -17);
    std::memcpy (&bits, &first, 4);
    const float last = 16.0f;

    // Adding one to the bit pattern of a positive float gives the next larger float, so no value
    // is skipped. From 2^-17 to 2^4 there are 21 octaves of 2^23 floats, about 176 million steps.
    for (float v = first; v <= last; ++bits, std::memcpy (&v, &bits, 4))
    {
        const float level = levelDb (v);
        // Equal levels are allowed, because neighbouring floats often round to the same decibel
        // value.
        ASSERT_GE (level, previous) << v;
        previous = level;
    }
}
} // namespace
