#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "EditorSession.h"
#include "SharedPluginLibrary.h"
#include "TestWatchdog.h"

#include <cmath>
#include <cstring>
#include <vector>

// Every channel layout a Unity speaker mode hands a mixer effect (mono, stereo, quad,
// surround, 5.1, 7.1), and in and out counts that differ, through the library. Channels
// are compressed independently with the same settings, so each pair of a wide block must
// come out exactly as a stereo instance gives that pair.

namespace
{
constexpr int sampleRate = 48000;
constexpr int dspBufferSize = 256;
constexpr int hostBlock = 1000; // not a whole number of DSP buffers
constexpr int frames = hostBlock * 12;

enum Index
{
    ratioIndex = 4,
    scCutoffIndex = 5,
    powerIndex = 6,
    limitIndex = 9,
};

// A different program for every channel: transients over a tone, each channel with its
// own pitch, level and hit pattern, so that no two channels compress alike.
std::vector<float> programme (int numChannels)
{
    std::vector<float> v ((size_t) frames * (size_t) numChannels);
    juce::Random random (7);

    for (int n = 0; n < frames; ++n)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const double t = n / (double) sampleRate;
            const float hit = (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) ((n + 700 * c) % 5000) / 300.0f);
            const float tone = (0.2f + 0.05f * (float) c) * (float) std::sin (juce::MathConstants<double>::twoPi * (110.0 + 37.0 * c) * t);
            v[(size_t) n * (size_t) numChannels + (size_t) c] = tone + 0.7f * hit;
        }
    }

    return v;
}

// Settings away from the defaults that take every stage: All Buttons In, the sidechain
// high-pass, the soft clip.
void applySettings (UnityEffectInstance& instance)
{
    instance.setParameter (ratioIndex, 1.0f);
    instance.setParameter (scCutoffIndex, 0.5f);
    instance.setParameter (limitIndex, 0.0f);
}

// Interleaved audio through a fresh instance in host-sized blocks.
std::vector<float> throughInstance (const std::vector<float>& in, int numIn, int numOut, juce::uint32 dspSize = dspBufferSize,
                                    bool powerOn = true)
{
    UnityEffectInstance instance (sharedPluginLibrary(), sampleRate, dspSize);
    applySettings (instance);
    instance.setParameter (powerIndex, powerOn ? 1.0f : 0.0f);

    std::vector<float> out ((size_t) frames * (size_t) numOut, -7.0f);

    for (int pos = 0; pos < frames; pos += hostBlock)
        instance.process (in.data() + (size_t) pos * (size_t) numIn, out.data() + (size_t) pos * (size_t) numOut, hostBlock,
                          numIn, numOut);

    return out;
}

