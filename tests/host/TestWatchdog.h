#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Stops the test program when a test does not finish in time. A test that finds a hang
// would otherwise hold the whole run until the runner's own limit; this names it and
// fails at once.
class TestWatchdog
{
public:
    TestWatchdog (std::chrono::seconds limit, std::string what)
        : thread ([this, limit, what = std::move (what)]
                  {
                      std::unique_lock<std::mutex> lock (mutex);

                      if (! finished.wait_for (lock, limit, [this] { return done; }))
                      {
                          std::fprintf (stderr, "\n%s did not finish within %d s: it hangs\n", what.c_str(),
                                        (int) limit.count());
                          std::fflush (stderr);
                          std::abort();
                      }
                  })
    {
    }

    ~TestWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }

        finished.notify_all();
        thread.join();
    }

    TestWatchdog (const TestWatchdog&) = delete;
    TestWatchdog& operator= (const TestWatchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;
};
