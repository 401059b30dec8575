// What a Unity speaker mode's channel count costs through the shipped library's process
// callback: 1024 interleaved frames at 48 kHz of the demo signal, spread over N channels
// (each a little quieter than the one before), into one instance, and the same frames in
// stereo into a second instance timed beside it in the same iteration, so the ratio to
// stereo comes from the same run and load.

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include "DemoSignal.h"
#include "SharedPluginLibrary.h"
#include "UnityEffectInstance.h"

#include <chrono>
#include <vector>

namespace
{
constexpr int frames = 1024;

std::vector<float> interleavedDemo (const juce::AudioBuffer<float>& signal, int length, int numChannels)
{
    std::vector<float> v ((size_t) length * (size_t) numChannels);

    for (int n = 0; n < length; ++n)
        for (int c = 0; c < numChannels; ++c)
            v[(size_t) n * (size_t) numChannels + (size_t) c] = signal.getSample (c % 2, n) * (1.0f - 0.05f * (float) c);

    return v;
}

void channelCount (benchmark::State& state)
{
    const int numChannels = (int) state.range (0);
    UnityEffectInstance wide (sharedPluginLibrary(), 48000, frames);
    UnityEffectInstance stereo (sharedPluginLibrary(), 48000, frames);

    const auto signal = makeDemoSignal (48000.0);
    const int length = signal.getNumSamples() / frames * frames;
    const auto wideIn = interleavedDemo (signal, length, numChannels);
    const auto stereoIn = interleavedDemo (signal, length, 2);
    std::vector<float> wideOut ((size_t) frames * (size_t) numChannels), stereoOut ((size_t) frames * 2);

    int position = 0;
    double wideSeconds = 0.0, stereoSeconds = 0.0;

    for (int i = 0; i < 8; ++i)
    {
        wide.process (wideIn.data(), wideOut.data(), frames, numChannels);
        stereo.process (stereoIn.data(), stereoOut.data(), frames, 2);
    }

    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        wide.process (wideIn.data() + (size_t) position * (size_t) numChannels, wideOut.data(), frames, numChannels);
        benchmark::DoNotOptimize (wideOut.data());
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        stereo.process (stereoIn.data() + (size_t) position * 2, stereoOut.data(), frames, 2);
        benchmark::DoNotOptimize (stereoOut.data());
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();

        wideSeconds += std::chrono::duration<double> (t1 - t0).count();
        stereoSeconds += std::chrono::duration<double> (t2 - t1).count();
        state.SetIterationTime (std::chrono::duration<double> (t1 - t0).count());
        position = (position + frames) % (length - frames);
    }

    const double blocks = (double) state.iterations();
    state.counters["us_per_block"] = wideSeconds * 1.0e6 / blocks;
    state.counters["stereo_us_per_block"] = stereoSeconds * 1.0e6 / blocks;
    state.counters["ratio_to_stereo"] = wideSeconds / stereoSeconds;
}
} // namespace

// Mono, stereo, quad, surround, 5.1, 7.1.
BENCHMARK (channelCount)->Arg (1)->Arg (2)->Arg (4)->Arg (5)->Arg (6)->Arg (8)->UseManualTime()->Repetitions (5)->ReportAggregatesOnly (true);
