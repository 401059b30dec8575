// The audio path as Unity drives it: interleaved stereo at 48 kHz, 1024 frames per
// callback, into the shipped library's process callback (JUCE's client de-interleaves,
// runs processBlock and interleaves back). Each iteration also runs the same frames
// through JUCE's compressor and limiter in this program, timed beside it, so the
// figure comes with a ratio from the same run.

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include "DemoSignal.h"
#include "SharedPluginLibrary.h"
#include "UnityEffectInstance.h"
#include "bench/common/PeerChain.h"

#include <chrono>
#include <vector>

namespace
{
constexpr int frames = 1024;
constexpr int channels = 2;

void engineThroughUnity (benchmark::State& state, std::vector<std::pair<const char*, float>> settings)
{
    UnityEffectInstance instance (sharedPluginLibrary(), 48000, frames);
    instance.setPlaying (true);

    for (const auto& [name, normalised] : settings)
        instance.setParameter (instance.findParameter (name), normalised);

    const auto signal = makeDemoSignal (48000.0);
    const int length = signal.getNumSamples() / frames * frames;
    std::vector<float> interleaved ((size_t) (length * channels)), out ((size_t) (frames * channels));

    for (int n = 0; n < length; ++n)
        for (int c = 0; c < channels; ++c)
            interleaved[(size_t) (n * channels + c)] = signal.getSample (c, n);

    PeerChain peer (48000.0, frames, channels);
    juce::AudioBuffer<float> peerWork (channels, frames);
    int position = 0;
    double engineSeconds = 0.0, peerSeconds = 0.0;

    for (int i = 0; i < 8; ++i)
        instance.process (interleaved.data(), out.data(), frames, channels);

    for (auto _ : state)
    {
        for (int c = 0; c < channels; ++c)
            peerWork.copyFrom (c, 0, signal, c, position, frames);

        const auto t0 = std::chrono::steady_clock::now();
        instance.process (interleaved.data() + position * channels, out.data(), frames, channels);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        peer.process (peerWork);
        benchmark::DoNotOptimize (peerWork.getReadPointer (0));
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();

        engineSeconds += std::chrono::duration<double> (t1 - t0).count();
        peerSeconds += std::chrono::duration<double> (t2 - t1).count();
        state.SetIterationTime (std::chrono::duration<double> (t1 - t0).count());
        position = (position + frames) % (length - frames);
    }

    const double samples = (double) state.iterations() * frames * channels;
    state.counters["ns_per_sample_channel"] = engineSeconds * 1.0e9 / samples;
    state.counters["peer_ns_per_sample_channel"] = peerSeconds * 1.0e9 / samples;
    state.counters["ratio_to_peer"] = engineSeconds / peerSeconds;
}
} // namespace

// The defaults (4:1, limiter) and the costliest mode (All Buttons In, soft clip).
BENCHMARK_CAPTURE (engineThroughUnity, Ratio4To1Limiter, {})->UseManualTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK_CAPTURE (engineThroughUnity, AllButtonsInSoftClip, { { "Ratio", 1.0f }, { "Limit", 0.0f } })
    ->UseManualTime()
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
