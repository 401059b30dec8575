// The fast chain, compiled once per instruction set with Google Highway (header-only,
// foreach_target): AVX2 (with FMA) and SSSE3 where the processor has them, Highway's
// scalar form on any other x86-64. The set is chosen once, when the library loads, from
// the processor's own feature bits, so the library runs on any x86-64 machine.
//
// Samples are run in chunks, stage by stage. The stages that carry nothing from sample
// to sample (gains, the knee, the gain, the saturator, tanh, the clip stage's output and
// activity, the peaks) run several samples at a time with Highway's vector operations
// and vector maths (logarithm, exponential, tanh); the recurrences between them
// (envelope, DC blocker, limiter, clip meter) run as plain loops over the same step
// functions the plain chain calls (dsp/ChainRules.h), two channels side by side where
// there are two, so their latencies overlap. The sidechain high-pass runs through the
// JUCE filter's own block loop.
//
// Nothing here is fused into multiply-adds by the compiler (cmake/Dsp.cmake): with them
// the AVX2 form's recurrences would round differently from the plain chain's on every
// sample. Highway's own vector maths use FMA where the target has it; their results only
// ever differ from the standard library's by rounding either way.

// SSE4 adds nothing this code uses over SSSE3; AVX-512 is left out to keep the code
// small and the clock steady.
#ifndef HWY_DISABLED_TARGETS
 #define HWY_DISABLED_TARGETS (HWY_SSE4 | HWY_AVX3 | HWY_AVX3_DL)
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/FastChain.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "dsp/FastChain.h"

#include "dsp/ChainRules.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>
#include <vector>

HWY_BEFORE_NAMESPACE();
namespace tessivar::dsp::fast::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<float>;
using D1 = hn::CappedTag<float, 1>;

inline int roundedUp (int n, int lanes) noexcept { return (n + lanes - 1) / lanes * lanes; }

// Runs body (d, j) over whole vectors, then over single lanes for what is left.
template <typename Body>
HWY_INLINE void forEachExact (int n, Body&& body)
{
    const D d;
    const int lanes = (int) hn::Lanes (d);
    int j = 0;

    for (; j + lanes <= n; j += lanes)
        body (d, j);

    for (; j < n; ++j)
        body (D1(), j);
}

// body (d, j) over whole vectors covering n.
template <typename Body>
HWY_INLINE void forEachPadded (int n, Body&& body)
{
    const D d;
    const int lanes = (int) hn::Lanes (d);

    for (int j = 0; j < roundedUp (n, lanes); j += lanes)
        body (d, j);
}

// A running maximum kept in a whole vector and in a single lane.
struct PeakAccumulator
{
    explicit PeakAccumulator (float start) : wide (hn::Set (D(), start)), single (hn::Set (D1(), start)) {}

    template <typename DD, typename V>
    HWY_INLINE void add (DD, V v)
    {
        if constexpr (std::is_same_v<DD, D>)
            wide = hn::Max (wide, v);
        else
            single = hn::Max (single, v);
    }

    float result() const
    {
        return std::max (hn::GetLane (hn::MaxOfLanes (D(), wide)), hn::GetLane (single));
    }

    hn::Vec<D> wide;
    hn::Vec<D1> single;
};

// |v| when finite, else 0.
template <typename DD, typename V>
HWY_INLINE V finiteMagnitude (DD d, V v)
{
    const auto m = hn::Abs (v);
    return hn::IfThenElseZero (hn::Le (m, hn::Set (d, FLT_MAX)), m);
}

// v when |v| <= 1e18, else 0 (NaN included).
template <typename DD, typename V>
HWY_INLINE V screened (DD d, V v)
{
    return hn::IfThenElseZero (hn::Le (hn::Abs (v), hn::Set (d, 1.0e18f)), v);
}

HWY_INLINE float inputGain (const float* x, float* xg, int n, float gain, float peak) noexcept
{
    PeakAccumulator acc (peak);

    forEachExact (n, [&] (auto d, int j)
    {
        const auto v = hn::LoadU (d, x + j);
        acc.add (d, finiteMagnitude (d, v));
        hn::StoreU (hn::Mul (screened (d, v), hn::Set (d, gain)), d, xg + j);
    });

    return acc.result();
}

HWY_INLINE void screen (const float* in, float* out, int n) noexcept
{
    forEachExact (n, [&] (auto d, int j) { hn::StoreU (screened (d, hn::LoadU (d, in + j)), d, out + j); });
}

