/*
 * Drives the plug-in's editor through the shared library and checks what comes back, either as
 * pixels of a snapshot or as parameter values read from the instance. Mouse events and frames go
 * in through the texture, parameter reads go through the instance, so a passing click or drag test
 * covers the path from editor to host. The fixture gives every test a new instance whose editor
 * has already rendered three frames.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "EditorSession.h"
#include "SharedPluginLibrary.h"

namespace
{
// Samples every second pixel both ways. The divisor equals the number of samples only for even
// sizes: 1100 x 630 gives 550 x 315.
float meanBrightness (const juce::Image& image)
{
    double sum = 0.0;

    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();

    return (float) (sum / ((image.getHeight() / 2) * (image.getWidth() / 2)));
}

int distinctColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;

    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());

    return (int) colours.size();
}

// One instance with its editor texture, driven as Unity's GUI script drives it.
class EditorThroughLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instance = std::make_unique<UnityEffectInstance> (sharedPluginLibrary(), 48000, 1024);
        texture = std::make_unique<EditorTexture> (*instance);
        frames (3);
    }

    void TearDown() override
    {
        // The texture was built on a reference to the instance, so it has to go first.
        texture.reset();
        instance.reset();
    }

    void frames (int n)
    {
        for (int i = 0; i < n; ++i)
            texture->renderFrame();
    }

    // A frame runs while the button is down and two more after the release, before the caller
    // looks at the result.
    void click (float x, float y)
    {
        texture->mouseDown (x, y);
        frames (1);
        texture->mouseUp (x, y);
        frames (2);
    }

    std::unique_ptr<UnityEffectInstance> instance;
    std::unique_ptr<EditorTexture> texture;
};

TEST_F (EditorThroughLibrary, TextureHasTheEditorSizeAndTheFirstFramesPaintTheSkin)
{
    EXPECT_EQ (texture->width(), 1100);
    EXPECT_EQ (texture->height(), 630);

    const auto picture = texture->snapshot();
    EXPECT_GT (meanBrightness (picture), 0.05f);
    // A skin, not a flat fill: plates, knobs, lettering and meters give many colours.
    EXPECT_GT (distinctColours (picture), 1000);
    EXPECT_EQ (picture.getPixelAt (550, 315).getAlpha(), 255);
}

TEST_F (EditorThroughLibrary, MonogramOpensTheAboutOverlayAndAClickOutsideTheLinkClosesIt)
{
    const auto before = meanBrightness (texture->snapshot());

    click (1053.0f, 54.0f); // the monogram, 1028, 29, 50 x 50
    const auto open = meanBrightness (texture->snapshot());
    // The overlay has to darken the whole picture by more than 15 %; closing it must bring the
    // mean back within 2 %.
    EXPECT_LT (open, before * 0.85f);

    click (20.0f, 610.0f);
    const auto closed = meanBrightness (texture->snapshot());
    EXPECT_NEAR (closed, before, before * 0.02f);
}

TEST_F (EditorThroughLibrary, PowerSwitchClickTurnsPowerOffThroughTheParameterInterface)
{
    ASSERT_EQ (instance->getParameter (6), 1.0f);
    click (79.0f, 52.0f); // the power switch, 50, 23, 58 x 58
    EXPECT_EQ (instance->getParameter (6), 0.0f);
    EXPECT_EQ (instance->getParameterText (6), "Off");
}

TEST_F (EditorThroughLibrary, DragOnTheInputKnobChangesParameterZero)
{
    const auto before = instance->getParameter (0);
    texture->mouseDown (106.0f, 288.0f); // the Input knob, 35, 217, 142 x 142
    frames (1);

    for (int step = 1; step <= 10; ++step)
    {
        // Moves up 6 pixels a step, so step 10 ends at y = 228, where the button is released.
        texture->mouseDrag (106.0f, 288.0f - 6.0f * (float) step);
        frames (1);
    }

    texture->mouseUp (106.0f, 228.0f);
    frames (1);
    EXPECT_GT (instance->getParameter (0), before);
}
} // namespace
