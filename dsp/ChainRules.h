#pragma once

#include <algorithm>
#include <cmath>

// The chain's rules, stated once: the constants of every stage, and one step of each
// recurrence (envelope, DC blocker, limiter, clip meter). The plain chain calls the steps
// sample by sample; the fast chain calls the same steps in its recurrence loops, lane by
// lane, so the two round every step alike. Its stateless stages (knee, All Buttons In
// shape, gain, saturator, tanh clip, clip activity) are vector code over these constants:
// those are the rules written twice, because the vector logarithm, exponential and tanh
// are what make the fast chain fast.
namespace tessivar::dsp
{
// The modes of the "ratio" parameter's choices, in choice order.
enum class RatioMode : int
{
    ratio2To1,
    ratio4To1,
    ratio8To1,
    ratio12To1,
    ratio20To1,
    allButtonsIn
};

constexpr bool isAllButtonsIn (int mode) noexcept { return mode == (int) RatioMode::allButtonsIn; }

namespace rules
{
// Levels: 20 log10 (|v| + levelOffset), floored at -100 dB.
inline constexpr float levelOffset = 1.0e-8f;

// The hard knee's fixed threshold, in dBFS.
inline constexpr float thresholdDb = -12.0f;

// All Buttons In deepens the reduction: target * (1 + depth * tanh (scale * target)).
inline constexpr float allButtonsInDepth = 0.35f;
inline constexpr float allButtonsInScale = 0.08f;

// Saturation amount in percent: slope per dB of gain reduction, plus the state's base.
inline constexpr float saturationSlope = 0.6f;
inline constexpr float allButtonsInSaturationSlope = 1.4f;
constexpr float saturationSlopeOf (bool allButtonsIn) noexcept
{
    return allButtonsIn ? allButtonsInSaturationSlope : saturationSlope;
}

// The saturator: y + even * amount * a^2 - odd * amount * a^3, a = y limited to +-limit.
inline constexpr float saturationEven = 0.15f;
inline constexpr float saturationOdd = 0.08f;
inline constexpr float saturationLimit = 2.5f;

// Clip activity: what the clip stage took off, times this, limited to 0..1; the meter
// decays by the factor per sample.
inline constexpr float clipActivityScale = 2.5f;
inline constexpr float clipMeterDecay = 0.995f;

// Attack while the target is above the envelope, release otherwise.
inline float envelopeStep (float envelopeDb, float targetDb, float attackCoeff, float releaseCoeff) noexcept
{
    const float c = targetDb > envelopeDb ? attackCoeff : releaseCoeff;
    return targetDb + c * (envelopeDb - targetDb);
}

// The DC blocker after the saturator: y = x - x1 + pole * y1; updates x1 and y1.
inline float dcBlockerStep (float x, float& x1, float& y1, float pole) noexcept
{
    const float y = x - x1 + pole * y1;
    x1 = x;
    y1 = y;
    return y;
}

// The limiter in the driven domain: a clamp to the ceiling, and a scale-down where the
// midpoint with the previous output would lie above it; updates the previous output.
inline float limiterStep (float driven, float& previous, float ceiling) noexcept
{
    float c = std::clamp (driven, -ceiling, ceiling);
    const float m = std::max (std::abs ((c + previous) * 0.5f), std::abs (c));

    if (m > ceiling)
        c = c * ceiling / m;

    previous = c;
    return c;
}

// The clip meter jumps to new activity and decays from it.
inline float clipMeterStep (float meter, float activity) noexcept
{
    return activity > meter ? activity : meter * clipMeterDecay;
}

// What the clip stage took off a sample, as activity 0..1.
inline float clipActivity (float in, float out) noexcept
{
    return std::clamp ((std::abs (in) - std::abs (out)) * clipActivityScale, 0.0f, 1.0f);
}
} // namespace rules
} // namespace tessivar::dsp
