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
#define HWY_TARGET_INCLUDE "dsp/VectorMaths.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "dsp/VectorMaths.h"

HWY_BEFORE_NAMESPACE();
namespace tessivar::dsp::vector::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<float>;

inline int roundedUp (int n, int lanes) noexcept { return (n + lanes - 1) / lanes * lanes; }

void kneeReduction (float* values, int n, float reductionPerDb) noexcept
{
    const D d;
    const int lanes = (int) hn::Lanes (d);
    const auto quiet = hn::Set (d, 0.25f), twenty = hn::Set (d, 20.0f), twelve = hn::Set (d, 12.0f);
    const auto perDb = hn::Set (d, reductionPerDb), zero = hn::Zero (d);

    for (int j = 0; j < roundedUp (n, lanes); j += lanes)
    {
        const auto m = hn::LoadU (d, values + j);
        const auto over = hn::MulAdd (twenty, hn::Log10 (d, hn::Max (m, quiet)), twelve);
        const auto reduce = hn::And (hn::Gt (m, quiet), hn::Gt (over, zero));
        hn::StoreU (hn::IfThenElseZero (reduce, hn::Mul (over, perDb)), d, values + j);
    }
}

void shapeAllButtonsIn (float* values, int n) noexcept
{
    const D d;
    const int lanes = (int) hn::Lanes (d);
    const auto k = hn::Set (d, 0.08f), depth = hn::Set (d, 0.35f), one = hn::Set (d, 1.0f), zero = hn::Zero (d);

    for (int j = 0; j < roundedUp (n, lanes); j += lanes)
    {
        const auto t = hn::LoadU (d, values + j);
        const auto shaped = hn::Mul (t, hn::MulAdd (depth, hn::Tanh (d, hn::Mul (k, t)), one));
        hn::StoreU (hn::IfThenElse (hn::Gt (t, zero), shaped, t), d, values + j);
    }
}

void gainOfReduction (const float* reductionDb, float* gain, int n) noexcept
{
    const D d;
    const int lanes = (int) hn::Lanes (d);
    // 10^(-e/20) = exp (-e ln (10) / 20)
    const auto perDb = hn::Set (d, -0.11512925464970229f), floor = hn::Set (d, 100.0f);
    const auto one = hn::Set (d, 1.0f), zero = hn::Zero (d);

    for (int j = 0; j < roundedUp (n, lanes); j += lanes)
    {
        const auto e = hn::LoadU (d, reductionDb + j);
        const auto g = hn::IfThenElseZero (hn::Lt (e, floor), hn::Exp (d, hn::Mul (hn::Min (e, floor), perDb)));
        hn::StoreU (hn::IfThenElse (hn::Gt (e, zero), g, one), d, gain + j);
    }
}

void tanhOfScaled (const float* x, float* out, int n, float scale) noexcept
{
    const D d;
    const int lanes = (int) hn::Lanes (d);
    const auto s = hn::Set (d, scale);

    for (int j = 0; j < roundedUp (n, lanes); j += lanes)
        hn::StoreU (hn::Tanh (d, hn::Mul (hn::LoadU (d, x + j), s)), d, out + j);
}
} // namespace tessivar::dsp::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tessivar::dsp::vector
{
namespace
{
struct Kernels
{
    decltype (&kneeReduction) knee;
    decltype (&shapeAllButtonsIn) shape;
    decltype (&gainOfReduction) gain;
    decltype (&tanhOfScaled) tanh;
    const char* name;
};

#define TESSIVAR_KERNELS(ns, label) Kernels { &ns::kneeReduction, &ns::shapeAllButtonsIn, &ns::gainOfReduction, &ns::tanhOfScaled, label }

Kernels selectKernels() noexcept
{
#if HWY_ARCH_X86 && (defined(__GNUC__) || defined(__clang__))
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

void kneeReduction (float* values, int n, float reductionPerDb) noexcept { kernels.knee (values, n, reductionPerDb); }
void shapeAllButtonsIn (float* values, int n) noexcept { kernels.shape (values, n); }
void gainOfReduction (const float* reductionDb, float* gain, int n) noexcept { kernels.gain (reductionDb, gain, n); }
void tanhOfScaled (const float* x, float* out, int n, float scale) noexcept { kernels.tanh (x, out, n, scale); }
const char* selectedTarget() noexcept { return kernels.name; }
} // namespace tessivar::dsp::vector
#endif
