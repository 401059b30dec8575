// processBlock speed on stereo 512-sample blocks at 48 kHz, against JUCE's own
// compressor followed by its limiter on the same signal. Prints ns per sample per
// channel for every case and, at the end, each case's ratio to that peer. On a shared
// machine, pin it to one core (taskset -c N) for steadier figures.

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include "TessivarAudioProcessor.h"
#include "bench/common/PeerChain.h"
#include "dsp/FastChain.h"

#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int signalLength = 48000 * 4;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Music-like material: a sustained chord whose level swells slowly over 8 dB, with a
// drum hit (noise burst and a falling low thump, peaks near -1.5 dBFS) every 250 ms and a
// softer one between them. About two fifths of the samples lie above the -12 dBFS threshold,
// the rest below it (the quiet part of the swell, the zero crossings).
const juce::AudioBuffer<float>& musicSignal()
{
    static const juce::AudioBuffer<float> signal = []
    {
        juce::AudioBuffer<float> b (numChannels, signalLength);
        juce::Random random (2024);

        for (int c = 0; c < numChannels; ++c)
        {
            auto* d = b.getWritePointer (c);

            for (int n = 0; n < signalLength; ++n)
            {
                const double t = n / sampleRate;
                const double swell = juce::Decibels::decibelsToGain (-5.0 + 4.0 * std::sin (twoPi * 0.3 * t + c));
                double tone = 0.0;

                for (int h = 1; h <= 3; ++h)
                    tone += std::sin (twoPi * (110.0 * h + 0.5 * c) * t) / (h * h);

                const int period = 12000;
                const int since = n % (period / 2);
                const bool accent = (n % period) < period / 2;
                const double hitLevel = accent ? 0.35 : 0.15;
                const double decay = std::exp (-since / (0.015 * sampleRate));
                const double thump = std::sin (twoPi * (50.0 + 80.0 * std::exp (-since / 2000.0)) * since / sampleRate);
                const double hit = hitLevel * decay * (0.6 * (random.nextDouble() * 2.0 - 1.0) + 0.5 * thump);

                d[n] = (float) (0.55 * swell * tone + hit);
            }
        }

        return b;
    }();

    return signal;
}

double fractionAboveThreshold()
{
    const auto& signal = musicSignal();
    const float threshold = juce::Decibels::decibelsToGain (-12.0f);
    int above = 0;

    for (int c = 0; c < numChannels; ++c)
        for (int n = 0; n < signalLength; ++n)
            above += std::abs (signal.getSample (c, n)) > threshold ? 1 : 0;

    return above / (double) (numChannels * signalLength);
}

void copyBlock (juce::AudioBuffer<float>& work, int& position)
{
    const auto& signal = musicSignal();

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::copy (work.getWritePointer (c), signal.getReadPointer (c, position), blockSize);

    position = (position + blockSize) % (signalLength - blockSize);
}

constexpr double samplesPerBlock = (double) blockSize * numChannels;

void reportPerSample (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * blockSize * numChannels);
    state.counters["ns_per_sample_channel"] = benchmark::Counter ((double) state.iterations() * samplesPerBlock * 1.0e-9,
                                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void setRaw (TessivarAudioProcessor& p, const char* id, float v)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (v));
}

using Settings = std::vector<std::pair<const char*, float>>;

struct Engine
{
    explicit Engine (const Settings& settings)
    {
        processor.prepareToPlay (sampleRate, blockSize);

        for (const auto& [id, v] : settings)
            setRaw (processor, id, v);

        // Past the first block's coefficient work and any filter design.
        for (int i = 0; i < 8; ++i)
            run();
    }

    void run()
    {
        copyBlock (work, position);
        processor.processBlock (work, midi);
        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    TessivarAudioProcessor processor;
    juce::AudioBuffer<float> work { numChannels, blockSize };
    juce::MidiBuffer midi;
    int position = 0;
};

struct Peer
{
    Peer()
    {
        for (int i = 0; i < 8; ++i)
            run();
    }

