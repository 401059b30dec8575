#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "EditorSession.h"
#include "SharedPluginLibrary.h"
#include "TestWatchdog.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

// The host's audio thread processes blocks through the library while its main thread
// (JUCE's message thread) sets parameters by index, renders editor frames, dispatches
// messages and clicks the editor's controls, as a Unity session does. Under
// ThreadSanitizer a data race between the two stops the program; in every build the
// audio must stay finite and both threads must have done their work.

namespace
{
constexpr int sampleRate = 48000;
constexpr int blockSize = 256;
constexpr int numChannels = 2;

// Loud enough for gain reduction and clipping, so every meter value keeps moving.
std::vector<float> loudSignal (int frames)
{
    std::vector<float> in ((size_t) (frames * numChannels));

    for (int i = 0; i < frames; ++i)
    {
        const float tone = 0.7f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) i / (float) sampleRate);

        for (int c = 0; c < numChannels; ++c)
            in[(size_t) (i * numChannels + c)] = c == 0 ? tone : -tone;
    }

    return in;
}

// Editor coordinates of the controls a user would reach for.
struct Spot
{
    float x, y;
};

const Spot clickSpots[] = {
    { 79.0f, 52.0f },    // power switch
    { 1004.0f, 508.0f }, // Clip
    { 1004.0f, 564.0f }, // Limit
    { 495.0f, 176.0f },  // ratio 2:1
    { 495.0f, 405.0f },  // ratio All Buttons In
    { 739.0f, 420.0f },  // meter mode: input
    { 870.0f, 420.0f },  // meter mode: gain reduction
    { 1001.0f, 420.0f }, // meter mode: output
    { 79.0f, 52.0f },    // power switch again: back on
    { 1053.0f, 54.0f },  // monogram: the About overlay opens
    { 20.0f, 610.0f },   // and closes again
};

// The audio thread: blocks until told to stop.
class AudioThread
{
public:
    explicit AudioThread (UnityEffectInstance& i) : instance (i)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stopAndJoin(); }

    void stopAndJoin()
    {
        stop = true;

        if (thread.joinable())
            thread.join();
    }

    int blocks() const { return processed.load(); }
    bool allFinite() const { return finite.load(); }

private:
    void run()
    {
        const auto in = loudSignal (blockSize * 16);
        std::vector<float> out ((size_t) (blockSize * numChannels));
        int pos = 0;

        while (! stop.load())
        {
            instance.process (in.data() + (size_t) (pos * blockSize * numChannels), out.data(), blockSize, numChannels);
            pos = (pos + 1) % 16;

            for (auto s : out)
                if (! std::isfinite (s))
                    finite = false;

            ++processed;

            // About four times a sound card's pace: the blocks keep coming, and the
            // main thread keeps its core.
            std::this_thread::sleep_for (std::chrono::microseconds (1300));
        }
    }

    UnityEffectInstance& instance;
    std::atomic<bool> stop { false };
    std::atomic<int> processed { 0 };
    std::atomic<bool> finite { true };
    std::thread thread;
};

