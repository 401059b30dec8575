/*
 * Plays scripted mouse actions on a plug-in's editor, optionally with audio running, and saves the
 * final frame as a PNG. The session validates the request before it loads the library, then
 * renders frames and sends mouse events from its own thread, while the feeder's thread pushes
 * audio through the same instance. The editor paints into a pixel buffer held by the texture
 * object, which the snapshot turns into an image. Library, instance, texture and feeder are
 * created in that order and must go in reverse.
 */
#include "EditorSession.h"

#include "AudioFiles.h"
#include "DemoSignal.h"
#include "ParameterValues.h"

#include <chrono>
#include <iostream>

EditorTexture::EditorTexture (UnityEffectInstance& inst) : instance (inst)
{
    id = instance.instanceId();
    const auto size = instance.editorSize();
    w = juce::jmax (1, (int) size[0]);
    h = juce::jmax (1, (int) size[1]);
    // Four bytes a pixel: a 400 by 300 editor takes 480000. Rendering passes only the id, so
    // pixels arrive through the pointer handed over below, and the vector must not be resized
    // afterwards.
    texture.assign ((size_t) w * (size_t) h * 4, 0);

    // As the GUI script does on its first repaint: place the editor, then hand over pixels.
    instance.library.setScreenBounds (id, 0.0f, 0.0f, (float) w, (float) h);
    instance.library.initialiseTexture (id, texture.data(), w, h);
}

void EditorTexture::renderFrame()
{
    instance.library.getRenderCallback() (id);
    instance.library.dispatchPendingMessages();
    runHostMessageLoop();
}

void EditorTexture::mouseDown (float x, float y)
{
    instance.library.mouseDown (id, x, y, (UnityEventModifiers) 0, 0);
}

void EditorTexture::mouseDrag (float x, float y)
{
    instance.library.mouseDrag (id, x, y, (UnityEventModifiers) 0, 0);
}

void EditorTexture::mouseUp (float x, float y)
{
    instance.library.mouseUp (id, x, y, (UnityEventModifiers) 0);
}

juce::Image EditorTexture::snapshot() const
{
    // The client paints upside down (Unity textures start at the bottom row) and swaps
    // red and blue into the texture's R, G, B, A byte order.
    juce::Image image (juce::Image::ARGB, w, h, false);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
    {
        // Picture row 0 comes from the last buffer row: with h = 300, y = 0 reads row 299.
        const auto* row = texture.data() + (size_t) (h - 1 - y) * (size_t) w * 4;

        for (int x = 0; x < w; ++x)
        {
            const auto* p = row + x * 4;
            bitmap.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
        }
    }

    return image;
}

RealtimeAudioFeeder::RealtimeAudioFeeder (UnityEffectInstance& inst, juce::AudioBuffer<float> audio, double rate, int block)
    : instance (inst), material (std::move (audio)), sampleRate (rate), blockSize (block)
{
    // Started in the body, when the members that run() reads are already initialised.
    thread = std::thread ([this] { run(); });
}

RealtimeAudioFeeder::~RealtimeAudioFeeder()
{
    // The thread looks at the flag once a block, so the join can wait about a block's time: 1024
    // frames at 48000 Hz last 21 ms. The instance must still exist until it returns.
    stop = true;
    thread.join();
}

void RealtimeAudioFeeder::run()
{
    const int channels = material.getNumChannels();
    const int frames = material.getNumSamples();

    // Without this, empty material would make the wrap of pos below divide by zero.
    if (channels == 0 || frames == 0)
        return;

    std::vector<float> in ((size_t) blockSize * (size_t) channels), out (in.size());
    const auto blockTime = std::chrono::duration<double> (blockSize / sampleRate);
    auto next = std::chrono::steady_clock::now();
    int pos = 0;

    while (! stop)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            for (int c = 0; c < channels; ++c)
                in[(size_t) (i * channels + c)] = material.getSample (c, pos);

            pos = (pos + 1) % frames; // the material loops
        }

        instance.process (in.data(), out.data(), blockSize, channels);
        ++blocks;
        // Counted from the previous deadline, not from now, so late wake-ups don't add up; after a
        // slow block the sleep returns at once until the feeder has caught up.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
        std::this_thread::sleep_until (next);
    }
}

// Takes "click 10,20" or "drag 10,20:70,20". A failed parse may already have written some of the
// outputs, so they count only when this returns true.
bool parseMouseAction (const juce::String& action, bool& isDrag, juce::Point<float>& from, juce::Point<float>& to)
{
    const auto kind = action.upToFirstOccurrenceOf (" ", false, false);
    const auto args = action.fromFirstOccurrenceOf (" ", false, false).trim();

    const auto parsePoint = [] (const juce::String& text, juce::Point<float>& p)
    {
        const auto parts = juce::StringArray::fromTokens (text, ",", {});

        if (parts.size() != 2)
            return false;

        // Checked before converting, because getFloatValue turns text such as "abc" into 0 instead
        // of failing.
        for (const auto& part : parts)
            if (! isPlainNumber (part.trim()))
                return false;

        p = { parts[0].getFloatValue(), parts[1].getFloatValue() };
        return true;
    };

    if (kind == "click")
    {
        isDrag = false;
        // The comma expression copies the point only after it has parsed, and yields true.
        return parsePoint (args, from) && (to = from, true);
    }

    if (kind == "drag")
    {
        isDrag = true;
        const auto points = juce::StringArray::fromTokens (args, ":", {});
        return points.size() == 2 && parsePoint (points[0], from) && parsePoint (points[1], to);
    }

    return false;
}

