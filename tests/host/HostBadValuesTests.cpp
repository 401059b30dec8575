#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "EditorSession.h"
#include "SharedPluginLibrary.h"
#include "TestWatchdog.h"

#include <cfloat>
#include <cmath>
#include <limits>

// Values that a host script can hand to setFloatParameter, through the real library.
// Indices outside 0..10 are EffectDefinitionTests.cpp's.

namespace
{
struct BadValue
{
    const char* label;
    float value;
};

// Test names and failure messages show the case by its label.
void PrintTo (const BadValue& c, std::ostream* os) { *os << c.label; }

const BadValue badValues[] = {
    { "NaN", std::numeric_limits<float>::quiet_NaN() },
    { "NegativeNaN", -std::numeric_limits<float>::quiet_NaN() },
    { "PlusInfinity", std::numeric_limits<float>::infinity() },
    { "MinusInfinity", -std::numeric_limits<float>::infinity() },
    { "MinusHalf", -0.5f },
    { "OneAndAHalf", 1.5f },
    { "Lowest", -FLT_MAX },
    { "Largest", FLT_MAX },
    { "NegativeDenormal", -1.0e-40f },
};

constexpr int sampleRate = 48000;
constexpr int blockSize = 512;
constexpr int numChannels = 2;

// Loud enough to be compressed and clipped: a 1 kHz tone with a burst on top.
std::vector<float> testSignal (int frames)
{
    std::vector<float> in ((size_t) (frames * numChannels));

    for (int i = 0; i < frames; ++i)
    {
        const float tone = 0.6f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float) i / (float) sampleRate);
        const float burst = (i % 4800) < 240 ? 0.35f : 0.0f;

        for (int c = 0; c < numChannels; ++c)
            in[(size_t) (i * numChannels + c)] = tone + (c == 0 ? burst : -burst);
    }

    return in;
}

class HostBadValues : public ::testing::TestWithParam<BadValue>
{
protected:
    void SetUp() override
    {
        instance = std::make_unique<UnityEffectInstance> (sharedPluginLibrary(), sampleRate, blockSize);
        texture = std::make_unique<EditorTexture> (*instance);
        texture->renderFrame();
    }

    void TearDown() override
    {
        texture.reset();
        instance.reset();
    }

    // Processes two host buffers (one not a whole number of blocks), paints two frames
    // and reports the first sample that is not a finite number.
    ::testing::AssertionResult processAndPaint()
    {
        const int frames = 3 * blockSize + 100;
        const auto in = testSignal (frames);
        std::vector<float> out (in.size(), 0.0f);

        for (int pass = 0; pass < 2; ++pass)
        {
            instance->process (in.data(), out.data(), frames, numChannels);

            for (size_t i = 0; i < out.size(); ++i)
                if (! std::isfinite (out[i]))
                    return ::testing::AssertionFailure() << "output sample " << i << " of pass " << pass << " is " << out[i];
        }

        texture->renderFrame();
        texture->renderFrame();
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult readsBackInRange (int index)
    {
        const float v = instance->getParameter (index);

        if (std::isfinite (v) && v >= 0.0f && v <= 1.0f)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << instance->parameter (index).name << " reads back " << v;
    }

    // A value that sets the editor's message loop spinning must fail the test, not hold
    // the whole run.
    const TestWatchdog watchdog { std::chrono::seconds (240),
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name() };
    std::unique_ptr<UnityEffectInstance> instance;
    std::unique_ptr<EditorTexture> texture;
};

TEST_P (HostBadValues, EachParameterInTurnKeepsTheAudioFiniteAndReadsBackInRange)
{
    const auto bad = GetParam();
    ASSERT_EQ (instance->numParameters(), 11);

    for (int index = 0; index < instance->numParameters(); ++index)
    {
        SCOPED_TRACE (instance->parameter (index).name);
        instance->setParameter (index, bad.value);
        EXPECT_TRUE (processAndPaint());
        EXPECT_TRUE (readsBackInRange (index));

        // Back to its default before the next one, so each is seen on its own.
        instance->setParameter (index, instance->parameter (index).defaultVal);
    }
}

TEST_P (HostBadValues, AllParametersAtOnceThenValidValuesAgain)
{
    const auto bad = GetParam();

    for (int index = 0; index < instance->numParameters(); ++index)
        instance->setParameter (index, bad.value);

    EXPECT_TRUE (processAndPaint());

    for (int index = 0; index < instance->numParameters(); ++index)
        EXPECT_TRUE (readsBackInRange (index));

    // A host that recovers reads back what a fresh instance reads for the same values.
    UnityEffectInstance fresh (sharedPluginLibrary(), sampleRate, blockSize);

    for (int index = 0; index < instance->numParameters(); ++index)
    {
        const float v = 0.1f + 0.08f * (float) index;
        instance->setParameter (index, v);
        fresh.setParameter (index, v);
    }

    EXPECT_TRUE (processAndPaint());

    for (int index = 0; index < instance->numParameters(); ++index)
        EXPECT_EQ (instance->getParameter (index), fresh.getParameter (index)) << instance->parameter (index).name;
}

INSTANTIATE_TEST_SUITE_P (FromTheHost, HostBadValues, ::testing::ValuesIn (badValues),
                          [] (const ::testing::TestParamInfo<BadValue>& p) { return std::string (p.param.label); });
} // namespace
