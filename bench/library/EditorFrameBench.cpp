#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include "DemoSignal.h"
#include "EditorSession.h"
#include "SharedPluginLibrary.h"

#include <cstring>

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

BENCHMARK_MAIN();
