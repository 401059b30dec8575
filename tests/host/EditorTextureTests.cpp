#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "SharedPluginLibrary.h"
#include "UnityEffectInstance.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The editor writes Unity's texture itself, only what changed since its last write. The
// same scripted session plays twice through the library's exports: once with the texture
// handed over anew before every frame, so that each frame is a whole one, and once with
// one texture per size, so that frames write only what changed; the textures must be the
// same bytes whenever the editor has come to rest. That a whole frame is the bytes of
// JUCE's own paint, every frame of the demo, the editor tests show. No audio plays: fed
// the same demo blocks and then silence, two fresh instances come to rest on meter
// readings that differ by a little from run to run.
namespace
{
// One instance's editor as the GUI script shows it: a texture of its own, handed over
// anew (with the screen bounds first) on every resize.
struct ShownEditor
{
    ShownEditor (UnityPluginLibrary& library, bool wholeFramesOnly)
        : instance (library, 48000, 1024), id (instance.instanceId()), wholeFrames (wholeFramesOnly)
    {
        const auto size = instance.editorSize();
        handOver ((int) size[0], (int) size[1], (int) size[0], (int) size[1]);
    }

    void handOver (int editorWidth, int editorHeight, int textureWidth, int textureHeight)
    {
        w = textureWidth;
        h = textureHeight;
        std::vector<juce::uint8> fresh ((size_t) w * (size_t) h * 4, 0);
        texture.swap (fresh);
        instance.library.setScreenBounds (id, 0.0f, 0.0f, (float) editorWidth, (float) editorHeight);
        instance.library.initialiseTexture (id, texture.data(), w, h);
    }

    // A texture of the same size at another address, handed over as the GUI script would
    // after a move: the editor's next frame into it is a whole one. It starts with the
    // bytes of the last, as JUCE's paint would find them: the editor's last column is
    // blended over what the texture held (JUCE's flipped clip covers it only in part).
    void handOverAnew()
    {
        std::vector<juce::uint8> fresh (texture);
        texture.swap (fresh);
        instance.library.initialiseTexture (id, texture.data(), w, h);
    }

    UnityEffectInstance instance;
    int id;
    bool wholeFrames;
    int w = 0, h = 0;
    std::vector<juce::uint8> texture;
};

// Plays the scripted session on one instance and keeps its texture each time the editor
// has come to rest.
class Session
{
public:
    explicit Session (bool wholeFramesOnly) : editor (sharedPluginLibrary(), wholeFramesOnly) {}

    struct Rest
    {
        std::string step;
        int w, h;
        std::vector<juce::uint8> texture;
    };

    std::vector<Rest> rests;
    ShownEditor editor;

    void frame()
    {
        if (editor.wholeFrames)
            editor.handOverAnew();

        editor.instance.library.getRenderCallback() (editor.id);
        editor.instance.library.dispatchPendingMessages();
        runHostMessageLoop();
        std::this_thread::sleep_for (std::chrono::milliseconds (17));
    }

    void click (float x, float y)
    {
        editor.instance.library.mouseDown (editor.id, x, y, (UnityEventModifiers) 0, 0);
        frame();
        editor.instance.library.mouseUp (editor.id, x, y, (UnityEventModifiers) 0);
        frame();
    }

    void drag (float x, float y, float dy)
    {
        editor.instance.library.mouseDown (editor.id, x, y, (UnityEventModifiers) 0, 0);
        frame();

        for (int step = 1; step <= 8; ++step)
        {
            editor.instance.library.mouseDrag (editor.id, x, y + dy * (float) step / 8.0f, (UnityEventModifiers) 0, 0);
            frame();
        }

        editor.instance.library.mouseUp (editor.id, x, y + dy, (UnityEventModifiers) 0);
        frame();
    }

    void setParameter (const char* name, float normalised)
    {
        editor.instance.setParameter (editor.instance.findParameter (name), normalised);
    }

    juce::String parameterText (const char* name) { return editor.instance.getParameterText (editor.instance.findParameter (name)); }

