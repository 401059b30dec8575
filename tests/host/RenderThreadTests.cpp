#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "EditorSession.h"
#include "SharedPluginLibrary.h"
#include "TestWatchdog.h"

#include <atomic>
#include <thread>

// Unity issues the editor's render event (GL.IssuePluginEvent) on its render thread,
// while the main thread creates and releases instances. The render thread may still
// send the ID of an instance that has just gone. Under ThreadSanitizer a race between
// the two stops the program; in every build nothing may crash and the live editors must
// keep painting.

namespace
{
TEST (HostThreads, RenderEventsFromTheRenderThreadWhileInstancesComeAndGo)
{
    const TestWatchdog watchdog (std::chrono::seconds (900), "render events against instances coming and going");
    auto& library = sharedPluginLibrary();

    UnityEffectInstance anchor (library, 48000, 512);
    EditorTexture anchorTexture (anchor);
    anchorTexture.renderFrame();

    std::atomic<int> newestId { anchor.instanceId() };
    std::atomic<int> frames { 0 };
    std::atomic<bool> stop { false };
    std::atomic<int> events { 0 };

    // As Unity does, one round of events per frame of the main thread (each event
    // repaints a whole editor), sent while the main thread goes on.
    std::thread renderThread ([&]
                              {
                                  const auto render = library.getRenderCallback();
                                  int framesSeen = 0;

                                  while (! stop.load())
                                  {
                                      if (frames.load() == framesSeen)
                                      {
                                          std::this_thread::sleep_for (std::chrono::microseconds (300));
                                          continue;
                                      }

                                      framesSeen = frames.load();
                                      const int id = newestId.load();

                                      // The newest ID, the one before it (often gone) and one never given.
                                      for (const int target : { id, id - 1, id + 1000 })
                                          render (target);

                                      ++events;
                                  }
                              });

    for (int n = 0; n < 4; ++n)
    {
        // The newest ID goes to the render thread while its instance is still being made.
        UnityEffectInstance passing (library, 48000, 512);
        newestId = passing.instanceId();
        ++frames;
        EditorTexture texture (passing);

        for (int frame = 0; frame < 3; ++frame)
        {
            texture.renderFrame();
            anchorTexture.renderFrame();
            ++frames;
        }

        newestId = passing.instanceId() + 1; // released next, while events for it may still come
        ++frames;
    }

    stop = true;
    renderThread.join();

    EXPECT_GT (events.load(), 0);
    anchorTexture.renderFrame();
    EXPECT_EQ (anchorTexture.snapshot().getPixelAt (550, 315).getAlpha(), 255);
}
} // namespace
