// Every compiled form of the fast chain against the plain chain over the whole parameter
// box: seeded random settings (each parameter's ends drawn often), three sample rates,
// mono and stereo, with and without a sidechain bus, on transients, tones, noise and
// level ramps. The table in ReferenceChainTests walks through changes of setting; this
// sweep looks for the settings where the two chains drift furthest apart.

#include <gtest/gtest.h>

#include "dsp/CompressorChain.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace tessivar;
using namespace tessivar::dsp;

namespace
{
// An output sample of a fast form may differ from the plain chain's by this fraction of
// its scale (see runCase): full scale, or more where the chain runs above it.
//
// Why not tighter: the vector logarithm, exponential and tanh round some values one way
// where the standard library's round them the other, so the two chains' DC blockers soon
// carry slightly different values and from then on round every step independently; what
// they gather wanders at the blocker's own pole (20 Hz). Over this sweep that reaches
// 7.9e-6 of the scale (44.1 kHz, Input +38 dB, Output +24 dB, fastest attack, transients),
// and 2.8e-6 even inside full scale (the first corner below). The standard library's own
// logarithm, power and tanh on every sample would keep the two blockers in step (1.2e-7,
// the soft clip's tanh alone), at two to three times the chain's present cost.
constexpr float sampleBound = 1.0e-5f;

// A small generator of our own, so that every platform draws the same sweep.
struct Draw
{
    explicit Draw (std::uint64_t seed) : state (seed * 0x9E3779B97F4A7C15ull + 1) {}

    std::uint32_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (std::uint32_t) (state >> 33);
    }

    float unit() { return (float) (next() >> 7) * (1.0f / 16777216.0f); } // [0, 1)
    float between (float lo, float hi) { return lo + (hi - lo) * unit(); }
    int below (int n) { return (int) (next() % (std::uint32_t) n); }
    bool chance (float p) { return unit() < p; }

    std::uint64_t state;
};

enum class SignalKind { transients, tone, noise, ramp };
const char* const signalNames[] = { "transients", "tone", "noise", "level ramp" };

struct SweepCase
{
    int index = 0;
    double sampleRate = 48000.0;
    int mainChannels = 2, sidechainChannels = 0;
    SignalKind kind = SignalKind::transients;
    float levelDb = 0.0f; // peak level of the signal before the Input gain
    RawParameterValues raw = defaultRawValues();
    std::uint64_t seed = 0;
    int numSamples = 0;
};

std::string describe (const SweepCase& c)
{
    std::ostringstream s;
    s << "case " << c.index << ": " << c.sampleRate << " Hz, " << (c.mainChannels == 1 ? "mono" : "stereo") << ", "
      << signalNames[(int) c.kind] << " at " << c.levelDb << " dBFS, sidechain bus " << c.sidechainChannels << " ch;";

    for (std::size_t p = 0; p < ParamIndex::count; ++p)
        s << " " << parameterTable[p].name << " " << c.raw[p];

    return s.str();
}

// A continuous parameter: each end one time in six, anywhere between them otherwise.
float drawContinuous (Draw& draw, std::size_t index)
{
    const auto& spec = parameterTable[index];
    const int pick = draw.below (6);
    return pick == 0 ? spec.start : pick == 1 ? spec.end : draw.between (spec.start, spec.end);
}

SweepCase drawCase (int index, int numSamples)
{
    Draw draw ((std::uint64_t) index + 1);
    SweepCase c;
    c.index = index;
    c.seed = draw.next();
    c.numSamples = numSamples;

    static const double rates[] = { 44100.0, 48000.0, 96000.0 };
    c.sampleRate = rates[draw.below (3)];
    c.mainChannels = draw.chance (0.5f) ? 1 : 2;
    c.sidechainChannels = draw.below (3); // none, mono or stereo
    c.kind = (SignalKind) draw.below (4);
    c.levelDb = draw.between (-30.0f, 0.0f);

    for (auto p : { ParamIndex::input, ParamIndex::output, ParamIndex::attack, ParamIndex::release, ParamIndex::scCutoff,
                    ParamIndex::clipDrive })
        c.raw[p] = drawContinuous (draw, p);

    c.raw[ParamIndex::ratio] = (float) draw.below (6);
    c.raw[ParamIndex::power] = draw.chance (0.95f) ? 1.0f : 0.0f;
    c.raw[ParamIndex::clipOn] = draw.chance (0.6f) ? 1.0f : 0.0f;
    c.raw[ParamIndex::limit] = draw.chance (0.5f) ? 1.0f : 0.0f;
    c.raw[ParamIndex::externalSc] = draw.chance (0.5f) ? 1.0f : 0.0f;
    return c;
}

constexpr double twoPi = juce::MathConstants<double>::twoPi;

