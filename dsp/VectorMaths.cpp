// Compiled once per instruction set (Highway's foreach_target), header-only: AVX2 and
// SSSE3 where the processor has them, Highway's scalar form on any other x86-64. The
// choice is made once, when the library loads, from the processor's own feature bits,
// so the library runs on any x86-64 machine.

// SSE4 adds nothing these functions use over SSSE3; AVX-512 is left out to keep the
// code small and the clock steady.
#ifndef HWY_DISABLED_TARGETS
 #define HWY_DISABLED_TARGETS (HWY_SSE4 | HWY_AVX3 | HWY_AVX3_DL)
#endif

#undef HWY_TARGET_INCLUDE
// Highway includes this path again for each target, so it must name this very file as the include
// path finds it.
#define HWY_TARGET_INCLUDE "dsp/VectorMaths.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "dsp/VectorMaths.h"

#include <algorithm>
#include <cfloat>
#include <type_traits>

// Up to HWY_AFTER_NAMESPACE the compiler may use the current target's instructions, and
// HWY_NAMESPACE gives each pass its own namespace. A kernel moved outside the pair would lose
// both.
HWY_BEFORE_NAMESPACE();
namespace tessivar::dsp::vector::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<float>;
using D1 = hn::CappedTag<float, 1>;

// With 8 lanes, 5 becomes 8, 16 stays 16 and 0 stays 0.
inline int roundedUp (int n, int lanes) noexcept { return (n + lanes - 1) / lanes * lanes; }

// Runs body (d, j) over whole vectors, then over single lanes for what is left.
template <typename Body>
HWY_INLINE void forEachExact (int n, Body&& body)
{
    // The body must be generic over the tag, since it is compiled for D and for D1.
    const D d;
    const int lanes = (int) hn::Lanes (d);
    int j = 0;

    // With 8 lanes and n = 19, whole vectors start at 0 and 8 and single lanes cover 16, 17 and
    // 18, so nothing past n is read or written. A zero or negative n runs neither loop.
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

    // With 8 lanes and n = 19 this runs at 0, 8 and 16 and so touches 24 values.
    for (int j = 0; j < roundedUp (n, lanes); j += lanes)
        body (d, j);
}

// A running maximum kept in a whole vector and in a single lane.
struct PeakAccumulator
{
    // Both parts start from the caller's peak, so the result holds when one of them, or neither,
    // receives a value.
    explicit PeakAccumulator (float start) : wide (hn::Set (D(), start)), single (hn::Set (D1(), start)) {}

    template <typename DD, typename V>
    HWY_INLINE void add (DD, V v)
    {
        // The tag picks the part at compile time. Where vectors have one lane, D and D1 are the
        // same type and everything goes into wide.
        if constexpr (std::is_same_v<DD, D>)
            wide = hn::Max (wide, v);
        else
            single = hn::Max (single, v);
    }

