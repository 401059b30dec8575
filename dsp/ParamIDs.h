#pragma once

// The one vocabulary of parameter IDs shared by the engine and the editor, in host order.
namespace ParamIDs
{
inline constexpr const char* input = "input";
inline constexpr const char* output = "output";
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* ratio = "ratio";
inline constexpr const char* scCutoff = "scCutoff";
inline constexpr const char* power = "power";
inline constexpr const char* clipDrive = "clipDrive";
inline constexpr const char* clipOn = "clipOn";
inline constexpr const char* limit = "limit";
inline constexpr const char* externalSc = "externalSc";
} // namespace ParamIDs