HWY_INLINE float peakOf (const float* x, int n, float peak) noexcept
{
    PeakAccumulator acc (peak);
    forEachExact (n, [&] (auto d, int j) { acc.add (d, finiteMagnitude (d, hn::LoadU (d, x + j))); });
    return acc.result();
}

HWY_INLINE void kneeReduction (const float* detector, float* reductionDb, int n, float reductionPerDb) noexcept
{
    forEachPadded (n, [&] (auto d, int j)
    {
        // 0.25 lies just under the threshold (-12.04 dBFS): nothing at or below it is
        // reduced, so its logarithm is never needed.
        const auto quiet = hn::Set (d, 0.25f), zero = hn::Zero (d);
        const auto m = hn::Add (hn::Abs (hn::LoadU (d, detector + j)), hn::Set (d, rules::levelOffset));
        const auto over = hn::Sub (hn::Mul (hn::Set (d, 20.0f), hn::Log10 (d, hn::Max (m, quiet))),
                                   hn::Set (d, rules::thresholdDb));
        const auto reduce = hn::And (hn::Gt (m, quiet), hn::Gt (over, zero));
        hn::StoreU (hn::IfThenElseZero (reduce, hn::Mul (over, hn::Set (d, reductionPerDb))), d, reductionDb + j);
    });
}

HWY_INLINE void shapeAllButtonsIn (float* values, int n) noexcept
{
    forEachPadded (n, [&] (auto d, int j)
    {
        const auto t = hn::LoadU (d, values + j);
        const auto shape = hn::Tanh (d, hn::Mul (hn::Set (d, rules::allButtonsInScale), t));
        const auto shaped = hn::Mul (t, hn::Add (hn::Set (d, 1.0f), hn::Mul (hn::Set (d, rules::allButtonsInDepth), shape)));
        hn::StoreU (hn::IfThenElse (hn::Gt (t, hn::Zero (d)), shaped, t), d, values + j);
    });
}

HWY_INLINE void gainOfReduction (const float* reductionDb, float* gain, int n) noexcept
{
    forEachPadded (n, [&] (auto d, int j)
    {
        // 10^(-e/20) = exp (-e ln (10) / 20)
        const auto floor = hn::Set (d, 100.0f);
        const auto e = hn::LoadU (d, reductionDb + j);
        const auto g = hn::IfThenElseZero (hn::Lt (e, floor),
                                           hn::Exp (d, hn::Mul (hn::Min (e, floor), hn::Set (d, -0.11512925464970229f))));
        hn::StoreU (hn::IfThenElse (hn::Gt (e, hn::Zero (d)), g, hn::Set (d, 1.0f)), d, gain + j);
    });
}

HWY_INLINE void saturate (const float* gain, const float* xg, const float* envelopeDb, float* sat, int n, float slope,
               float base) noexcept
{
    forEachPadded (n, [&] (auto d, int j)
    {
        const auto zero = hn::Zero (d);
        const auto y = hn::Mul (hn::LoadU (d, gain + j), hn::LoadU (d, xg + j));
        const auto percent = hn::Add (hn::Mul (hn::Set (d, slope), hn::LoadU (d, envelopeDb + j)), hn::Set (d, base));
        const auto amount = hn::Min (hn::Max (hn::Mul (hn::Min (hn::Max (percent, zero), hn::Set (d, 100.0f)),
                                                       hn::Set (d, 0.01f)),
                                              zero),
                                     hn::Set (d, 1.0f));
        const auto a = hn::Min (hn::Max (y, hn::Set (d, -rules::saturationLimit)), hn::Set (d, rules::saturationLimit));
        const auto a2 = hn::Mul (a, a);
        const auto a3 = hn::Mul (a2, a);
        const auto even = hn::Mul (hn::Mul (hn::Set (d, rules::saturationEven), amount), a2);
        const auto odd = hn::Mul (hn::Mul (hn::Set (d, rules::saturationOdd), amount), a3);
        hn::StoreU (hn::Sub (hn::Add (y, even), odd), d, sat + j);
    });
}

HWY_INLINE void tanhOfScaled (const float* x, float* out, int n, float scale) noexcept
{
    forEachPadded (n, [&] (auto d, int j)
    { hn::StoreU (hn::Tanh (d, hn::Mul (hn::LoadU (d, x + j), hn::Set (d, scale))), d, out + j); });
}

