#pragma once

// JUCE 8's approximatelyEqual, rebuilt on JUCE 7 with nothing of JUCE in it, so that the
// compressor chain can use it without the rest of the framework.

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tessivar
{
// JUCE 8's approximatelyEqual with its default tolerance: equal when the difference
// is within FLT_MIN absolutely or within FLT_EPSILON of the larger magnitude.
// (JUCE 7's version is relative only and so never equates a value with zero.)
inline bool approximatelyEqual (float a, float b, float absoluteTolerance = FLT_MIN,
                                float relativeTolerance = FLT_EPSILON) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto diff = std::abs (a - b);
    return diff <= absoluteTolerance || diff <= relativeTolerance * std::max (std::abs (a), std::abs (b));
}
} // namespace tessivar