namespace
{
using Clock = std::chrono::steady_clock;

// Runs one frame at about 60 frames a second.
void paceFrame (EditorTexture& texture, Clock::time_point& next)
{
    texture.renderFrame();
    // The caller's deadline moves on by a fixed step, so a slow frame is followed by frames with
    // shorter waits or none.
    next += std::chrono::microseconds (16667);
    std::this_thread::sleep_until (next);
}
} // namespace

bool runEditorSession (const RenderRequest& request, juce::String& error)
{
    struct Action
    {
        bool isDrag;
        juce::Point<float> from, to;
    };

    // Every action is parsed before the first one is played, so a typo in the last stops the
    // session before the plug-in loads.
    std::vector<Action> actions;

    for (const auto& text : request.mouseActions)
    {
        Action a {};

        if (! parseMouseAction (text, a.isDrag, a.from, a.to))
        {
            error = "bad mouse action '--" + text + "'; use --click X,Y or --drag X1,Y1:X2,Y2 with plain numbers";
            return false;
        }

        actions.push_back (a);
    }

    if (request.outputFile.isDirectory() || ! request.outputFile.getParentDirectory().isDirectory())
    {
        error = "cannot write picture to " + request.outputFile.getFullPathName();
        return false;
    }

    juce::AudioBuffer<float> audio;
    // Stays in force for the demo signal or no audio; a played file replaces it with its own rate.
    double sampleRate = 48000.0;

    if (request.play)
    {
        if (request.playFile != juce::File())
        {
            juce::String warning;

            if (! readAudioFile (request.playFile, audio, sampleRate, error, warning))
                return false;

            if (warning.isNotEmpty())
                std::cerr << "tessivar-host: warning: " << warning << std::endl;
        }
        else
        {
            audio = makeDemoSignal (sampleRate);
        }
    }

    auto library = UnityPluginLibrary::load (request.pluginPath, error);

    if (library == nullptr)
        return false;

    // Outlives the block below, which destroys the instance while the library it refers to is
    // still loaded.
    juce::Image picture;

    {
        UnityEffectInstance instance (*library, (juce::uint32) std::lround (sampleRate), 1024);

        if (! applyParameterSettings (instance, request.settings, error))
            return false;

        if (! instance.hasEditor())
        {
            error = "the plug-in has no editor";
            return false;
        }

        EditorTexture texture (instance);
        // Declared after the instance, so it is destroyed first and its thread never outlives what
        // it processes with.
        std::unique_ptr<RealtimeAudioFeeder> feeder;

        if (request.play)
            feeder = std::make_unique<RealtimeAudioFeeder> (instance, audio, sampleRate, 1024);

        auto next = Clock::now();

        for (const auto& a : actions)
        {
            // Six frames give the editor about 100 ms before each press.
            for (int i = 0; i < 6; ++i)
                paceFrame (texture, next);

            texture.mouseDown (a.from.x, a.from.y);
            paceFrame (texture, next);

            if (a.isDrag)
            {
                // Starts at 1 because the press was already at the start point. From 10 to 70 the
                // pointer moves 5 a step, and step 12 lands on the target.
                for (int step = 1; step <= 12; ++step)
                {
                    const auto p = a.from + (a.to - a.from) * ((float) step / 12.0f);
                    texture.mouseDrag (p.x, p.y);
                    paceFrame (texture, next);
                }
            }

            texture.mouseUp (a.to.x, a.to.y);
            paceFrame (texture, next);
        }

        // With zero frames the picture shows the last action's release; with no actions either,
        // nothing has been rendered before the snapshot.
        for (int i = 0; i < request.frames; ++i)
            paceFrame (texture, next);

        feeder.reset();
        picture = texture.snapshot();
    }

    juce::TemporaryFile temp (request.outputFile);

    {
        // The enclosing block closes the stream before the file is moved. If writing fails, an
        // existing picture at the target stays as it was.
        auto stream = temp.getFile().createOutputStream();
        juce::PNGImageFormat png;

        if (stream == nullptr || ! png.writeImageToStream (picture, *stream))
        {
            error = "cannot write picture to " + request.outputFile.getFullPathName();
            return false;
        }
    }

    if (! temp.overwriteTargetFileWithTemporary())
    {
        error = "cannot move the picture into place: " + request.outputFile.getFullPathName();
        return false;
    }

    return true;
}