// The clip stage's output, and its activity: rules::clipActivity, lane by lane.
HWY_INLINE float clipOutput (const float* clipped, const float* y, float* out, float* activity, int n, float drive,
                             float peak) noexcept
{
    PeakAccumulator acc (peak);

    forEachExact (n, [&] (auto d, int j)
    {
        const auto o = hn::Div (hn::LoadU (d, clipped + j), hn::Set (d, drive));
        hn::StoreU (o, d, out + j);
        const auto lost = hn::Mul (hn::Sub (hn::Abs (hn::LoadU (d, y + j)), hn::Abs (o)), hn::Set (d, rules::clipActivityScale));
        hn::StoreU (hn::Min (hn::Max (lost, hn::Zero (d)), hn::Set (d, 1.0f)), d, activity + j);
        acc.add (d, hn::Abs (o));
    });

    return acc.result();
}

HWY_INLINE float copyOut (const float* y, float* out, int n, float peak) noexcept
{
    PeakAccumulator acc (peak);

    forEachExact (n, [&] (auto d, int j)
    {
        const auto v = hn::LoadU (d, y + j);
        hn::StoreU (v, d, out + j);
        acc.add (d, hn::Abs (v));
    });

    return acc.result();
}

enum class ClipKind { off, limit, softClip };

constexpr int chunkSize = 256;

// One chunk of up to two channels on its way through the chain, stage by stage. Lanes
// past a short last chunk hold values of the chunk before (or zeros) and are never read
// back.
template <int nc>
struct Chunk
{
    ChannelCompressorState* st[nc];
    float reductionPerDb[nc];
    alignas (32) float xg[nc][chunkSize] {}, detector[nc][chunkSize] {}, envelope[nc][chunkSize] {},
        work[nc][chunkSize] {}, clipped[nc][chunkSize] {};
    const ChannelRun* runs;
    int offset = 0, n = 0;

    explicit Chunk (const ChannelRun* r) : runs (r)
    {
        for (int c = 0; c < nc; ++c)
        {
            st[c] = runs[c].state;
            reductionPerDb[c] = 1.0f - 1.0f / st[c]->ratio;
        }
    }

    // Input gain; the detector (the gained input or the sidechain, through the sidechain
    // high-pass); the hard knee at the fixed threshold, shaped in All Buttons In.
    // `envelope` then holds the target reductions.
    template <bool external, bool filtered, bool allButtonsIn>
    void detect (BlockPeaks& peaks)
    {
        for (int c = 0; c < nc; ++c)
        {
            auto& s = *st[c];
            peaks.inputMagnitude = inputGain (runs[c].samples + offset, xg[c], n, s.inputGain, peaks.inputMagnitude);
            const float* d = xg[c];

            if constexpr (external)
            {
                screen (runs[c].sidechain + offset, detector[c], n);
                d = detector[c];
            }

            if constexpr (filtered)
            {
                if (d != detector[c])
                    std::copy (d, d + n, detector[c]);

                float* channels[] = { detector[c] };
                juce::dsp::AudioBlock<float> block (channels, 1, (size_t) n);
                s.scFilter.process (juce::dsp::ProcessContextReplacing<float> (block));
                d = detector[c];
            }

            kneeReduction (d, envelope[c], n, reductionPerDb[c]);

            if constexpr (allButtonsIn)
                shapeAllButtonsIn (envelope[c], n);
        }
    }

    // The envelope of the gain reduction, over the targets in `envelope`.
    void followEnvelope (BlockPeaks& peaks)
    {
        float env[nc], attackCoeff[nc], releaseCoeff[nc];
        float peak = peaks.gainReductionDb;

        for (int c = 0; c < nc; ++c)
        {
            env[c] = st[c]->envelopeDb;
            attackCoeff[c] = st[c]->attackCoeff;
            releaseCoeff[c] = st[c]->releaseCoeff;
        }

        for (int j = 0; j < n; ++j)
        {
            for (int c = 0; c < nc; ++c)
            {
                env[c] = rules::envelopeStep (env[c], envelope[c][j], attackCoeff[c], releaseCoeff[c]);
                envelope[c][j] = env[c];
                peak = env[c] > peak ? env[c] : peak;
            }
        }

        for (int c = 0; c < nc; ++c)
            st[c]->envelopeDb = env[c];

        peaks.gainReductionDb = peak;
    }