    float result() const
    {
        // Folds the lanes of wide into one number, then takes in the values left over from the
        // last whole vector.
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
    // A comparison with NaN is false, so NaN becomes 0 just as infinity does. Neither can then
    // enter a running maximum, where it would stick or give a result that depends on the
    // instruction set.
    return hn::IfThenElseZero (hn::Le (m, hn::Set (d, FLT_MAX)), m);
}

// v when |v| <= 1e18, else 0 (NaN included).
template <typename DD, typename V>
HWY_INLINE V screened (DD d, V v)
{
    // Tests the magnitude but returns v itself, so the sign survives.
    return hn::IfThenElseZero (hn::Le (hn::Abs (v), hn::Set (d, 1.0e18f)), v);
}

float inputGain (const float* x, float* xg, int n, float gain, float peak) noexcept
{
    PeakAccumulator acc (peak);

    forEachExact (n, [&] (auto d, int j)
    {
        const auto v = hn::LoadU (d, x + j);
        // The peak is taken before the gain and with the wider limit: a sample of 1e20 still
        // raises the peak, though it goes out as 0.
        acc.add (d, finiteMagnitude (d, v));
        hn::StoreU (hn::Mul (screened (d, v), hn::Set (d, gain)), d, xg + j);
    });

    return acc.result();
}

void screen (const float* in, float* out, int n) noexcept
{
    forEachExact (n, [&] (auto d, int j) { hn::StoreU (screened (d, hn::LoadU (d, in + j)), d, out + j); });
}

float peakOf (const float* x, int n, float peak) noexcept
{
    PeakAccumulator acc (peak);
    forEachExact (n, [&] (auto d, int j) { acc.add (d, finiteMagnitude (d, hn::LoadU (d, x + j))); });
    return acc.result();
}

void kneeReduction (const float* detector, float* reductionDb, int n, float reductionPerDb) noexcept
{
    forEachPadded (n, [&] (auto d, int j)
    {
        const auto quiet = hn::Set (d, 0.25f), zero = hn::Zero (d);
        // The small offset is added before the threshold test, so it counts in both the test and
        // the logarithm.
        const auto m = hn::Add (hn::Abs (hn::LoadU (d, detector + j)), hn::Set (d, 1.0e-8f));
        // Max keeps the logarithm's argument at 0.25 or more, so silent lanes never reach log of
        // zero. A detector value of 0.5 gives about -6.02 dB, hence 5.98 dB over the knee; with
        // reductionPerDb at 0.75 the reduction is about 4.48 dB.
        const auto over = hn::Add (hn::Mul (hn::Set (d, 20.0f), hn::Log10 (d, hn::Max (m, quiet))), hn::Set (d, 12.0f));
        // Both tests are needed: 0.25 is about -12.04 dB, so values just above it are still under
        // the knee and would give a small negative reduction. A NaN detector value fails the first
        // test and gives 0.
        const auto reduce = hn::And (hn::Gt (m, quiet), hn::Gt (over, zero));
        hn::StoreU (hn::IfThenElseZero (reduce, hn::Mul (over, hn::Set (d, reductionPerDb))), d, reductionDb + j);
    });
}

void shapeAllButtonsIn (float* values, int n) noexcept
{
    forEachPadded (n, [&] (auto d, int j)
    {
        const auto t = hn::LoadU (d, values + j);
        // For t = 10, tanh (0.8) is about 0.664, so the result is about 12.32. The factor tends to
        // 1.35 as t grows.
        const auto shaped = hn::Mul (t, hn::Add (hn::Set (d, 1.0f),
                                                 hn::Mul (hn::Set (d, 0.35f), hn::Tanh (d, hn::Mul (hn::Set (d, 0.08f), t)))));
        hn::StoreU (hn::IfThenElse (hn::Gt (t, hn::Zero (d)), shaped, t), d, values + j);
    });
}

void gainOfReduction (const float* reductionDb, float* gain, int n) noexcept
{
    forEachPadded (n, [&] (auto d, int j)
    {
        // 10^(-e/20) = exp (-e ln (10) / 20)
        const auto floor = hn::Set (d, 100.0f);
        const auto e = hn::LoadU (d, reductionDb + j);
        // Min bounds the exponent, and the mask then turns 100 dB and more into an exact 0. For e
        // = 6 the gain is about 0.501.
        const auto g = hn::IfThenElseZero (hn::Lt (e, floor),
                                           hn::Exp (d, hn::Mul (hn::Min (e, floor), hn::Set (d, -0.11512925464970229f))));
        // Without this choice a negative e would give a gain above 1. NaN also fails the test and
        // gives a gain of 1.
        hn::StoreU (hn::IfThenElse (hn::Gt (e, hn::Zero (d)), g, hn::Set (d, 1.0f)), d, gain + j);
    });
}

void saturate (const float* gain, const float* xg, const float* envelopeDb, float* sat, int n, float slope,
               float base) noexcept
{
    forEachPadded (n, [&] (auto d, int j)
    {
        const auto zero = hn::Zero (d);
        const auto y = hn::Mul (hn::LoadU (d, gain + j), hn::LoadU (d, xg + j));
        // With slope 2, envelope 10 and base 5 this is 25, so amount becomes 0.25.
        const auto percent = hn::Add (hn::Mul (hn::Set (d, slope), hn::LoadU (d, envelopeDb + j)), hn::Set (d, base));
        const auto amount = hn::Min (hn::Max (hn::Mul (hn::Min (hn::Max (percent, zero), hn::Set (d, 100.0f)),
                                                       hn::Set (d, 0.01f)),
                                              zero),
                                     hn::Set (d, 1.0f));
        // Only the input of the added terms is clamped; y itself passes at full size. Beyond 2.5
        // either way the terms stay constant: at amount 1, y = 10 gives 10 + 0.9375 - 1.25 =
        // 9.6875.
        const auto a = hn::Min (hn::Max (y, hn::Set (d, -2.5f)), hn::Set (d, 2.5f));
        const auto a2 = hn::Mul (a, a);
        const auto a3 = hn::Mul (a2, a);
        // The square is positive for both signs of y, which makes the curve asymmetric: at amount
        // 0.25, y = 1 gives 1.0175 and y = -1 gives -0.9425.
        const auto even = hn::Mul (hn::Mul (hn::Set (d, 0.15f), amount), a2);
        const auto odd = hn::Mul (hn::Mul (hn::Set (d, 0.08f), amount), a3);
        hn::StoreU (hn::Sub (hn::Add (y, even), odd), d, sat + j);
    });
}

void tanhOfScaled (const float* x, float* out, int n, float scale) noexcept
{
    forEachPadded (n, [&] (auto d, int j)
    { hn::StoreU (hn::Tanh (d, hn::Mul (hn::LoadU (d, x + j), hn::Set (d, scale))), d, out + j); });
}

float clipOutput (const float* clipped, const float* y, float* out, float* activity, int n, float drive,
                  float peak) noexcept
{
    PeakAccumulator acc (peak);

    forEachExact (n, [&] (auto d, int j)
    {
        // drive must not be zero. Dividing by the factor that was given to tanhOfScaled brings
        // small signals back to about their own level.
        const auto o = hn::Div (hn::LoadU (d, clipped + j), hn::Set (d, drive));
        hn::StoreU (o, d, out + j);
        // y is read after out is written, so the two must not share memory, or the loss would come
        // out as 0. With drive 2 and y = 0.5, clipped is about 0.762 and out 0.381, so activity is
        // about 0.30; a loss of 0.4 already gives 1.
        const auto lost = hn::Mul (hn::Sub (hn::Abs (hn::LoadU (d, y + j)), hn::Abs (o)), hn::Set (d, 2.5f));
        hn::StoreU (hn::Min (hn::Max (lost, hn::Zero (d)), hn::Set (d, 1.0f)), d, activity + j);
        acc.add (d, hn::Abs (o));
    });

    return acc.result();
}

float copyOut (const float* y, float* out, int n, float peak) noexcept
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
} // namespace tessivar::dsp::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tessivar::dsp::vector
{
namespace
{
// One target's functions, filled in together so that a run never mixes instruction sets.
struct Kernels
{
    // The types come from the header's declarations, so a kernel whose signature drifts from the
    // header fails to compile.
    decltype (&inputGain) inputGainFn;
    decltype (&screen) screenFn;
    decltype (&peakOf) peakOfFn;
    decltype (&kneeReduction) kneeFn;
    decltype (&shapeAllButtonsIn) shapeFn;
    decltype (&gainOfReduction) gainFn;
    decltype (&saturate) saturateFn;
    decltype (&tanhOfScaled) tanhFn;
    decltype (&clipOutput) clipOutputFn;
    decltype (&copyOut) copyOutFn;
    const char* name;
};

// The order must follow the fields of Kernels. The compiler cannot catch every swap: screen and
// gainOfReduction have the same type, and so do kneeReduction and tanhOfScaled.
#define TESSIVAR_KERNELS(ns, label)                                                                              \
    Kernels { &ns::inputGain, &ns::screen, &ns::peakOf, &ns::kneeReduction, &ns::shapeAllButtonsIn,              \
              &ns::gainOfReduction, &ns::saturate, &ns::tanhOfScaled, &ns::clipOutput, &ns::copyOut, label }

// Tests the widest target first and returns at the first one the processor supports in full.
Kernels selectKernels() noexcept
{
#if HWY_ARCH_X86 && (defined(__GNUC__) || defined(__clang__))
    // This runs during static initialisation, possibly before the compiler's runtime has filled in
    // its feature data, so the data must be set up before the first query.
    __builtin_cpu_init();

  #if HWY_TARGETS & HWY_AVX2
    // Every feature Highway's AVX2 target is compiled with; "avx" also means the
    // operating system saves the wide registers.
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("avx") && __builtin_cpu_supports ("fma")
        && __builtin_cpu_supports ("bmi") && __builtin_cpu_supports ("bmi2") && __builtin_cpu_supports ("f16c")
        && __builtin_cpu_supports ("sse4.2") && __builtin_cpu_supports ("pclmul") && __builtin_cpu_supports ("aes"))
        return TESSIVAR_KERNELS (N_AVX2, "AVX2");
  #endif

  #if HWY_TARGETS & HWY_SSSE3
    if (__builtin_cpu_supports ("ssse3"))
        return TESSIVAR_KERNELS (N_SSSE3, "SSSE3");
  #endif
#endif

#if HWY_TARGETS & HWY_SCALAR
    return TESSIVAR_KERNELS (N_SCALAR, "scalar");
#else
    return TESSIVAR_KERNELS (N_EMU128, "emulated");
#endif
}

#undef TESSIVAR_KERNELS

// Chosen while the library loads, so the audio thread never waits on a first-use guard.
const Kernels kernels = selectKernels();
} // namespace

