#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "EditorSession.h"
#include "SharedPluginLibrary.h"

#include <cmath>
#include <memory>
#include <set>
#include <vector>

// Instances as a Unity session has them: many mixers' effects alive at once, others
// coming and going beside them, and mixers loaded after every earlier one is gone, with
// the definitions asked for once per load. The GUI script reaches an instance only
// through the ID the instance reports.

namespace
{
constexpr int sampleRate = 48000;
constexpr int blockSize = 512;
constexpr int powerIndex = 6;

// The "Size" answer of the instance behind an ID, after setting its screen bounds
// through that ID: each instance gets a width of its own, so a wrong route shows.
float widthAfterPlacing (UnityEffectInstance& instance, int id, float width)
{
    instance.library.setScreenBounds (id, 0.0f, 0.0f, width, 630.0f);
    return instance.editorSize()[0];
}

TEST (InstanceIdentity, ThreeHundredLiveInstancesAndOthersComingAndGoingKeepDistinctIdsThatReachThem)
{
    auto& library = sharedPluginLibrary();
    std::vector<std::unique_ptr<UnityEffectInstance>> live;
    std::set<int> ids;

    const auto idIsNew = [&ids] (int id) { return id > 0 && ids.insert (id).second; };

    for (int i = 0; i < 300; ++i)
    {
        live.push_back (std::make_unique<UnityEffectInstance> (library, sampleRate, blockSize));
        ASSERT_TRUE (idIsNew (live.back()->instanceId())) << "instance " << i << " reports " << live.back()->instanceId();
    }

    // Each newcomer could draw the key of any of the 300 (JUCE's own keys come from
    // 65,536 random values); a clash would leave one of the two unreachable.
    for (int i = 0; i < 300; ++i)
    {
        UnityEffectInstance passing (library, sampleRate, blockSize);
        const int id = passing.instanceId();
        EXPECT_EQ (ids.count (id), 0u) << "a passing instance reports the ID of a live one: " << id;
        EXPECT_EQ (widthAfterPlacing (passing, id, 900.0f), 900.0f);
    }

    for (size_t i = 0; i < live.size(); ++i)
    {
        const float width = 1000.0f + (float) (i % 100);
        ASSERT_EQ (widthAfterPlacing (*live[i], live[i]->instanceId(), width), width) << "instance " << i;
    }

    // An ID that no live instance holds reaches nothing, and nothing breaks.
    library.setScreenBounds (0, 0.0f, 0.0f, 10.0f, 10.0f);
    library.mouseDown (-5, 1.0f, 1.0f, (UnityEventModifiers) 0, 0);
    library.getRenderCallback() (1 << 30);
    EXPECT_EQ (live.front()->editorSize()[0], 1000.0f);
}

// How many pixels of the area differ between two pictures.
int changedPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int changed = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            changed += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return changed;
}

TEST (InstanceIdentity, InstanceCreatedAfterAllOthersWereReleasedHasALiveEditor)
{
    auto& library = sharedPluginLibrary();

    // An instance comes and goes: the last release leaves no instance, and no
    // definitions request follows before the next create.
    {
        UnityEffectInstance earlier (library, sampleRate, blockSize);
        EditorTexture texture (earlier);
        texture.renderFrame();
    }

    ASSERT_EQ (library.liveInstances, 0);

    UnityEffectInstance later (library, sampleRate, blockSize);
    EditorTexture texture (later);

    for (int i = 0; i < 3; ++i)
        texture.renderFrame();

    const auto quiet = texture.snapshot();

    // Loud audio for about half a second of frames: the meters move.
    std::vector<float> in ((size_t) (blockSize * 2)), out (in.size());

    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.9f * std::sin (0.07f * (float) (i / 2));

    for (int frame = 0; frame < 30; ++frame)
    {
        later.process (in.data(), out.data(), blockSize, 2);
        juce::Thread::sleep (16);
        texture.renderFrame();
    }

    const auto loud = texture.snapshot();
    EXPECT_GT (changedPixels (quiet, loud, loud.getBounds()), 500);

    // And a click reaches its control.
    ASSERT_EQ (later.getParameter (powerIndex), 1.0f);
    texture.mouseDown (79.0f, 52.0f);
    texture.renderFrame();
    texture.mouseUp (79.0f, 52.0f);
    texture.renderFrame();
    EXPECT_EQ (later.getParameter (powerIndex), 0.0f);
}
} // namespace
