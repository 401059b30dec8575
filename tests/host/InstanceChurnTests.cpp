#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "EditorSession.h"
#include "SharedPluginLibrary.h"

#if defined (_WIN32)
 #define NOMINMAX
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
 #include <psapi.h>
 #include <malloc.h>
#else
 #include <malloc.h>
 #include <unistd.h>
#endif

#include <cmath>
#include <fstream>
#include <set>

// Instances with their editors, created and released through the library as a Unity
// session adds and removes the effect. Leaks show up under LeakSanitizer (the address
// sanitizer build) and JUCE's leak detector (debug builds); in the plain build the
// process's resident memory must come back to where it was.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define TESSIVAR_SANITIZED_BUILD 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define TESSIVAR_SANITIZED_BUILD 1
 #endif
#endif

namespace
{
constexpr int sampleRate = 48000;
constexpr int blockSize = 512;

juce::int64 residentBytes()
{
    // Freed heap goes back to the system first, so only what is still in use counts.
   #if defined (_WIN32)
    _heapmin();
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof (counters);
    if (! GetProcessMemoryInfo (GetCurrentProcess(), &counters, sizeof (counters)))
        return 0;
    return (juce::int64) counters.WorkingSetSize;
   #else
    malloc_trim (0);
    std::ifstream statm ("/proc/self/statm");
    juce::int64 pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (juce::int64) sysconf (_SC_PAGESIZE);
   #endif
}

// One instance's life: editor texture, a few blocks of audio, a few frames.
void liveOneInstance (UnityPluginLibrary& library, int frames)
{
    UnityEffectInstance instance (library, sampleRate, blockSize);
    EditorTexture texture (instance);

    std::vector<float> in ((size_t) (blockSize * 2)), out (in.size());

    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.8f * std::sin (0.05f * (float) i);

    for (int frame = 0; frame < frames; ++frame)
    {
        instance.process (in.data(), out.data(), blockSize, 2);
        texture.renderFrame();
    }
}

bool paintsTheSkin (const juce::Image& picture)
{
    std::set<juce::uint32> colours;

    for (int y = 0; y < picture.getHeight(); y += 7)
        for (int x = 0; x < picture.getWidth(); x += 7)
            colours.insert (picture.getPixelAt (x, y).getARGB());

    return colours.size() > 500 && picture.getPixelAt (550, 315).getAlpha() == 255;
}

struct ChurnCase
{
    const char* label;
    bool besideALiveInstance; // keeps JUCE's GUI runtime and its image cache alive throughout
    int instances;
};

// Test names and failure messages show the case by its label.
void PrintTo (const ChurnCase& c, std::ostream* os) { *os << c.label; }

class InstanceChurn : public ::testing::TestWithParam<ChurnCase>
{
};

TEST_P (InstanceChurn, InstancesWithEditorsComeAndGoWithoutLeaking)
{
    const int instances = GetParam().instances;
    auto& library = sharedPluginLibrary();

    std::unique_ptr<UnityEffectInstance> anchor;
    std::unique_ptr<EditorTexture> anchorTexture;

    if (GetParam().besideALiveInstance)
    {
        anchor = std::make_unique<UnityEffectInstance> (library, sampleRate, blockSize);
        anchorTexture = std::make_unique<EditorTexture> (*anchor);
        anchorTexture->renderFrame();
    }

    // What a first instance allocates once for good (fonts, typefaces, caches) is not
    // a leak of each instance: measure from after a few.
    for (int i = 0; i < 4; ++i)
        liveOneInstance (library, 3);

    const auto before = residentBytes();

    for (int i = 0; i < instances; ++i)
        liveOneInstance (library, 3);

    const auto after = residentBytes();

    if (anchor != nullptr)
    {
        anchorTexture->renderFrame();
        EXPECT_TRUE (paintsTheSkin (anchorTexture->snapshot()));
        anchorTexture.reset();
        anchor.reset();
    }

    EXPECT_EQ (library.liveInstances, 0);

#if ! TESSIVAR_SANITIZED_BUILD
    // One editor holds several megabytes of images; a leak of even a fiftieth of that
    // per instance would add up to more than this over the run.
    const auto growth = after - before;
    RecordProperty ("residentGrowthKiB", (int) (growth / 1024));
    EXPECT_LT (growth, (juce::int64) 16 * 1024 * 1024)
        << "resident memory grew by " << growth / 1024 << " KiB over " << instances << " instances";
#else
    juce::ignoreUnused (before, after);
#endif
}

INSTANTIATE_TEST_SUITE_P (Lifecycle, InstanceChurn,
                          // Alone, each instance also brings JUCE's GUI runtime up and down
                          // and decodes the whole skin again, ten times the cost of one
                          // beside a live instance: fewer of those.
                          ::testing::Values (ChurnCase { "OneAtATime", false, 25 },
                                             ChurnCase { "BesideALiveInstance", true, 200 }),
                          [] (const ::testing::TestParamInfo<ChurnCase>& p) { return std::string (p.param.label); });

TEST (InstanceChurn, TwoLiveInstancesBothRenderTheSameSkin)
{
    auto& library = sharedPluginLibrary();
    UnityEffectInstance first (library, sampleRate, blockSize);
    EditorTexture firstTexture (first);
    UnityEffectInstance second (library, sampleRate, blockSize);
    EditorTexture secondTexture (second);

    for (int frame = 0; frame < 3; ++frame)
    {
        firstTexture.renderFrame();
        secondTexture.renderFrame();
    }

    const auto a = firstTexture.snapshot();
    const auto b = secondTexture.snapshot();
    EXPECT_TRUE (paintsTheSkin (a));
    EXPECT_TRUE (paintsTheSkin (b));

    // The header plate and the knobs panel hold nothing that moves: the same decoded
    // images give the same pixels.
    int differing = 0;

    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 640; ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
}
} // namespace