    void run()
    {
        copyBlock (work, position);
        chain.process (work);
        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    PeerChain chain { sampleRate, blockSize, numChannels };
    juce::AudioBuffer<float> work { numChannels, blockSize };
    int position = 0;
};

void runPeer (benchmark::State& state)
{
    Peer peer;

    for (auto _ : state)
        peer.run();

    reportPerSample (state);
}

// Each iteration runs one block through the engine and one through the peer, timing
// each, so both meet the same machine conditions; the ratio comes from the same run.
void runEngine (benchmark::State& state, const Settings& settings)
{
    Engine engine (settings);
    Peer peer;
    double engineSeconds = 0.0, peerSeconds = 0.0;

    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        engine.run();
        const auto t1 = std::chrono::steady_clock::now();
        peer.run();
        const auto t2 = std::chrono::steady_clock::now();

        engineSeconds += std::chrono::duration<double> (t1 - t0).count();
        peerSeconds += std::chrono::duration<double> (t2 - t1).count();
        state.SetIterationTime (std::chrono::duration<double> (t1 - t0).count());
    }

    const double samples = (double) state.iterations() * samplesPerBlock;
    state.SetItemsProcessed (state.iterations() * blockSize * numChannels);
    state.counters["ns_per_sample_channel"] = engineSeconds * 1.0e9 / samples;
    state.counters["peer_ns_per_sample_channel"] = peerSeconds * 1.0e9 / samples;
    state.counters["ratio_to_peer"] = engineSeconds / peerSeconds;
}

const char* const peerName = "Peer/JuceCompressorThenLimiter";

const std::pair<const char*, Settings> engineCases[] = {
    { "Engine/Ratio4To1Limiter", {} },
    { "Engine/AllButtonsInLimiter", { { "ratio", 5.0f } } },
    { "Engine/Ratio4To1SoftClip", { { "limit", 0.0f } } },
    { "Engine/AllButtonsInSoftClip", { { "ratio", 5.0f }, { "limit", 0.0f } } },
    { "Engine/Ratio4To1LimiterScHpf100", { { "scCutoff", 100.0f } } },
    { "Engine/Ratio4To1ClipOff", { { "clipOn", 0.0f } } },
    { "Engine/PowerOff", { { "power", 0.0f } } },
};

constexpr int repetitions = 5;

// Collects the median over the repetitions of each case's counters for the closing table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Figures
    {
        double ns = 0.0, peerNs = 0.0, ratio = 0.0;
    };

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;

            const auto get = [&run] (const char* key)
            {
                const auto c = run.counters.find (key);
                return c != run.counters.end() ? c->second.value : 0.0;
            };

            figures[run.run_name.function_name] = { get ("ns_per_sample_channel"), get ("peer_ns_per_sample_channel"),
                                                    get ("ratio_to_peer") };
        }
    }

    std::map<std::string, Figures> figures;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::RegisterBenchmark (peerName, runPeer)->Repetitions (repetitions);

    for (const auto& [name, settings] : engineCases)
        benchmark::RegisterBenchmark (name, [s = settings] (benchmark::State& st) { runEngine (st, s); })
            ->UseManualTime()
            ->Repetitions (repetitions);

    // Repetitions of the cases are interleaved at random by default, so that no case pays
    // for the machine warming up or for the cases before it; a later flag overrides this.
    std::vector<char*> args (argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert (args.begin() + 1, interleave.data());
    int numArgs = (int) args.size();

    benchmark::Initialize (&numArgs, args.data());

    if (benchmark::ReportUnrecognizedArguments (numArgs, args.data()))
        return 1;

    std::cout << "Chain instruction set: " << tessivar::dsp::fast::chosenTarget().name << "\n";
    std::cout << "Signal: peak " << juce::Decibels::gainToDecibels (musicSignal().getMagnitude (0, signalLength))
              << " dBFS, " << juce::roundToInt (100.0 * fractionAboveThreshold()) << "% of the samples above -12 dBFS\n";

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    std::cout << "\nMedian of " << repetitions << " repetitions; the peer (" << peerName
              << ") is timed block by block alongside each case:\n"
              << "  case                                  ns/sample/ch   peer ns   ratio\n";

    for (const auto& [name, f] : reporter.figures)
    {
        std::cout << "  " << std::left << std::setw (36) << name << std::right << std::fixed << std::setprecision (2)
                  << std::setw (14) << f.ns;

        if (f.ratio > 0.0)
            std::cout << std::setw (10) << f.peerNs << std::setw (8) << f.ratio;
        else
            std::cout << "    (alone)";

        std::cout << "\n";
    }

    benchmark::Shutdown();
    return 0;
}
