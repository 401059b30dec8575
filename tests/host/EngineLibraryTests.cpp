// The audio engine as Unity meets it: through the built library's effect definition and
// callbacks, with JUCE's Unity client in between.

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "SharedPluginLibrary.h"
#include "UnityEffectInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The table built from these rows serves the definition test, the round trips and the names in
// failure messages.
struct DefinitionRow
{
    const char* name;
    const char* unit;
    float normalisedDefault;
};

// Defaults are normalised to 0..1. Input runs from -20 to 50 dB, so its 0 dB default is 20 / 70,
// about 0.286. Ratio has six choices spaced 0.2 apart, so 0.2 is the second one, 4:1.
const DefinitionRow definitionTable[] = {
    { "Input", "dB", 20.0f / 70.0f }, { "Output", "dB", 0.625f }, { "Attack", "ms", 1.0f },   { "Release", "ms", 0.0f },
    { "Ratio", "", 0.2f },            { "SC HPF", "Hz", 0.0f },   { "Power", "", 1.0f },      { "Clip Drive", "dB", 0.0f },
    { "Clip On", "", 1.0f },          { "Limit", "", 1.0f },      { "Ext SC", "", 0.0f },
};

// These values index both definitionTable and the library's parameters, so their order must stay
// that of the table rows.
enum Index
{
    inputIndex,
    outputIndex,
    attackIndex,
    releaseIndex,
    ratioIndex,
    scCutoffIndex,
    powerIndex,
    clipDriveIndex,
    clipOnIndex,
    limitIndex,
    externalScIndex
};

TEST (EngineLibrary, DefinitionDeclaresTheElevenParametersInLayoutOrder)
{
    const auto& def = sharedPluginLibrary().definition();

    EXPECT_STREQ (def.name, "audioplugin_Tessivar");
    EXPECT_EQ (def.pluginVersion, 0x10103u);
    EXPECT_EQ (def.apiVersion, 0x10401u);
    EXPECT_EQ (def.channels, 0u); // an effect, not a generator
    // Stops the test on a mismatch, because the loop below indexes the library's array by the
    // table's length.
    ASSERT_EQ (def.numParameters, (juce::uint32) std::size (definitionTable));

    for (size_t i = 0; i < std::size (definitionTable); ++i)
    {
        const auto& p = def.parameterDefintions[i];
        const auto& row = definitionTable[i];
        SCOPED_TRACE (row.name);

        EXPECT_STREQ (p.name, row.name);
        EXPECT_STREQ (p.unit, row.unit);
        EXPECT_EQ (p.min, 0.0f);
        EXPECT_EQ (p.max, 1.0f);
        EXPECT_NEAR (p.defaultVal, row.normalisedDefault, 1.0e-6f);
    }

    // As a host does before it quits: an instance comes and goes, and the last release
    // shuts JUCE's GUI runtime (and its timer thread) down. A definitions request alone
    // leaves the runtime up, and JUCE's leak detector reports its timer thread at exit.
    UnityEffectInstance { sharedPluginLibrary(), 48000, 512 };
}

// What is set and what is expected differ where a parameter has steps: a ratio set to 0.61 reads
// back as 0.6.
struct RoundTripRow
{
    int index;
    float set;
    float expected;
    const char* text;
};

void PrintTo (const RoundTripRow& r, std::ostream* os) { *os << definitionTable[r.index].name << " = " << r.set; }

class ParameterByIndex : public ::testing::TestWithParam<RoundTripRow>
{
};

TEST_P (ParameterByIndex, SetAndGetRoundTrip)
{
    // A new instance for each row lets the loop at the end compare the untouched parameters with
    // their defaults.
    UnityEffectInstance instance (sharedPluginLibrary(), 48000, 512);
    const auto& row = GetParam();

    instance.setParameter (row.index, row.set);
    EXPECT_NEAR (instance.getParameter (row.index), row.expected, 1.0e-6f);
    EXPECT_EQ (instance.getParameterText (row.index), juce::String (row.text));

    // The other parameters stay where they were.
    for (int i = 0; i < instance.numParameters(); ++i)
        if (i != row.index)
            EXPECT_NEAR (instance.getParameter (i), definitionTable[i].normalisedDefault, 1.0e-6f) << i;
}