// The signals, peaking near 1 before the case's level is applied. `channel` 0 and 1 are the
// main channels, 2 and 3 the sidechain's.
std::vector<std::vector<float>> makeSignals (const SweepCase& c)
{
    const int numChannels = c.mainChannels + c.sidechainChannels;
    const float level = juce::Decibels::decibelsToGain (c.levelDb);
    std::vector<std::vector<float>> out ((size_t) numChannels, std::vector<float> ((size_t) c.numSamples));

    for (int ch = 0; ch < numChannels; ++ch)
    {
        Draw draw (c.seed + 17 * (std::uint64_t) ch);
        const auto kind = ch < c.mainChannels ? c.kind : (SignalKind) ((int) c.kind ^ 1);
        const double freq = 30.0 * std::pow (300.0, (double) draw.unit()); // 30 Hz to 9 kHz
        const int period = 200 + draw.below (6000);
        float decay = 0.0f;

        for (int n = 0; n < c.numSamples; ++n)
        {
            const double t = n / c.sampleRate;
            const float tone = (float) std::sin (twoPi * freq * t);
            float v = 0.0f;

            switch (kind)
            {
                case SignalKind::transients:
                    if (n % period == 0)
                        decay = draw.between (0.3f, 1.0f);
                    decay *= 0.995f;
                    v = 0.3f * tone + decay * (draw.unit() * 2.0f - 1.0f);
                    break;
                case SignalKind::tone:
                    v = tone;
                    break;
                case SignalKind::noise:
                    v = draw.unit() * 2.0f - 1.0f;
                    break;
                case SignalKind::ramp:
                {
                    // -60 dB up to 0 dB and back down, twice over the run.
                    const float phase = std::fmod (2.0f * (float) n / (float) c.numSamples, 1.0f);
                    const float db = -60.0f + 120.0f * std::min (phase, 1.0f - phase);
                    v = juce::Decibels::decibelsToGain (db) * (0.5f * tone + 0.5f * (draw.unit() * 2.0f - 1.0f));
                    break;
                }
            }

            out[(size_t) ch][(size_t) n] = level * v;
        }
    }

    return out;
}

struct Worst
{
    float error = 0.0f; // relative to the scale below
    float ofSample = 0.0f; // relative to the sample's own magnitude above full scale
    std::string where;
};

// Runs a case through the plain chain and through every fast form, each from freshly
// prepared states, on the same blocks, and records the worst sample error per form.
//
// The plain chain runs one sample per block, so that its DC blocker can be read after
// every sample: its memory sets the scale of what the two chains can differ by. Once
// the vector maths round one value differently, the two blockers round every later step
// independently, and what they gather decays only at the blocker's own pole; after a
// stretch far above full scale inside the chain (Input +50 dB into a slow attack, say),
// that is far more than a float's spacing at the quiet samples that follow. So each
// sample's error is taken relative to the largest of full scale, the sample's own
// magnitude, and the clip stage's input as it decays at the blocker's pole.
void runCase (const SweepCase& c, const std::vector<fast::Target>& targets, std::vector<Worst>& worst)
{
    const auto signals = makeSignals (c);
    const auto settings = settingsFromRawValues (c.raw);
    const int numForms = (int) targets.size() + 1; // the plain chain last
    std::vector<std::vector<ChannelCompressorState>> states ((size_t) numForms);

    for (auto& formStates : states)
    {
        formStates.resize ((size_t) c.mainChannels);

        for (auto& s : formStates)
            prepare (s, c.sampleRate);
    }

    std::vector<std::vector<std::vector<float>>> outputs ((size_t) numForms, signals);
    std::vector<std::vector<float>> scale ((size_t) c.mainChannels, std::vector<float> ((size_t) c.numSamples));
    std::vector<float> memory ((size_t) c.mainChannels, 0.0f);
    const bool external = settings.externalSidechain && c.sidechainChannels > 0;
    Draw blocks (c.seed ^ 0x5bd1e995u);

    for (int start = 0; start < c.numSamples;)
    {
        const int size = std::min (c.numSamples - start, 1 + blocks.below (blocks.chance (0.2f) ? 16 : 1024));

        for (int form = 0; form < numForms; ++form)
        {
            const bool plain = form == numForms - 1;
            ChannelBlock channels[2];

            for (int i = 0; i < c.mainChannels; ++i)
            {
                const int sc = c.mainChannels + std::min (i, c.sidechainChannels - 1);
                channels[i] = { &states[(size_t) form][(size_t) i], outputs[(size_t) form][(size_t) i].data() + start,
                                external ? signals[(size_t) sc].data() + start : nullptr };
            }

            if (! plain)
            {
                processBlock (targets[(size_t) form], channels, c.mainChannels, size, settings);
                continue;
            }

            for (int j = 0; j < size; ++j)
            {
                processBlockPlain (channels, c.mainChannels, 1, settings);

                for (int i = 0; i < c.mainChannels; ++i)
                {
                    const auto& s = states[(size_t) form][(size_t) i];
                    memory[(size_t) i] = std::max (std::abs (s.dcY1 * s.outputGain), memory[(size_t) i] * s.dcCoeff);
                    scale[(size_t) i][(size_t) (start + j)] = std::max ({ 1.0f, std::abs (channels[i].samples[0]),
                                                                          settings.powerOn ? memory[(size_t) i] : 0.0f });
                    ++channels[i].samples;

                    if (channels[i].sidechain != nullptr)
                        ++channels[i].sidechain;
                }
            }
        }

        start += size;
    }

    const auto& plain = outputs.back();

    for (std::size_t form = 0; form < targets.size(); ++form)
    {
        for (int ch = 0; ch < c.mainChannels; ++ch)
        {
            for (int n = 0; n < c.numSamples; ++n)
            {
                const float f = outputs[form][(size_t) ch][(size_t) n], p = plain[(size_t) ch][(size_t) n];
                const float difference = std::abs (f - p);
                const float error = std::isfinite (difference) ? difference / scale[(size_t) ch][(size_t) n] : INFINITY;
                worst[form].ofSample = std::max (worst[form].ofSample, difference / std::max (1.0f, std::abs (p)));

                if (! (error <= worst[form].error))
                {
                    std::ostringstream s;
                    s << describe (c) << "; channel " << ch << " sample " << n << ": " << f << " vs " << p << ", scale "
                      << scale[(size_t) ch][(size_t) n];
                    worst[form].error = error;
                    worst[form].where = s.str();
                }
            }
        }
    }
}

