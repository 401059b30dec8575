#pragma once

// The chain's stages that carry nothing from sample to sample, over short runs of
// samples, several at a time: Google Highway's vector operations and its vector maths
// (logarithm, exponential, tanh). The recurrences between them stay in the chain.
//
// Functions marked "padded" read and write whole vectors: `n` is rounded up to a
// multiple of vectorBlock, so their arrays must hold that many values (the lanes past n
// compute values nobody reads). The others touch exactly n values.
namespace tessivar::dsp::vector
{
// The widest vector of any dispatched target, in floats.
inline constexpr int vectorBlock = 8;

// xg = x * gain, with non-finite samples and those beyond 1e18 taken as silence.
// Returns the larger of `peak` and the largest finite |x|.
float inputGain (const float* x, float* xg, int n, float gain, float peak) noexcept;

// out = in, with non-finite samples and those beyond 1e18 taken as silence.
void screen (const float* in, float* out, int n) noexcept;

// The larger of `peak` and the largest finite |x|.
float peakOf (const float* x, int n, float peak) noexcept;

// Detector sample -> gain reduction in dB by the hard knee at -12 dBFS: with
// m = |d| + 1e-8, (20 log10 (m) + 12) times reductionPerDb where that is positive and m
// above 0.25, else 0. Padded.
void kneeReduction (const float* detector, float* reductionDb, int n, float reductionPerDb) noexcept;

// All Buttons In: t -> t (1 + 0.35 tanh (0.08 t)) where t > 0. In place; padded.
void shapeAllButtonsIn (float* values, int n) noexcept;

// Envelope in dB -> linear gain: 10^(-e/20), 1 with no reduction, 0 from 100 dB on. Padded.
void gainOfReduction (const float* reductionDb, float* gain, int n) noexcept;

// The saturator: y = gain * xg, amount = clamp (clamp (slope e + base, 0, 100) / 100, 0, 1)
// for the envelope e, a = clamp (y, -2.5, 2.5), sat = y + 0.15 amount a^2 - 0.08 amount a^3.
// Padded.
void saturate (const float* gain, const float* xg, const float* envelopeDb, float* sat, int n, float slope,
               float base) noexcept;

// out = tanh (x * scale). Padded.
void tanhOfScaled (const float* x, float* out, int n, float scale) noexcept;

// After the clip stage: out = clipped / drive into the channel's samples, and the clip
// activity clamp ((|y| - |out|) 2.5, 0, 1) of each sample. Returns the larger of `peak`
// and the largest |out|.
float clipOutput (const float* clipped, const float* y, float* out, float* activity, int n, float drive,
                  float peak) noexcept;

// out = y. Returns the larger of `peak` and the largest |y|.
float copyOut (const float* y, float* out, int n, float peak) noexcept;

// The instruction set the functions above run with on this machine.
const char* selectedTarget() noexcept;
} // namespace tessivar::dsp::vector
