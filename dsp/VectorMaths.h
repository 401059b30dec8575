#pragma once

// The chain's transcendental functions over short runs of independent samples, several
// samples at a time (Google Highway's vector maths). Each function reads and writes
// whole vectors: `n` is rounded up to a multiple of vectorBlock, so the arrays must
// hold at least that many values (the lanes past n compute values nobody reads).
namespace tessivar::dsp::vector
{
// The widest vector of any dispatched target, in floats.
inline constexpr int vectorBlock = 8;

// magnitude -> gain reduction in dB by the hard knee at -12 dBFS: (20 log10 (m) + 12)
// times reductionPerDb where that is positive and m above 0.25, else 0. In place.
void kneeReduction (float* values, int n, float reductionPerDb) noexcept;

// All Buttons In: t -> t (1 + 0.35 tanh (0.08 t)) where t > 0. In place.
void shapeAllButtonsIn (float* values, int n) noexcept;

// Envelope in dB -> linear gain: 10^(-e/20), 1 with no reduction, 0 from 100 dB on.
void gainOfReduction (const float* reductionDb, float* gain, int n) noexcept;

// out = tanh (x * scale).
void tanhOfScaled (const float* x, float* out, int n, float scale) noexcept;

// The instruction set the functions above run with on this machine.
const char* selectedTarget() noexcept;
} // namespace tessivar::dsp::vector
