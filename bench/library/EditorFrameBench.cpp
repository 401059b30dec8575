#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include "DemoSignal.h"
#include "EditorSession.h"
#include "SharedPluginLibrary.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int textureWidth = 1100, textureHeight = 630;

// The floor any frame pays: one plain copy of the texture's bytes.
struct TextureCopy
{
    std::vector<juce::uint8> from = std::vector<juce::uint8> ((size_t) textureWidth * textureHeight * 4, 7);
    std::vector<juce::uint8> to = std::vector<juce::uint8> (from.size());

    void run()
    {
        std::memcpy (to.data(), from.data(), from.size());
        benchmark::DoNotOptimize (to.data());
        benchmark::ClobberMemory();
    }
};

// CPU time of the calling thread, in milliseconds: what a frame takes from Unity's main
// thread, whatever else the machine is doing meanwhile.
double threadCpuMs()
{
   #if defined(CLOCK_THREAD_CPUTIME_ID) && ! JUCE_WINDOWS
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e3 + (double) t.tv_nsec * 1.0e-6;
   #else
    return juce::Time::getMillisecondCounterHiRes(); // no per-thread clock: wall time
   #endif
}

double percentile (std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;

    std::sort (v.begin(), v.end());
    return v[(size_t) std::min ((double) v.size() - 1.0, p * (double) (v.size() - 1) + 0.5)];
}

int changedRows (const std::vector<juce::uint8>& before, const std::vector<juce::uint8>& after, int width)
{
    const auto rowBytes = (size_t) width * 4;
    int rows = 0;

    for (size_t offset = 0; offset + rowBytes <= after.size(); offset += rowBytes)
        rows += std::memcmp (before.data() + offset, after.data() + offset, rowBytes) != 0 ? 1 : 0;

    return rows;
}

// Frames as Unity's GUI script asks for them while the inspector shows the editor: 60 a
// second, each the render callback and then the message pump, with audio moving the
// meters. Every frame is timed on the calling thread's CPU clock, and so is a plain copy
// of the texture right after it, in the same run. Reported in ms, with the ratios.
void editorFramePaced (benchmark::State& state)
{
    UnityEffectInstance instance (sharedPluginLibrary(), 48000, 1024);
    EditorTexture texture (instance);
    RealtimeAudioFeeder feeder (instance, makeDemoSignal (48000.0), 48000.0, 1024);
    TextureCopy copy;

    for (int i = 0; i < 10; ++i)
        texture.renderFrame();

    std::vector<double> frames, copies, rows;
    auto last = texture.pixels();
    auto next = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        next += std::chrono::microseconds (16667);
        std::this_thread::sleep_until (next);

        const auto t0 = threadCpuMs();
        texture.renderFrame();
        const auto t1 = threadCpuMs();
        copy.run();
        const auto t2 = threadCpuMs();

        frames.push_back (t1 - t0);
        copies.push_back (t2 - t1);

        state.PauseTiming();
        rows.push_back (changedRows (last, texture.pixels(), texture.width()));
        last = texture.pixels();
        state.ResumeTiming();
    }

    const auto copyMedian = percentile (copies, 0.5);
    state.counters["frame_median_ms"] = percentile (frames, 0.5);
    state.counters["frame_p90_ms"] = percentile (frames, 0.9);
    state.counters["copy_median_ms"] = copyMedian;

    if (copyMedian > 0.0)
    {
        state.counters["median_ratio"] = percentile (frames, 0.5) / copyMedian;
        state.counters["p90_ratio"] = percentile (frames, 0.9) / copyMedian;
    }

    state.counters["changed_rows_median"] = percentile (rows, 0.5);
    state.counters["frames_changed_pct"] = 100.0 * (double) std::count_if (rows.begin(), rows.end(), [] (double r) { return r > 0.0; })
                                           / (double) juce::jmax ((size_t) 1, rows.size());
}

// Frames back to back: the render callback and the message pump, as fast as they go.
void editorFrame (benchmark::State& state)
{
    UnityEffectInstance instance (sharedPluginLibrary(), 48000, 1024);
    EditorTexture texture (instance);
    RealtimeAudioFeeder feeder (instance, makeDemoSignal (48000.0), 48000.0, 1024);

    for (int i = 0; i < 10; ++i)
        texture.renderFrame();

    for (auto _ : state)
        texture.renderFrame();

    state.counters["width"] = texture.width();
    state.counters["height"] = texture.height();
}

void textureCopy (benchmark::State& state)
{
    TextureCopy copy;

    for (auto _ : state)
        copy.run();
}
} // namespace

// Five seconds of paced frames per repetition; the counters are per repetition.
BENCHMARK (editorFramePaced)->Unit (benchmark::kMillisecond)->Iterations (300)->Repetitions (3)->ReportAggregatesOnly (true);
// The aggregates report the median over the repetitions.
BENCHMARK (editorFrame)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (textureCopy)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

namespace
{
// The console report, plus the median back-to-back frame as a multiple of the median
// texture copy timed beside it in the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto frame = medians.find ("editorFrame");
        const auto copy = medians.find ("textureCopy");

        if (frame != medians.end() && copy != medians.end() && copy->second > 0.0)
            GetOutputStream() << "median frame back to back " << frame->second << " ms = " << frame->second / copy->second
                              << " x the median texture copy (" << copy->second << " ms)\n";
    }

private:
    std::map<std::string, double> medians;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
