// What the host keeps of the effect definition, read as a host reads it: long after its
// request, with the library's heap reused in between; and the parameter callbacks given
// indices the definition never declared.

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "EditorSession.h"
#include "SharedPluginLibrary.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr int unsupportedResult = 1; // the interface's UNITY_AUDIODSP_ERR_UNSUPPORTED
constexpr int sampleRate = 48000;
constexpr int blockSize = 512;

// Instances with editors come and go, and blocks of the sizes of short strings are
// taken, written over and given back: whatever the library freed gets reused.
void reuseTheHeap (UnityPluginLibrary& library)
{
    for (int round = 0; round < 3; ++round)
    {
        {
            UnityEffectInstance instance (library, sampleRate, blockSize);
            EditorTexture texture (instance);
            texture.renderFrame();
            texture.renderFrame();
        }

        std::vector<juce::String> strings;

        for (int i = 0; i < 4000; ++i)
            strings.push_back (juce::String::repeatedString ("#", 1 + i % 24));

        std::vector<void*> blocks;

        for (size_t size = 8; size <= 128; size += 8)
        {
            for (int i = 0; i < 64; ++i)
            {
                blocks.push_back (std::malloc (size));
                std::memset (blocks.back(), '#', size);
            }
        }

        for (auto* block : blocks)
            std::free (block);
    }
}

TEST (EffectDefinition, DescriptionsStillReadAsTheNamesAfterTheHeapIsReused)
{
    auto& library = sharedPluginLibrary();
    library.requestDefinitions();
    const auto& definition = library.definition();

    reuseTheHeap (library);
    ASSERT_EQ (library.liveInstances, 0);

    ASSERT_GT (definition.numParameters, 0u);

    for (juce::uint32 i = 0; i < definition.numParameters; ++i)
    {
        const auto& parameter = definition.parameterDefintions[i];
        SCOPED_TRACE (parameter.name);

        ASSERT_NE (parameter.description, nullptr);
        EXPECT_STREQ (parameter.description, parameter.name);
    }
}

TEST (EffectDefinition, LibraryExportsItsOwnEntryPointAndNotJucesRenamedOne)
{
    sharedPluginLibrary();

    // Opening the loaded library again only takes another reference to it.
    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (TESSIVAR_PLUGIN_PATH));

    EXPECT_NE (library.getFunction ("UnityGetAudioEffectDefinitions"), nullptr);
    EXPECT_EQ (library.getFunction ("juceUnityGetAudioEffectDefinitions"), nullptr);

    // The load requested the definitions and so started JUCE's GUI runtime; the last
    // release of an instance shuts it down again before exit, as in a host.
    UnityEffectInstance { sharedPluginLibrary(), sampleRate, blockSize };
}

// An instance whose parameter callbacks are called directly, so that their results are seen.
class ParameterCallbacks : public ::testing::Test
{
protected:
    UnityAudioEffectDefinition& definition() { return instance.library.definition(); }

    int set (int index, float value) { return instance.setFloatParameter (index, value); }
    int get (int index, float* value, char* text) { return instance.getFloatParameter (index, value, text); }

    struct Reading
    {
        float value;
        std::string text;
        bool operator== (const Reading& other) const { return value == other.value && text == other.text; }
    };

    std::vector<Reading> readAll()
    {
        std::vector<Reading> readings;

        for (int i = 0; i < (int) definition().numParameters; ++i)
        {
            float value = -1.0f;
            char text[32] = {};
            EXPECT_EQ (get (i, &value, text), 0) << i;
            readings.push_back ({ value, text });
        }

        return readings;
    }

    UnityEffectInstance instance { sharedPluginLibrary(), sampleRate, blockSize };
};

struct BadIndex
{
    const char* label;
    int index;
};

void PrintTo (const BadIndex& c, std::ostream* os) { *os << c.label; }

const BadIndex badIndices[] = {
    { "MinusOne", -1 },
    { "OnePastTheLast", 11 },
    { "IntMax", INT_MAX },
    { "IntMin", INT_MIN },
};

class ParameterCallbacksBadIndex : public ParameterCallbacks,
                                   public ::testing::WithParamInterface<BadIndex>
{
};

TEST_P (ParameterCallbacksBadIndex, SetAndGetAreRefusedAndChangeNothing)
{
    const int index = GetParam().index;

    // Away from the defaults, so that a stray write to any of them would show.
    for (int i = 0; i < (int) definition().numParameters; ++i)
        ASSERT_EQ (set (i, 0.75f), 0) << i;

    const auto before = readAll();

    EXPECT_EQ (set (index, 0.25f), unsupportedResult);

    float value = -123.0f;
    char text[32] = "untouched";
    EXPECT_EQ (get (index, &value, text), unsupportedResult);
    EXPECT_EQ (value, -123.0f);
    EXPECT_STREQ (text, "untouched");

    EXPECT_TRUE (readAll() == before);
}

INSTANTIATE_TEST_SUITE_P (EffectDefinition, ParameterCallbacksBadIndex, ::testing::ValuesIn (badIndices),
                          [] (const ::testing::TestParamInfo<BadIndex>& p) { return std::string (p.param.label); });

TEST_F (ParameterCallbacks, FirstAndLastIndexStillReachTheirParameters)
{
    const int last = (int) definition().numParameters - 1;
    ASSERT_EQ (last, 10);

    float value = -1.0f;
    char text[32] = {};

    EXPECT_EQ (set (0, 0.5f), 0);
    EXPECT_EQ (get (0, &value, text), 0);
    EXPECT_FLOAT_EQ (value, 0.5f);
    EXPECT_STREQ (text, "15.0");

    EXPECT_EQ (set (last, 1.0f), 0);
    EXPECT_EQ (get (last, &value, text), 0);
    EXPECT_FLOAT_EQ (value, 1.0f);
    EXPECT_STREQ (text, "On");
}

// Unity's interface lets a host leave out the value or the text it does not want.
TEST_F (ParameterCallbacks, GetFillsOnlyTheOutValuesItIsGiven)
{
    ASSERT_EQ (set (1, 0.25f), 0);

    char text[32] = {};
    EXPECT_EQ (get (1, nullptr, text), 0);
    EXPECT_STREQ (text, "-24.0");

    float value = -1.0f;
    EXPECT_EQ (get (1, &value, nullptr), 0);
    EXPECT_FLOAT_EQ (value, 0.25f);

    EXPECT_EQ (get (1, nullptr, nullptr), 0);
}
} // namespace
