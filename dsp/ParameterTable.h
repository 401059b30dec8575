#pragma once

#include "dsp/ParamIDs.h"

#include <array>
#include <cstddef>
#include <string_view>

// The eleven parameters, in host order: the one place their names, ranges, defaults,
// units and choices are written. The processor's layout is built from it, the audio
// thread falls back on its defaults, and the tests read their defaults from it.
namespace tessivar
{
enum class ParameterKind
{
    continuous, // a float in its unit, snapped to its interval
    choice,     // the index of one of its choices
    toggle      // 1 (on) or 0 (off)
};

struct ParameterSpec
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float start, end, interval, skew;
    float defaultValue; // raw: in the unit, the choice index, or 1 and 0
    const char* unit;   // empty for the choice and the switches
    const char* const* choices = nullptr;
    int numChoices = 0;
};

inline constexpr const char* ratioChoices[] = { "2:1", "4:1", "8:1", "12:1", "20:1", "All Buttons In" };

// Positions in the table (and so host parameter indices).
namespace ParamIndex
{
enum : std::size_t
{
    input,
    output,
    attack,
    release,
    ratio,
    scCutoff,
    power,
    clipDrive,
    clipOn,
    limit,
    externalSc,
    count
};
} // namespace ParamIndex

inline constexpr std::array<ParameterSpec, ParamIndex::count> parameterTable { {
    { ParamIDs::input, "Input", ParameterKind::continuous, -20.0f, 50.0f, 0.1f, 1.0f, 0.0f, "dB" },
    { ParamIDs::output, "Output", ParameterKind::continuous, -40.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB" },
    { ParamIDs::attack, "Attack", ParameterKind::continuous, 0.02f, 0.8f, 0.001f, 0.4f, 0.8f, "ms" },
    { ParamIDs::release, "Release", ParameterKind::continuous, 50.0f, 1100.0f, 1.0f, 0.4f, 50.0f, "ms" },
    { ParamIDs::ratio, "Ratio", ParameterKind::choice, 0.0f, 5.0f, 1.0f, 1.0f, 1.0f, "", ratioChoices,
      (int) std::size (ratioChoices) },
    { ParamIDs::scCutoff, "SC HPF", ParameterKind::continuous, 20.0f, 500.0f, 1.0f, 0.35f, 20.0f, "Hz" },
    { ParamIDs::power, "Power", ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "" },
    { ParamIDs::clipDrive, "Clip Drive", ParameterKind::continuous, 0.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB" },
    { ParamIDs::clipOn, "Clip On", ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "" },
    { ParamIDs::limit, "Limit", ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "" },
    { ParamIDs::externalSc, "Ext SC", ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "" },
} };

// Raw values of all eleven parameters, in table order.
using RawParameterValues = std::array<float, ParamIndex::count>;

constexpr RawParameterValues defaultRawValues()
{
    RawParameterValues values {};

    for (std::size_t i = 0; i < parameterTable.size(); ++i)
        values[i] = parameterTable[i].defaultValue;

    return values;
}

constexpr std::size_t parameterIndex (std::string_view id)
{
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
        if (id == parameterTable[i].id)
            return i;

    return ParamIndex::count;
}

static_assert (parameterIndex ("input") == ParamIndex::input && parameterIndex ("ratio") == ParamIndex::ratio
               && parameterIndex ("externalSc") == ParamIndex::externalSc);
} // namespace tessivar