// The public functions sit in the part compiled once, as repeating them for every target would
// define them twice. Each costs one indirect call per run of samples, not per sample.
float inputGain (const float* x, float* xg, int n, float gain, float peak) noexcept
{
    return kernels.inputGainFn (x, xg, n, gain, peak);
}
void screen (const float* in, float* out, int n) noexcept { kernels.screenFn (in, out, n); }
float peakOf (const float* x, int n, float peak) noexcept { return kernels.peakOfFn (x, n, peak); }
void kneeReduction (const float* d, float* r, int n, float perDb) noexcept { kernels.kneeFn (d, r, n, perDb); }
void shapeAllButtonsIn (float* values, int n) noexcept { kernels.shapeFn (values, n); }
void gainOfReduction (const float* reductionDb, float* gain, int n) noexcept { kernels.gainFn (reductionDb, gain, n); }
void saturate (const float* g, const float* xg, const float* e, float* sat, int n, float slope, float base) noexcept
{
    kernels.saturateFn (g, xg, e, sat, n, slope, base);
}
void tanhOfScaled (const float* x, float* out, int n, float scale) noexcept { kernels.tanhFn (x, out, n, scale); }
float clipOutput (const float* c, const float* y, float* out, float* activity, int n, float drive, float peak) noexcept
{
    return kernels.clipOutputFn (c, y, out, activity, n, drive, peak);
}
float copyOut (const float* y, float* out, int n, float peak) noexcept { return kernels.copyOutFn (y, out, n, peak); }
const char* selectedTarget() noexcept { return kernels.name; }
} // namespace tessivar::dsp::vector
#endif