// Release builds run the full sweep (3000 settings); Debug builds (the sanitizer stage),
// where the chain runs over ten times slower, the first third of every shard.
#ifdef NDEBUG
constexpr int casesPerShard = 375;
#else
constexpr int casesPerShard = 125;
#endif
constexpr int numShards = 8;
constexpr int samplesPerCase = 8192;

class ChainSweep : public ::testing::TestWithParam<int>
{
};

void printWorst (const std::vector<fast::Target>& targets, const std::vector<Worst>& worst, const char* label)
{
    for (std::size_t form = 0; form < targets.size(); ++form)
        std::printf ("%s, %s form: worst error %.3g of the scale (%.3g of the sample's own magnitude above full "
                     "scale); %s\n",
                     label, targets[form].name, (double) worst[form].error, (double) worst[form].ofSample,
                     worst[form].where.c_str());
}

TEST_P (ChainSweep, EveryFormStaysWithinTheBoundOfThePlainChain)
{
    const auto targets = fast::supportedTargets();
    std::vector<Worst> worst (targets.size());
    const int shard = GetParam();

    for (int i = 0; i < casesPerShard; ++i)
        runCase (drawCase (shard * casesPerShard + i, samplesPerCase), targets, worst);

    const std::string label = "shard " + std::to_string (shard) + " (" + std::to_string (casesPerShard) + " settings)";
    printWorst (targets, worst, label.c_str());

    for (std::size_t form = 0; form < targets.size(); ++form)
        EXPECT_LE (worst[form].error, sampleBound) << targets[form].name << ": " << worst[form].where;
}

INSTANTIATE_TEST_SUITE_P (Shards, ChainSweep, ::testing::Range (0, numShards));

// Settings found by checks from outside: long runs of drum-like transients at 48 kHz.
struct Corner
{
    const char* label;
    std::vector<std::pair<std::size_t, float>> settings;
};

const Corner corners[] = {
    { "SC HPF 35 Hz, fastest attack, slowest release, Input +15 dB, 4:1, limiter",
      { { ParamIndex::scCutoff, 35.0f }, { ParamIndex::attack, 0.02f }, { ParamIndex::release, 1100.0f },
        { ParamIndex::input, 15.0f } } },
    { "Input +50 dB, limiter", { { ParamIndex::input, 50.0f } } },
    { "Input +50 dB, clip stage off", { { ParamIndex::input, 50.0f }, { ParamIndex::clipOn, 0.0f } } },
    { "Output +24 dB, clip stage off", { { ParamIndex::output, 24.0f }, { ParamIndex::clipOn, 0.0f } } },
    { "Input +50 dB, Output +24 dB, clip stage off, All Buttons In",
      { { ParamIndex::input, 50.0f }, { ParamIndex::output, 24.0f }, { ParamIndex::clipOn, 0.0f }, { ParamIndex::ratio, 5.0f } } },
};

class ChainCorner : public ::testing::TestWithParam<Corner>
{
};

void PrintTo (const Corner& c, std::ostream* os) { *os << c.label; }

TEST_P (ChainCorner, EveryFormStaysWithinTheBoundOfThePlainChain)
{
    const auto targets = fast::supportedTargets();
    std::vector<Worst> worst (targets.size());

    SweepCase c;
    c.index = -1;
    c.kind = SignalKind::transients;
    c.levelDb = -1.0f;
    c.seed = 2026;
    c.numSamples = 48000 * 6;

    for (const auto& [index, value] : GetParam().settings)
        c.raw[index] = value;

    runCase (c, targets, worst);
    printWorst (targets, worst, GetParam().label);

    for (std::size_t form = 0; form < targets.size(); ++form)
        EXPECT_LE (worst[form].error, sampleBound) << targets[form].name << ": " << worst[form].where;
}

INSTANTIATE_TEST_SUITE_P (Corners, ChainCorner, ::testing::ValuesIn (corners));
} // namespace
