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

// The editor writes Unity's texture itself, only what changed; JUCE's client paints the
// whole editor and swaps red and blue. The same scripted session plays twice through the
// library's exports, once on JUCE's path (TESSIVAR_TEXTURE_PATH=juce when the textures
// are handed over) and once on the editor's own, and the textures must be the same bytes
// whenever the editor has come to rest. No audio plays: fed the same demo blocks and then
// silence, two fresh instances come to rest on meter readings that differ by a little
// from run to run, on JUCE's path against itself too. The editor tests play the demo and
// compare every frame, with the timer ticks driven by hand.
namespace
{
class ScopedTexturePath
{
public:
    explicit ScopedTexturePath (const char* value) { set (value); }
    ~ScopedTexturePath() { set (nullptr); }

private:
    static void set (const char* value)
    {
       #if JUCE_WINDOWS
        _putenv_s ("TESSIVAR_TEXTURE_PATH", value != nullptr ? value : "");
       #else
        if (value != nullptr)
            setenv ("TESSIVAR_TEXTURE_PATH", value, 1);
        else
            unsetenv ("TESSIVAR_TEXTURE_PATH");
       #endif
    }
};

// One instance's editor as the GUI script shows it: a texture of its own, handed over
// anew (with the screen bounds first) on every resize.
struct ShownEditor
{
    ShownEditor (UnityPluginLibrary& library, const char* texturePath)
        : instance (library, 48000, 1024), id (instance.instanceId()), path (texturePath)
    {
        const auto size = instance.editorSize();
        handOver ((int) size[0], (int) size[1], (int) size[0], (int) size[1]);
    }

    void handOver (int editorWidth, int editorHeight, int textureWidth, int textureHeight)
    {
        const ScopedTexturePath chosen (path);
        w = textureWidth;
        h = textureHeight;
        std::vector<juce::uint8> fresh ((size_t) w * (size_t) h * 4, 0);
        texture.swap (fresh);
        instance.library.setScreenBounds (id, 0.0f, 0.0f, (float) editorWidth, (float) editorHeight);
        instance.library.initialiseTexture (id, texture.data(), w, h);
    }

    UnityEffectInstance instance;
    int id;
    const char* path;
    int w = 0, h = 0;
    std::vector<juce::uint8> texture;
};

// Plays the scripted session on one instance and keeps its texture each time the editor
// has come to rest.
class Session
{
public:
    explicit Session (const char* texturePath) : editor (sharedPluginLibrary(), texturePath) {}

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

TEST (EditorTextureThroughLibrary, ScriptedSessionComesToRestOnTheBytesOfJucesPath)
{
    // One instance at a time, the same session each: first on JUCE's path, then on the
    // editor's own.
    std::vector<Session::Rest> throughJuce, throughEditor;

    {
        Session session ("juce");
        session.play();
        throughJuce = session.rests;
    }

    {
        Session session (nullptr);
        session.play();
        throughEditor = session.rests;

        // The gestures reached the controls.
        EXPECT_NE (session.inputAfterDrag, "0.0");
        EXPECT_EQ (session.ratioAfterClick, "12:1");
        EXPECT_EQ (session.powerAfterClick, "Off");
    }

    ASSERT_EQ (throughJuce.size(), throughEditor.size());

    for (size_t i = 0; i < throughJuce.size(); ++i)
    {
        EXPECT_EQ (throughEditor[i].step, throughJuce[i].step);
        EXPECT_EQ (difference (throughJuce[i], throughEditor[i]), juce::String()) << throughJuce[i].step;
    }
}
} // namespace