std::vector<float> channelOf (const std::vector<float>& interleaved, int numChannels, int c)
{
    std::vector<float> v ((size_t) frames);

    for (int n = 0; n < frames; ++n)
        v[(size_t) n] = interleaved[(size_t) n * (size_t) numChannels + (size_t) c];

    return v;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// What a stereo instance makes of input channel c: channel c paired with its neighbour
// in the pair it belongs to (2k, 2k + 1), or with itself when it has none.
std::vector<float> stereoReference (const std::vector<float>& in, int numIn, int c, int numPaired)
{
    const int first = c - c % 2;
    const int second = first + 1 < numPaired ? first + 1 : first;
    std::vector<float> pair ((size_t) frames * 2);

    for (int n = 0; n < frames; ++n)
    {
        pair[(size_t) n * 2] = in[(size_t) n * (size_t) numIn + (size_t) first];
        pair[(size_t) n * 2 + 1] = in[(size_t) n * (size_t) numIn + (size_t) second];
    }

    return channelOf (throughInstance (pair, 2, 2), 2, c - first);
}

struct Layout
{
    const char* label;
    int numIn, numOut;
};

void PrintTo (const Layout& l, std::ostream* os) { *os << l.label; }

class ChannelLayout : public ::testing::TestWithParam<Layout>
{
};

TEST_P (ChannelLayout, EachChannelComesOutAsAStereoInstanceGivesItAndSilenceBeyondTheInput)
{
    const auto [label, numIn, numOut] = GetParam();
    const auto in = programme (numIn);
    const auto out = throughInstance (in, numIn, numOut);

    const int numShared = std::min (numIn, numOut);
    const int numProcessed = std::min (numShared, 8);

    for (int c = 0; c < numOut; ++c)
    {
        SCOPED_TRACE ("output channel " + std::to_string (c));
        const auto got = channelOf (out, numOut, c);

        if (c < numProcessed)
        {
            EXPECT_TRUE (sameBits (got, stereoReference (in, numIn, c, numProcessed)));
            EXPECT_FALSE (sameBits (got, channelOf (in, numIn, c))); // it was compressed
        }
        else if (c < numIn)
        {
            EXPECT_TRUE (sameBits (got, channelOf (in, numIn, c))); // past the eighth: passed through
        }
        else
        {
            EXPECT_TRUE (sameBits (got, std::vector<float> ((size_t) frames, 0.0f)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (UnitySpeakerModes, ChannelLayout,
                          ::testing::Values (Layout { "Mono", 1, 1 }, Layout { "Stereo", 2, 2 }, Layout { "Quad", 4, 4 },
                                             Layout { "Surround", 5, 5 }, Layout { "FivePointOne", 6, 6 },
                                             Layout { "SevenPointOne", 8, 8 }, Layout { "MonoToStereo", 1, 2 },
                                             Layout { "StereoToMono", 2, 1 }, Layout { "StereoToFivePointOne", 2, 6 },
                                             Layout { "FivePointOneToStereo", 6, 2 }, Layout { "SevenPointOneToQuad", 8, 4 },
                                             Layout { "TenChannels", 10, 10 }),
                          [] (const ::testing::TestParamInfo<Layout>& p) { return std::string (p.param.label); });

// Whatever leaves the chain untouched leaves every channel of a wide block untouched.
struct PassThrough
{
    const char* label;
    juce::uint32 flagsOn, flagsOff;
    bool powerOn;
};

void PrintTo (const PassThrough& p, std::ostream* os) { *os << p.label; }

class WideBlockPassThrough : public ::testing::TestWithParam<PassThrough>
{
};

TEST_P (WideBlockPassThrough, EveryChannelPassesBitForBit)
{
    const auto& c = GetParam();

    for (const int numChannels : { 1, 6, 8 })
    {
        SCOPED_TRACE (std::to_string (numChannels) + " channels");
        auto in = programme (numChannels);
        in[5] = -0.0f; // signs and odd values survive too
        in[7] = 1.0e-39f;

        UnityEffectInstance instance (sharedPluginLibrary(), sampleRate, dspBufferSize);
        applySettings (instance);
        instance.setParameter (powerIndex, c.powerOn ? 1.0f : 0.0f);
        instance.setFlag (c.flagsOn, true);
        instance.setFlag (c.flagsOff, false);

        std::vector<float> out (in.size(), -7.0f);
        instance.process (in.data(), out.data(), frames, numChannels);
        EXPECT_TRUE (sameBits (out, in));
    }
}

INSTANTIATE_TEST_SUITE_P (UnitySpeakerModes, WideBlockPassThrough,
                          ::testing::Values (PassThrough { "PowerOff", 0, 0, false },
                                             PassThrough { "NotPlaying", 0, stateIsPlaying, true },
                                             PassThrough { "Paused", stateIsPaused, 0, true },
                                             PassThrough { "Muted", stateIsMuted, 0, true }),
                          [] (const ::testing::TestParamInfo<PassThrough>& p) { return std::string (p.param.label); });

// A DSP buffer size the host's record may carry that JUCE's chunk loop cannot step by.
struct BufferSize
{
    const char* label;
    juce::uint32 size;
};

void PrintTo (const BufferSize& b, std::ostream* os) { *os << b.label; }

class UnusableDspBufferSize : public ::testing::TestWithParam<BufferSize>
{
};

TEST_P (UnusableDspBufferSize, ProcessesAsAUsableSizeDoesInsteadOfHanging)
{
    const TestWatchdog watchdog { std::chrono::seconds (60), GetParam().label };
    const auto in = programme (2);
    EXPECT_TRUE (sameBits (throughInstance (in, 2, 2, GetParam().size), throughInstance (in, 2, 2)));
}

INSTANTIATE_TEST_SUITE_P (HostState, UnusableDspBufferSize,
                          ::testing::Values (BufferSize { "Zero", 0u }, BufferSize { "AboveIntMax", 0x80000000u },
                                             BufferSize { "Largest", 0xffffffffu }),
                          [] (const ::testing::TestParamInfo<BufferSize>& p) { return std::string (p.param.label); });

// --- Meters, read from the editor's pixels -------------------------------------------

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return differing;
}

// The editor of an instance fed the same block over and over for about a second, by
// which time its needle and THD widgets have come to rest.
juce::Image settledEditor (int numChannels, const std::vector<float>& block, int blockFrames)
{
    UnityEffectInstance instance (sharedPluginLibrary(), sampleRate, (juce::uint32) blockFrames);
    EditorTexture texture (instance);
    std::vector<float> out (block.size());

    for (int frame = 0; frame < 70; ++frame)
    {
        instance.process (block.data(), out.data(), blockFrames, numChannels);
        juce::Thread::sleep (15);
        texture.renderFrame();
    }

    return texture.snapshot();
}

// Blocks of the sizes JUCE's work buffer for a 1024-frame instance takes, filled with a
// loud value and given back: memory that no block writes would then read as loud.
void leaveLoudMemoryBehind()
{
    std::vector<std::vector<float>> blocks;

    for (int i = 0; i < 64; ++i)
        blocks.emplace_back ((size_t) (2 * 1024 + 16 * (i % 8)), 0.7f);
}

TEST (ChannelMeters, SilentMonoInstanceShowsWhatASilentStereoOneShows)
{
    constexpr int blockFrames = 1024;
    const auto stereo = settledEditor (2, std::vector<float> (2 * blockFrames, 0.0f), blockFrames);

    leaveLoudMemoryBehind();
    const auto mono = settledEditor (1, std::vector<float> (blockFrames, 0.0f), blockFrames);

    EXPECT_EQ (differingPixels (mono, stereo), 0);
}

TEST (ChannelMeters, OneLoudChannelOfSixMovesTheMetersAsMuchAsAllSixDo)
{
    constexpr int blockFrames = 1024;
    constexpr int numChannels = 6;
    std::vector<float> lastLoud ((size_t) (numChannels * blockFrames), 0.0f), allLoud (lastLoud.size());

    for (int n = 0; n < blockFrames; ++n)
    {
        const float square = (n / 24) % 2 == 0 ? 0.95f : -0.95f;
        lastLoud[(size_t) (n * numChannels + numChannels - 1)] = square;

        for (int c = 0; c < numChannels; ++c)
            allLoud[(size_t) (n * numChannels + c)] = square;
    }

    const auto silent = settledEditor (numChannels, std::vector<float> (lastLoud.size(), 0.0f), blockFrames);
    const auto onlyLast = settledEditor (numChannels, lastLoud, blockFrames);
    const auto all = settledEditor (numChannels, allLoud, blockFrames);

    // The same peaks, the same gain reduction and clip activity: the same resting picture.
    EXPECT_GT (differingPixels (silent, all), 1000);
    EXPECT_EQ (differingPixels (onlyLast, all), 0);
}
} // namespace