// With six ratio choices, position k sits at k / 5. 0.61 is nearest to 3 / 5, so it reads 0.6 and
// shows the fourth choice, 12:1.
INSTANTIATE_TEST_SUITE_P (EngineLibrary, ParameterByIndex,
                          ::testing::Values (RoundTripRow { inputIndex, 0.5f, 0.5f, "15.0" },
                                             RoundTripRow { outputIndex, 0.25f, 0.25f, "-24.0" },
                                             RoundTripRow { attackIndex, 0.0f, 0.0f, "0.020" },
                                             RoundTripRow { releaseIndex, 1.0f, 1.0f, "1100" },
                                             RoundTripRow { ratioIndex, 0.61f, 0.6f, "12:1" },
                                             RoundTripRow { ratioIndex, 1.0f, 1.0f, "All Buttons In" },
                                             // A switch reads back as the 0 or 1 it acts as; 0.5 and above is on.
                                             RoundTripRow { powerIndex, 0.49f, 0.0f, "Off" },
                                             RoundTripRow { clipDriveIndex, 0.75f, 0.75f, "18.0" },
                                             RoundTripRow { externalScIndex, 0.5f, 1.0f, "On" }));

// ---------------------------------------------------------------------------------------

constexpr int sampleRate = 48000;

// Interleaved samples, the same in every channel. A period of 48 gives 24 frames at 1 and 24 at
// -1; an odd period would make the negative half one frame longer.
std::vector<float> squareWave (int frames, int channels, int period)
{
    std::vector<float> v ((size_t) (frames * channels));

    for (int n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            v[(size_t) (n * channels + c)] = (n % period) < period / 2 ? 1.0f : -1.0f;

    return v;
}

// The start is an index into the interleaved samples, not a frame number, and must lie below the
// size or the mean divides by zero. Taking 10 log10 of the mean square equals 20 log10 of the RMS,
// so a full-scale square wave measures 0 dB and pure silence minus infinity.
double rmsDb (const std::vector<float>& v, size_t from)
{
    double sum = 0.0;

    for (size_t i = from; i < v.size(); ++i)
        sum += (double) v[i] * v[i];

    return 10.0 * std::log10 (sum / (double) (v.size() - from));
}

// The reduction is written as a positive number of decibels; the test negates it.
struct LevelCase
{
    const char* label;
    float ratio;
    double reductionDb;
};

void PrintTo (const LevelCase& c, std::ostream* os) { *os << c.label; }

class SettledSquareWave : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P (SettledSquareWave, ComesOutReducedByTheSettledGainReduction)
{
    UnityEffectInstance instance (sharedPluginLibrary(), sampleRate, 1024);
    // With the clipper on, its own change of level would be measured together with the gain
    // reduction.
    instance.setParameter (clipOnIndex, 0.0f);
    instance.setParameter (ratioIndex, GetParam().ratio);

    // One second of a full-scale 1 kHz square wave; the last quarter is measured.
    const int frames = sampleRate;
    const auto in = squareWave (frames, 2, sampleRate / 1000);
    std::vector<float> out (in.size());
    instance.process (in.data(), out.data(), frames, 2);

    // Skips the first 36000 frames, which are 72000 interleaved samples, so the compressor's onset
    // stays out of the measurement. The 12000 frames left hold 250 whole periods of 48.
    const auto from = (size_t) (frames * 3 / 4) * 2;
    // The input measures 0 dB, so the difference is the output level itself: 4:1 has to land
    // within 0.05 dB of -9.
    EXPECT_NEAR (rmsDb (out, from) - rmsDb (in, from), -GetParam().reductionDb, 0.05);
}

INSTANTIATE_TEST_SUITE_P (EngineLibrary, SettledSquareWave,
                          ::testing::Values (LevelCase { "4:1", 0.2f, 9.0 }, LevelCase { "All Buttons In", 1.0f, 14.28 }));

// Transients over a sustained tone, in both channels.
std::vector<float> music (int frames)
{
    std::vector<float> v ((size_t) frames * 2);
    // The fixed seed yields the same noise on every run.
    juce::Random random (11);

    for (int n = 0; n < frames; ++n)
    {
        const double t = n / (double) sampleRate;
        // A noise burst starts every 6000 frames, 125 ms at 48 kHz, and falls to about 37 % after
        // 400 frames. It is drawn once per frame, so both channels share it.
        const float hit = (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) (n % 6000) / 400.0f);

        // The channels carry 180 and 187 Hz, so swapped or merged channels would change the
        // result. Tone and burst together can pass full scale, up to 1.2.
        for (int c = 0; c < 2; ++c)
            v[(size_t) (2 * n + c)] = 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * (180.0 + 7.0 * c) * t) + 0.8f * hit;
    }

    return v;
}

