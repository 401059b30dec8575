#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "EditorSession.h"
#include "SharedPluginLibrary.h"

#include <algorithm>

// Unity builds the editor inside create and applies every saved value with
// setFloatParameter afterwards (project reload, snapshot change, a script): what the
// texture shows must follow those values, read from its pixels.
namespace
{
enum Index
{
    inputIndex = 0,
    releaseIndex = 3,
    ratioIndex = 4,
    powerIndex = 6,
    clipOnIndex = 8,
    limitIndex = 9,
};

// Where the controls sit in the 1100 x 630 editor, a little inside their bounds.
const juce::Rectangle<int> ratioArea { 472, 156, 46, 268 };
const juce::Rectangle<int> inputKnobArea { 45, 227, 122, 122 };
const juce::Rectangle<int> releaseKnobArea { 230, 340, 62, 62 };
const juce::Rectangle<int> powerArea { 52, 25, 54, 64 }; // the switch and its LED
const juce::Rectangle<int> clipArea { 975, 492, 58, 34 };
const juce::Rectangle<int> limitArea { 975, 547, 58, 34 };

// The ratio selector's segments along its height (fractions), as the editor sets them.
const float ratioSegmentCentres[] { 0.0642f, 0.2388f, 0.4121f, 0.5867f, 0.7625f, 0.9358f };

// Copied pixel by pixel: JUCE's own image copy draws through a graphics context, whose
// font cache this program (which never shuts JUCE down) would then leave behind.
juce::Image regionOf (const juce::Image& picture, juce::Rectangle<int> area)
{
    juce::Image region (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            region.setPixelAt (x, y, picture.getPixelAt (area.getX() + x, area.getY() + y));

    return region;
}

bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// Near enough to the same picture: at most a few pixels off by one in a byte. After
// Power goes off and on again while the editor is shown, the switch's film-strip frame,
// redrawn on its own, comes back with 19 pixels one step off the fully painted frame;
// everything else returns byte for byte.
bool sameToWithinOne (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    int offByOne = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto worst = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                           std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));

            if (worst > 1)
                return false;

            offByOne += worst;
        }
    }

    return offByOne <= 32;
}

// The lit segment is pressed in and warmed with amber: by far the brightest of the six.
int litRatioSegment (const juce::Image& picture)
{
    const auto top = 153.0f, height = 275.0f;
    float brightness[6] {};

    for (int i = 0; i < 6; ++i)
    {
        const auto cy = juce::roundToInt (top + height * ratioSegmentCentres[i]);

        for (int y = cy - 8; y <= cy + 8; ++y)
            for (int x = 478; x < 512; ++x)
                brightness[i] += picture.getPixelAt (x, y).getPerceivedBrightness();
    }

    const auto brightest = (int) (std::max_element (std::begin (brightness), std::end (brightness)) - std::begin (brightness));

    for (int i = 0; i < 6; ++i)
        if (i != brightest && brightness[i] > brightness[brightest] * 0.8f)
            return -1; // no clear winner

    return brightest;
}

juce::Point<float> ratioSegmentCentre (int i) { return { 495.0f, 153.0f + 275.0f * ratioSegmentCentres[i] }; }

// When in an instance's life the host applies its value.
enum class When
{
    rightAfterCreate,  // a project reload: before the first frame
    whileShown,        // a snapshot change or a script, frames after the editor appeared
    withEveryValue,    // a reload that applies all eleven saved values, this one among them
};

struct FollowRow
{
    const char* what;
    int index;
    float value;
    juce::Rectangle<int> area;
    int litSegment; // for the ratio rows: the segment that must be lit
};

const FollowRow followRows[] {
    { "ratio 2:1", ratioIndex, 0.0f, ratioArea, 0 },
    { "ratio 12:1", ratioIndex, 0.6f, ratioArea, 3 },
    { "ratio 20:1", ratioIndex, 0.8f, ratioArea, 4 },
    { "ratio All Buttons In", ratioIndex, 1.0f, ratioArea, 5 },
    { "Input knob", inputIndex, 0.9f, inputKnobArea, -1 },
    { "Release knob", releaseIndex, 1.0f, releaseKnobArea, -1 },
    { "Power switch and LED", powerIndex, 0.0f, powerArea, -1 },
    { "Clip key", clipOnIndex, 0.0f, clipArea, -1 },
    { "Limit key", limitIndex, 0.0f, limitArea, -1 },
};