TEST (HostThreads, AudioThreadProcessesWhileTheMainThreadDrivesTheEditor)
{
    // Each control twice; the race detector needs each access pair to happen once
    // while both threads run, not many repetitions.
    constexpr int iterations = 2 * (int) std::size (clickSpots);
    const TestWatchdog watchdog (std::chrono::seconds (900), "the audio thread against the editor");

    UnityEffectInstance instance (sharedPluginLibrary(), sampleRate, blockSize);
    EditorTexture texture (instance);
    texture.renderFrame();

    AudioThread audio (instance);

    // Let the audio thread get going before the main thread starts on the editor.
    for (int wait = 0; wait < 2000 && audio.blocks() < 4; ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    for (int i = 0; i < iterations; ++i)
    {
        // Parameters by index, as a host script or automation sets them; never Power off.
        const int index = i % instance.numParameters();

        if (index != 6)
            instance.setParameter (index, (float) ((i * 37) % 101) / 100.0f);

        [[maybe_unused]] const auto text = instance.getParameterText ((i * 5) % instance.numParameters());
        [[maybe_unused]] const auto value = instance.getParameter ((i * 3) % instance.numParameters());

        const auto& spot = clickSpots[(size_t) i % std::size (clickSpots)];
        texture.mouseDown (spot.x, spot.y);
        texture.renderFrame();
        texture.mouseUp (spot.x, spot.y);
        texture.renderFrame();

        if (i % 8 == 4)
        {
            // A drag on the Input knob while its parameter is being set by index as well.
            texture.mouseDown (106.0f, 288.0f);

            for (int step = 1; step <= 2; ++step)
            {
                texture.mouseDrag (106.0f, 288.0f - 12.0f * (float) step);
                instance.setParameter (0, 0.1f * (float) step);
                texture.renderFrame();
            }

            texture.mouseUp (106.0f, 264.0f);
        }
    }

    const int blocksWhileDriving = audio.blocks();
    audio.stopAndJoin();

    EXPECT_TRUE (audio.allFinite());
    EXPECT_GT (blocksWhileDriving, iterations);

    // The editor kept painting the skin all along.
    const auto picture = texture.snapshot();
    EXPECT_EQ (picture.getPixelAt (550, 315).getAlpha(), 255);
}

// Unity issues the render event on its render thread, once for each frame the main thread
// queues it (GL.IssuePluginEvent). The library only posts the frame from there; the editor
// paints on the main thread, in the message pump. Events keep coming for an instance
// while it goes, and after.
TEST (HostThreads, RenderEventsFromAnotherThreadArePaintedByTheMessagePump)
{
    const TestWatchdog watchdog (std::chrono::seconds (900), "render events from another thread");
    UnityEffectInstance instance (sharedPluginLibrary(), sampleRate, blockSize);
    EditorTexture texture (instance);
    AudioThread audio (instance);

    auto going = std::make_unique<UnityEffectInstance> (sharedPluginLibrary(), sampleRate, blockSize);
    auto goingTexture = std::make_unique<EditorTexture> (*going);

    const auto render = instance.library.getRenderCallback();
    const int ids[] { instance.instanceId(), going->instanceId() };
    std::atomic<bool> stop { false };
    std::atomic<int> queued { 0 }, issued { 0 };

    std::thread renderThread ([&]
                              {
                                  while (! stop.load())
                                  {
                                      if (issued.load() < queued.load())
                                      {
                                          for (auto id : ids)
                                              render (id);

                                          ++issued;
                                      }
                                      else
                                      {
                                          std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                      }
                                  }
                              });

    const auto frame = [&]
    {
        ++queued;
        instance.library.dispatchPendingMessages();
        runHostMessageLoop();
        std::this_thread::sleep_for (std::chrono::milliseconds (4));
    };

    for (int i = 0; i < 2 * (int) std::size (clickSpots); ++i)
    {
        const auto& spot = clickSpots[(size_t) i % std::size (clickSpots)];
        texture.mouseDown (spot.x, spot.y);
        frame();
        texture.mouseUp (spot.x, spot.y);
        frame();

        if (i == (int) std::size (clickSpots))
        {
            goingTexture.reset();
            going.reset();
        }
    }

    // The last frames the other thread was asked for, painted.
    for (int wait = 0; wait < 5000 && issued.load() < queued.load(); ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    stop = true;
    renderThread.join();
    audio.stopAndJoin();
    instance.library.dispatchPendingMessages();
    runHostMessageLoop();

    EXPECT_EQ (issued.load(), queued.load());
    EXPECT_TRUE (audio.allFinite());

    // The frames the other thread asked for were painted: the skin, opaque.
    const auto picture = texture.snapshot();
    EXPECT_EQ (picture.getPixelAt (550, 315).getAlpha(), 255);
    EXPECT_EQ (picture.getPixelAt (5, 5).getAlpha(), 255);
}

TEST (HostThreads, InstancesComeAndGoWhileAnotherOneProcesses)
{
    const TestWatchdog watchdog (std::chrono::seconds (900), "instances coming and going beside a playing one");
    UnityEffectInstance playing (sharedPluginLibrary(), sampleRate, blockSize);
    EditorTexture playingTexture (playing);
    playingTexture.renderFrame();

    AudioThread audio (playing);

    for (int n = 0; n < 3; ++n)
    {
        UnityEffectInstance other (sharedPluginLibrary(), sampleRate, blockSize);
        EditorTexture otherTexture (other);

        for (int frame = 0; frame < 2; ++frame)
        {
            other.setParameter (n % other.numParameters(), 0.3f);
            otherTexture.renderFrame();
            playingTexture.renderFrame();
        }
    }

    audio.stopAndJoin();
    EXPECT_TRUE (audio.allFinite());
    EXPECT_GT (audio.blocks(), 0);
}
} // namespace