    // The gain, and the saturation that grows with the gain reduction, into `work`.
    void applyGainAndSaturate (float saturationSlope)
    {
        for (int c = 0; c < nc; ++c)
        {
            gainOfReduction (envelope[c], work[c], n);
            saturate (work[c], xg[c], envelope[c], work[c], n, saturationSlope, st[c]->saturationBase);
        }
    }

    // The DC blocker that removes the offset of the saturator's even term, and the Output
    // gain; `xg` then holds the clip stage's input.
    void blockDcAndApplyOutput()
    {
        float dcX1[nc], dcY1[nc], dcCoeff[nc], outputGain[nc];

        for (int c = 0; c < nc; ++c)
        {
            dcX1[c] = st[c]->dcX1;
            dcY1[c] = st[c]->dcY1;
            dcCoeff[c] = st[c]->dcCoeff;
            outputGain[c] = st[c]->outputGain;
        }

        for (int j = 0; j < n; ++j)
            for (int c = 0; c < nc; ++c)
                xg[c][j] = rules::dcBlockerStep (work[c][j], dcX1[c], dcY1[c], dcCoeff[c]) * outputGain[c];

        for (int c = 0; c < nc; ++c)
        {
            st[c]->dcX1 = dcX1[c];
            st[c]->dcY1 = dcY1[c];
        }
    }

    // The clip stage between the drive gain and its inverse, its meter, and the output.
    template <ClipKind clip>
    void clipAndWrite (BlockPeaks& peaks)
    {
        if constexpr (clip == ClipKind::off)
        {
            for (int c = 0; c < nc; ++c)
                peaks.outputMagnitude = copyOut (xg[c], runs[c].samples + offset, n, peaks.outputMagnitude);

            return;
        }

        if constexpr (clip == ClipKind::softClip)
        {
            for (int c = 0; c < nc; ++c)
            {
                tanhOfScaled (xg[c], clipped[c], n, st[c]->clipDriveGain);
                st[c]->clipPrev = clipped[c][n - 1];
            }
        }
        else
        {
            float clipPrev[nc], drive[nc], ceiling[nc];

            for (int c = 0; c < nc; ++c)
            {
                clipPrev[c] = st[c]->clipPrev;
                drive[c] = st[c]->clipDriveGain;
                ceiling[c] = st[c]->clipCeiling;
            }

            for (int j = 0; j < n; ++j)
                for (int c = 0; c < nc; ++c)
                    clipped[c][j] = rules::limiterStep (xg[c][j] * drive[c], clipPrev[c], ceiling[c]);

            for (int c = 0; c < nc; ++c)
                st[c]->clipPrev = clipPrev[c];
        }

        for (int c = 0; c < nc; ++c)
            peaks.outputMagnitude = clipOutput (clipped[c], xg[c], runs[c].samples + offset, work[c], n,
                                                st[c]->clipDriveGain, peaks.outputMagnitude);

        float clipMeter[nc];
        float clipPeak = peaks.clipActivity;

        for (int c = 0; c < nc; ++c)
            clipMeter[c] = st[c]->clipMeter;

        for (int j = 0; j < n; ++j)
        {
            for (int c = 0; c < nc; ++c)
            {
                clipMeter[c] = rules::clipMeterStep (clipMeter[c], work[c][j]);
                clipPeak = clipMeter[c] > clipPeak ? clipMeter[c] : clipPeak;
            }
        }

        for (int c = 0; c < nc; ++c)
            st[c]->clipMeter = clipMeter[c];

        peaks.clipActivity = clipPeak;
    }
};

// Up to two channels through the whole chain with Power on, chunk by chunk, in the plain
// chain's order of stages. The loops are specialised on the block-constant switches so
// the per-sample path carries no branch on them.
template <int numChannels, bool external, bool filtered, bool allButtonsIn, ClipKind clip>
void runChain (const ChannelRun* runs, int numSamples, BlockPeaks& peaks) noexcept
{
    Chunk<numChannels> chunk (runs);

    for (chunk.offset = 0; chunk.offset < numSamples; chunk.offset += chunkSize)
    {
        chunk.n = std::min (chunkSize, numSamples - chunk.offset);
        chunk.template detect<external, filtered, allButtonsIn> (peaks);
        chunk.followEnvelope (peaks);
        chunk.applyGainAndSaturate (rules::saturationSlopeOf (allButtonsIn));
        chunk.blockDcAndApplyOutput();
        chunk.template clipAndWrite<clip> (peaks);
    }
}