    // Plays the step, then frames until the texture has not changed for a while, and
    // keeps it.
    void step (const std::string& what, const std::function<void()>& action)
    {
        if (action)
            action();

        auto last = editor.texture;
        bool rested = false;

        for (int n = 0, still = 0; n < 600 && ! rested; ++n)
        {
            frame();
            still = editor.texture == last ? still + 1 : 0;
            rested = still >= 12;
            last = editor.texture;
        }

        rests.push_back ({ rested ? what : what + " (never came to rest)", editor.w, editor.h, editor.texture });
    }

    // The session the editor tests play frame by frame, through the library's exports.
    void play()
    {
        step ("shown", {});
        step ("Input knob dragged up", [&] { drag (106.0f, 288.0f, -60.0f); });
        inputAfterDrag = parameterText ("Input");
        step ("Release knob dragged down", [&] { drag (262.0f, 370.0f, 40.0f); });
        step ("ratio 12:1 clicked", [&] { click (495.0f, 314.0f); });
        ratioAfterClick = parameterText ("Ratio");
        step ("ratio set by the host", [&] { setParameter ("Ratio", 1.0f); });
        step ("meter mode IN", [&] { click (740.0f, 420.0f); });
        step ("meter mode OUT", [&] { click (1002.0f, 420.0f); });
        step ("Power off", [&] { click (79.0f, 52.0f); });
        powerAfterClick = parameterText ("Power");
        step ("Power on by the host", [&] { setParameter ("Power", 1.0f); });
        step ("About opened", [&] { click (1053.0f, 54.0f); });
        step ("About closed", [&] { click (20.0f, 610.0f); });
        step ("resized larger, a new texture", [&] { editor.handOver (1320, 756, 1320, 756); });
        step ("Output knob dragged at the new size", [&] { drag (457.0f, 344.0f, -30.0f); });
        step ("resized back, a new texture", [&] { editor.handOver (1100, 630, 1100, 630); });
        step ("a texture smaller than the editor (JUCE's path)", [&] { editor.handOver (1100, 630, 1000, 600); });
        step ("the editor's size again", [&] { editor.handOver (1100, 630, 1100, 630); });
    }

    juce::String inputAfterDrag, ratioAfterClick, powerAfterClick;

};

// Where two textures of the same size differ, in editor coordinates (rows run bottom-up).
juce::String difference (const Session::Rest& a, const Session::Rest& b)
{
    if (a.w != b.w || a.h != b.h)
        return "sizes differ";

    juce::Rectangle<int> area;
    int pixels = 0;

    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
        {
            const auto offset = ((size_t) y * (size_t) a.w + (size_t) x) * 4;

            if (std::memcmp (&a.texture[offset], &b.texture[offset], 4) != 0)
            {
                const juce::Rectangle<int> p (x, a.h - 1 - y, 1, 1);
                area = pixels++ == 0 ? p : area.getUnion (p);
            }
        }

    return pixels == 0 ? juce::String() : juce::String (pixels) + " pixels differ, within " + area.toString();
}

TEST (EditorTextureThroughLibrary, ScriptedSessionComesToRestOnTheBytesOfWholeFrames)
{
    // One instance at a time, the same session each: first in whole frames, then in
    // frames that write only what changed.
    std::vector<Session::Rest> wholeFrames, changedOnly;

    {
        Session session (true);
        session.play();
        wholeFrames = session.rests;
    }

    {
        Session session (false);
        session.play();
        changedOnly = session.rests;

        // The gestures reached the controls.
        EXPECT_NE (session.inputAfterDrag, "0.0");
        EXPECT_EQ (session.ratioAfterClick, "12:1");
        EXPECT_EQ (session.powerAfterClick, "Off");
    }

    ASSERT_EQ (wholeFrames.size(), changedOnly.size());

    for (size_t i = 0; i < wholeFrames.size(); ++i)
    {
        EXPECT_EQ (changedOnly[i].step, wholeFrames[i].step);
        EXPECT_EQ (difference (wholeFrames[i], changedOnly[i]), juce::String()) << wholeFrames[i].step;
    }
}
} // namespace
