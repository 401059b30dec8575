// The fast chain (one logarithm per block for the meters, no logarithm for detector
// samples under the threshold, loops specialised per switch setting, stereo pairs side by
// side) against the plain per-sample chain: outputs, channel memories and meters.

#include <gtest/gtest.h>

#include "dsp/CompressorChain.h"

#include <cfloat>
#include <cstring>
#include <functional>
#include <tuple>

using namespace tessivar;
using namespace tessivar::dsp;

namespace
{
float levelDb (float v) { return juce::Decibels::gainToDecibels (std::abs (v) + 1.0e-8f); }

using Signal = std::function<float (int channel, int index, juce::Random&)>;

struct Setting
{
    const char* id;
    float rawValue;
};

struct Scenario
{
    const char* label;
    Signal main;
    Signal sidechain; // null: no sidechain bus
    bool monoSidechain;
    std::vector<std::vector<Setting>> settingsPerPhase; // applied before each phase of blocks
    int mainChannels = 2;
    void (*afterPrepare) (RawParameterValues&, std::vector<ChannelCompressorState>&) = nullptr;
};

// Channel 1 keeps a cutoff a hair above 20.01 Hz (within the change tolerance of the
// parameter's 20.01), so its filter runs while channel 0's is bypassed.
void divergeFilters (RawParameterValues& raw, std::vector<ChannelCompressorState>& states)
{
    raw[ParamIndex::scCutoff] = 20.01f;
    states[1].scCutoffHz = std::nextafter (20.01f, 100.0f);
    states[1].filterDirty = true;
}

constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Transients over a sustained tone: a decaying burst every 4800 samples on a 220 Hz tone.
float music (int channel, int n, juce::Random& r)
{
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
    const float edge = juce::Decibels::decibelsToGain (-12.0f);
    const float m = edge + (r.nextFloat() - 0.5f) * 2.0e-3f * (float) (1 + n % 7);
    return (n & 1) ? m : -m;
}

float withGarbage (int channel, int n, juce::Random& r)
{
    static const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(), 3.0e20f, -FLT_MAX, 1.0e-40f };

    if (n % 97 == 13)
        return specials[(n / 97) % 6];

    return music (channel, n, r);
}

float quietThenSilent (int channel, int n, juce::Random& r) { return n < 30000 ? 0.02f * music (channel, n, r) : 0.0f; }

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
}

namespace tessivar::dsp::fast
{
void PrintTo (const Target& t, std::ostream* os) { *os << t.name; }
}

namespace
{

// Every compiled form of the fast chain that this machine runs is checked, not only the
// one it would choose.
class ReferenceChain : public ::testing::TestWithParam<std::tuple<Scenario, fast::Target>>
{
};

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// One side of the comparison: a channel state per main channel and the raw values the
// scenario has set so far.
struct Chain
{
    Chain (const Scenario& sc) : states ((size_t) sc.mainChannels)
    {
        for (auto& s : states)
            prepare (s, 48000.0);

        if (sc.afterPrepare != nullptr)
            sc.afterPrepare (raw, states);
    }

    // The main channels of `buffer` come first, then its sidechain channels. A mono
    // sidechain feeds every main channel, a stereo one channel by channel.
    BlockMeters run (juce::AudioBuffer<float>& buffer, int numMain, int numSidechain, const fast::Target* target)
    {
        const auto settings = settingsFromRawValues (raw);
        const bool external = settings.externalSidechain && numSidechain > 0;
        ChannelBlock channels[2];

        for (int i = 0; i < numMain; ++i)
            channels[i] = { &states[(size_t) i], buffer.getWritePointer (i),
                            external ? buffer.getReadPointer (numMain + std::min (i, numSidechain - 1)) : nullptr };

        return target == nullptr ? processBlockPlain (channels, numMain, buffer.getNumSamples(), settings)
                                 : processBlock (*target, channels, numMain, buffer.getNumSamples(), settings);
    }

