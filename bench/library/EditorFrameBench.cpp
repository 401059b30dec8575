#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include "DemoSignal.h"
#include "EditorSession.h"
#include "SharedPluginLibrary.h"

#include <cstring>
#include <map>
#include <string>

namespace
{
// One full editor frame as the host sees it: the render callback, then the message
// pump that paints the whole editor into the texture, with audio moving the meters.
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

// The floor any frame pays: one plain copy of the texture's bytes.
void textureCopy (benchmark::State& state)
{
    std::vector<juce::uint8> from (1100 * 630 * 4, 7), to (from.size());

    for (auto _ : state)
    {
        std::memcpy (to.data(), from.data(), from.size());
        benchmark::DoNotOptimize (to.data());
        benchmark::ClobberMemory();
    }
}
} // namespace

// The aggregates report the median over the repetitions.
BENCHMARK (editorFrame)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (textureCopy)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

namespace
{
// The console report, plus the median frame as a multiple of the median texture copy
// timed beside it in the same run.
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
            GetOutputStream() << "median frame " << frame->second << " ms = " << frame->second / copy->second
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