struct Instance
{
    Instance() : instance (sharedPluginLibrary(), 48000, 1024), texture (std::make_unique<EditorTexture> (instance)) {}

    void frames (int n)
    {
        for (int i = 0; i < n; ++i)
            texture->renderFrame();
    }

    // Every saved value in index order, as a reload applies them: the defaults, but one.
    void applyAll (int index, float value)
    {
        for (int i = 0; i < instance.numParameters(); ++i)
            instance.setParameter (i, i == index ? value : instance.parameter (i).defaultVal);
    }

    UnityEffectInstance instance;
    std::unique_ptr<EditorTexture> texture;
};

class EditorFollowsHost : public ::testing::TestWithParam<std::tuple<FollowRow, When>> {};
} // namespace

TEST_P (EditorFollowsHost, TheTextureShowsWhatTheHostSetAndNothingIsWrittenBack)
{
    const auto& [row, when] = GetParam();

    // Both built first: the editor exists from create on, as under Unity.
    Instance untouched, inst;
    untouched.frames (3);
    const auto defaultPicture = regionOf (untouched.texture->snapshot(), row.area);

    if (when == When::whileShown)
        inst.frames (3);

    if (when == When::withEveryValue)
        inst.applyAll (row.index, row.value);
    else
        inst.instance.setParameter (row.index, row.value);

    inst.frames (3);
    const auto picture = inst.texture->snapshot();

    // Following the host never writes a different value back.
    EXPECT_FLOAT_EQ (inst.instance.getParameter (row.index), row.value);
    EXPECT_FALSE (sameBytes (regionOf (picture, row.area), defaultPicture)) << row.what << " did not change";

    if (row.litSegment >= 0)
        EXPECT_EQ (litRatioSegment (picture), row.litSegment);

    // And back to the default: exactly the untouched picture again.
    inst.instance.setParameter (row.index, inst.instance.parameter (row.index).defaultVal);
    // Under wine on a loaded machine, a frame's paint can land a frame or two late; the
    // picture must come back exactly all the same.
    inst.frames (12);
    const auto back = inst.texture->snapshot();
    EXPECT_TRUE (row.index == powerIndex ? sameToWithinOne (regionOf (back, row.area), defaultPicture)
                                         : sameBytes (regionOf (back, row.area), defaultPicture))
        << row.what << " did not return";

    if (row.index == ratioIndex)
        EXPECT_EQ (litRatioSegment (back), 1); // 4:1
}

namespace
{
std::string followCaseName (const ::testing::TestParamInfo<std::tuple<FollowRow, When>>& info)
{
    const char* whenNames[] { "AfterCreate", "WhileShown", "WithEveryValue" };
    return juce::String (std::get<0> (info.param).what).removeCharacters (" :").toStdString() + "_"
         + whenNames[(int) std::get<1> (info.param)];
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Library, EditorFollowsHost,
                          ::testing::Combine (::testing::ValuesIn (followRows),
                                              ::testing::Values (When::rightAfterCreate, When::whileShown,
                                                                 When::withEveryValue)),
                          followCaseName);

// A click on a segment still sets the parameter through the library, and the picture
// follows; the default picture is the 4:1 segment lit.
TEST (EditorFollowsHostClick, ARatioClickSetsTheParameterAndLightsTheSegment)
{
    Instance inst;
    inst.frames (3);
    EXPECT_EQ (litRatioSegment (inst.texture->snapshot()), 1);

    for (const int segment : { 3, 0, 5 })
    {
        SCOPED_TRACE (segment);
        const auto p = ratioSegmentCentre (segment);
        inst.texture->mouseDown (p.x, p.y);
        inst.frames (1);
        inst.texture->mouseUp (p.x, p.y);
        inst.frames (2);

        EXPECT_FLOAT_EQ (inst.instance.getParameter (ratioIndex), (float) segment / 5.0f);
        EXPECT_EQ (litRatioSegment (inst.texture->snapshot()), segment);
    }
}