template <int numChannels, bool external, bool filtered, bool allButtonsIn>
void runChainWithClip (const ChannelRun* runs, int numSamples, BlockPeaks& peaks) noexcept
{
    const auto& s = *runs[0].state;

    if (! s.clipEnabled)
        runChain<numChannels, external, filtered, allButtonsIn, ClipKind::off> (runs, numSamples, peaks);
    else if (s.limitOn)
        runChain<numChannels, external, filtered, allButtonsIn, ClipKind::limit> (runs, numSamples, peaks);
    else
        runChain<numChannels, external, filtered, allButtonsIn, ClipKind::softClip> (runs, numSamples, peaks);
}

template <int numChannels, bool external>
void runChainForMode (const ChannelRun* runs, int numSamples, BlockPeaks& peaks) noexcept
{
    const auto& s = *runs[0].state;
    const bool allButtonsIn = isAllButtonsIn (s.ratioMode);

    if (s.filterBypassed)
    {
        if (allButtonsIn)
            runChainWithClip<numChannels, external, false, true> (runs, numSamples, peaks);
        else
            runChainWithClip<numChannels, external, false, false> (runs, numSamples, peaks);
    }
    else
    {
        if (allButtonsIn)
            runChainWithClip<numChannels, external, true, true> (runs, numSamples, peaks);
        else
            runChainWithClip<numChannels, external, true, false> (runs, numSamples, peaks);
    }
}

template <int numChannels>
void runChannelsOf (const ChannelRun* runs, int numSamples, BlockPeaks& peaks) noexcept
{
    if (runs[0].sidechain != nullptr)
        runChainForMode<numChannels, true> (runs, numSamples, peaks);
    else
        runChainForMode<numChannels, false> (runs, numSamples, peaks);
}


void runChannels (const ChannelRun* runs, int numChannels, int numSamples, BlockPeaks& peaks) noexcept
{
    if (numChannels == 2)
        runChannelsOf<2> (runs, numSamples, peaks);
    else
        runChannelsOf<1> (runs, numSamples, peaks);
}

float peakMagnitude (const float* x, int n, float peak) noexcept { return peakOf (x, n, peak); }
} // namespace tessivar::dsp::fast::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
 #if HWY_ARCH_X86
  #include <cpuid.h>
 #endif

namespace tessivar::dsp::fast
{
namespace
{
#if HWY_ARCH_X86
// Clang's feature test has no name for F16C: ask the processor (CPUID leaf 1, ECX bit 29).
bool hasF16c() noexcept
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid (1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & (1u << 29)) != 0;
}
#endif
} // namespace

std::vector<Target> supportedTargets()
{
    std::vector<Target> targets;

#if HWY_ARCH_X86 && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();

  #if HWY_TARGETS & HWY_AVX2
    // Every feature Highway's AVX2 target is compiled with; "avx" also means the
    // operating system saves the wide registers.
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("avx") && __builtin_cpu_supports ("fma")
        && __builtin_cpu_supports ("bmi") && __builtin_cpu_supports ("bmi2") && hasF16c()
        && __builtin_cpu_supports ("sse4.2") && __builtin_cpu_supports ("pclmul") && __builtin_cpu_supports ("aes"))
        targets.push_back ({ &N_AVX2::runChannels, &N_AVX2::peakMagnitude, "AVX2" });
  #endif

  #if HWY_TARGETS & HWY_SSSE3
    if (__builtin_cpu_supports ("ssse3"))
        targets.push_back ({ &N_SSSE3::runChannels, &N_SSSE3::peakMagnitude, "SSSE3" });
  #endif
#endif

#if HWY_TARGETS & HWY_SCALAR
    targets.push_back ({ &N_SCALAR::runChannels, &N_SCALAR::peakMagnitude, "scalar" });
#else
    targets.push_back ({ &N_EMU128::runChannels, &N_EMU128::peakMagnitude, "emulated" });
#endif

    return targets;
}

const Target& chosenTarget() noexcept
{
    // Chosen while the library loads, so the audio thread never waits on a first-use guard.
    static const Target best = supportedTargets().front();
    return best;
}

namespace
{
// Makes the choice during static initialisation.
[[maybe_unused]] const Target& chosenAtLoad = chosenTarget();
} // namespace
} // namespace tessivar::dsp::fast
#endif