    RawParameterValues raw = defaultRawValues();
    std::vector<ChannelCompressorState> states;
};

// What the fast chain may differ from the plain one by: an output sample by 5e-6 of full
// scale (of its own magnitude above full scale, where a float's own spacing outgrows
// that), a level or gain reduction by 1e-4 dB, the clip activity by 1e-5.
//
// The sample bound is set by the chain's own rounding, not by the vector maths: the DC
// blocker's recurrence (pole 0.9974) gathers the rounding of every step into a slowly
// wandering error, the same in two chains only while they agree to the last bit. Once
// one logarithm or exponential rounds the other way, the two wander apart by up to
// 2.2e-6 of full scale on this table (noise driven 20 dB into the knee), with envelopes
// that still agree exactly.
constexpr float sampleBound = 5.0e-6f;
constexpr float meterBoundDb = 1.0e-4f;
constexpr float thdBound = 1.0e-5f;

TEST_P (ReferenceChain, FastChainStaysWithinItsBoundOfThePlainChain)
{
    const auto& [sc, target] = GetParam();
    Chain engine (sc), reference (sc);

    const int numSidechain = sc.sidechain ? (sc.monoSidechain ? 1 : 2) : 0;
    const int numMain = sc.mainChannels;
    const int channels = numMain + numSidechain;
    juce::Random random (1234), scRandom (99);
    const int blockSizes[] = { 512, 333, 1, 0, 64, 1024, 7 };
    int n = 0, block = 0;
    float worstSample = 0.0f, worstMeter = 0.0f, worstThd = 0.0f;

    for (const auto& phase : sc.settingsPerPhase)
    {
        for (const auto& s : phase)
        {
            engine.raw[parameterIndex (s.id)] = s.rawValue;
            reference.raw[parameterIndex (s.id)] = s.rawValue;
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

            juce::AudioBuffer<float> a (input), b2 (input);
            const auto meters = engine.run (a, numMain, numSidechain, &target);
            const auto expected = reference.run (b2, numMain, numSidechain, nullptr);

            // Power off is exact; with Power on the vector maths keep the output within
            // the sample bound (relative above full scale, where a float's own spacing
            // outgrows it) and every level within the meter bound.
            const bool exact = ! settingsFromRawValues (engine.raw).powerOn;

            for (int c = 0; c < channels; ++c)
            {
                for (int j = 0; j < size; ++j)
                {
                    const float fast = a.getSample (c, j), plain = b2.getSample (c, j);
                    const bool same = sameBits (fast, plain);
                    worstSample = std::max (worstSample, std::abs (fast - plain) / std::max (1.0f, std::abs (plain)));
                    ASSERT_TRUE (same || (! exact && std::abs (fast - plain) <= sampleBound * std::max (1.0f, std::abs (plain))))
                        << sc.label << ": block " << block << " channel " << c << " sample " << j << ": " << fast
                        << " vs " << plain;
                }
            }

            const std::pair<float, float> levels[] = { { meters.inputLevelDb, expected.inputLevelDb },
                                                       { meters.outputLevelDb, expected.outputLevelDb },
                                                       { meters.gainReductionDb, expected.gainReductionDb } };

            for (const auto& [fast, plain] : levels)
            {
                worstMeter = std::max (worstMeter, std::abs (fast - plain));
                ASSERT_TRUE (sameBits (fast, plain) || (! exact && std::abs (fast - plain) <= meterBoundDb))
                    << block << ": " << fast << " vs " << plain;
            }

            worstThd = std::max (worstThd, std::abs (meters.thdLevel - expected.thdLevel));
            ASSERT_TRUE (sameBits (meters.thdLevel, expected.thdLevel) || (! exact && std::abs (meters.thdLevel - expected.thdLevel) <= thdBound))
                << block << ": " << meters.thdLevel << " vs " << expected.thdLevel;

            if (sc.afterPrepare == divergeFilters && size > 0)
                ASSERT_NE (engine.states[0].filterBypassed, engine.states[1].filterBypassed);

            for (size_t c = 0; c < (size_t) numMain; ++c)
            {
                const auto& e = engine.states[c];
                const auto& r = reference.states[c];
                const auto near = [] (float x, float y, float bound) { return std::abs (x - y) <= bound * std::max (1.0f, std::abs (y)); };
                ASSERT_TRUE (near (e.envelopeDb, r.envelopeDb, meterBoundDb)) << block << ": " << e.envelopeDb << " vs " << r.envelopeDb;
                ASSERT_TRUE (near (e.dcX1, r.dcX1, sampleBound)) << block << ": " << e.dcX1 << " vs " << r.dcX1;
                ASSERT_TRUE (near (e.dcY1, r.dcY1, sampleBound)) << block << ": " << e.dcY1 << " vs " << r.dcY1;
                ASSERT_TRUE (near (e.clipPrev, r.clipPrev, sampleBound)) << block << ": " << e.clipPrev << " vs " << r.clipPrev;
                ASSERT_TRUE (near (e.clipMeter, r.clipMeter, thdBound)) << block << ": " << e.clipMeter << " vs " << r.clipMeter;
                ASSERT_EQ (e.filterDirty, r.filterDirty) << block;
                ASSERT_TRUE (std::isfinite (e.envelopeDb) && std::isfinite (e.dcY1) && std::isfinite (e.clipPrev));
            }
        }
    }

    RecordProperty ("worst_sample_error", std::to_string (worstSample));
    RecordProperty ("worst_meter_error_db", std::to_string (worstMeter));
    RecordProperty ("worst_clip_activity_error", std::to_string (worstThd));
}

INSTANTIATE_TEST_SUITE_P (BlockProcessing, ReferenceChain,
                          ::testing::Combine (::testing::ValuesIn (scenarios), ::testing::ValuesIn (fast::supportedTargets())),
                          [] (const auto& test)
                          {
                              return "Scenario" + std::to_string (test.index / fast::supportedTargets().size()) + "_"
                                     + std::get<1> (test.param).name;
                          });

// A block's peak level is computed once from its largest magnitude. That is exact only
// if the logarithm never decreases as its argument grows; check every float from just
// above the -100 dB floor to +24 dBFS.
TEST (BlockProcessing, LevelOfTheLargestMagnitudeIsTheLargestLevel)
{
    float previous = levelDb (0.0f);
    std::uint32_t bits;
    const float first = std::ldexp (1.0f, -17);
    std::memcpy (&bits, &first, 4);
    const float last = 16.0f;

    for (float v = first; v <= last; ++bits, std::memcpy (&v, &bits, 4))
    {
        const float level = levelDb (v);
        ASSERT_GE (level, previous) << v;
        previous = level;
    }
}
} // namespace