// One instance receives all 10240 frames in a single call, the other the same audio in 40 calls of
// 256. Where the host cuts its blocks must not show in the output.
TEST (EngineLibrary, LongHostBlockEqualsTheSameAudioInDspSizedBlocks)
{
    constexpr int dspSize = 256;
    constexpr int frames = dspSize * 40;
    const auto in = music (frames);

    UnityEffectInstance whole (sharedPluginLibrary(), sampleRate, dspSize);
    UnityEffectInstance pieces (sharedPluginLibrary(), sampleRate, dspSize);

    // Both instances need identical settings, or the comparison would show the settings and not
    // the block sizes.
    for (auto* instance : { &whole, &pieces })
    {
        instance->setParameter (ratioIndex, 1.0f);
        instance->setParameter (limitIndex, 0.0f);
        instance->setParameter (scCutoffIndex, 0.5f);
    }

    std::vector<float> a (in.size()), b (in.size());
    whole.process (in.data(), a.data(), frames, 2);

    // Positions count frames; the buffers are interleaved stereo, hence the factor of 2.
    for (int pos = 0; pos < frames; pos += dspSize)
        pieces.process (in.data() + pos * 2, b.data() + pos * 2, dspSize, 2);

    // Compares bits, not values within a tolerance: even 0.0 against -0.0 would count as a
    // difference.
    EXPECT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0);
    EXPECT_NE (std::memcmp (a.data(), in.data(), a.size() * sizeof (float)), 0); // it was processed
}

// Unity may hand an effect fewer frames than its DSP buffer size. JUCE's client would run
// the processor over its whole work buffer, the frames past the host's included, which
// left the chain's state (and so the output) depending on whatever those frames held.
class ShortHostBlocks : public ::testing::TestWithParam<int>
{
};

TEST_P (ShortHostBlocks, GiveTheAudioOfDspSizedBlocks)
{
    constexpr int dspSize = 256;
    constexpr int frames = dspSize * 24;
    const int hostBlock = GetParam();
    const auto in = music (frames);

    UnityEffectInstance reference (sharedPluginLibrary(), sampleRate, dspSize);
    UnityEffectInstance shortBlocks (sharedPluginLibrary(), sampleRate, dspSize);

    std::vector<float> a (in.size()), b (in.size());

    for (int pos = 0; pos < frames; pos += dspSize)
        reference.process (in.data() + pos * 2, a.data() + pos * 2, dspSize, 2);

    for (int pos = 0; pos < frames; pos += hostBlock)
        shortBlocks.process (in.data() + pos * 2, b.data() + pos * 2, std::min (hostBlock, frames - pos), 2);

    EXPECT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0);
}

INSTANTIATE_TEST_SUITE_P (EngineLibrary, ShortHostBlocks, ::testing::Values (1, 64, 255, 333));

TEST (EngineLibrary, InstancesComeAndGoAndKeepTheirOwnState)
{
    const int frames = 4096;
    const auto in = squareWave (frames, 2, 48);
    std::vector<float> first;

    for (int round = 0; round < 4; ++round)
    {
        // Both instances live at the same time and are destroyed at the end of each round, so the
        // next round starts with new ones.
        UnityEffectInstance loud (sharedPluginLibrary(), sampleRate, 512);
        UnityEffectInstance bypassed (sharedPluginLibrary(), sampleRate, 512);
        bypassed.setParameter (powerIndex, 0.0f);

        std::vector<float> out (in.size()), through (in.size());
        loud.process (in.data(), out.data(), frames, 2);
        bypassed.process (in.data(), through.data(), frames, 2);

        // With its power off, an instance has to hand the input through sample for sample.
        EXPECT_EQ (through, in) << round;
        // Switching off the other instance must not reach this one.
        EXPECT_NEAR (loud.getParameter (powerIndex), 1.0f, 0.0f);

        // Every fresh instance starts from the same state, whatever came before.
        if (round == 0)
            first = out;
        else
            EXPECT_EQ (out, first) << round;
    }
}
} // namespace
