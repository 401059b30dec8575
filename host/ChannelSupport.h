#pragma once

#include "UnityEffectInstance.h"

// The channel counts of Unity's speaker modes, 1 to 8 (mono to 7.1).
constexpr int largestUnityChannelCount = 8;

// Which of those counts the instance takes, found by running a loud block of each count
// (in equal to out) through it: a count is taken when every output sample is finite and
// every channel comes out compressed. Says "1 to 8" for all of them, else lists them.
juce::String describeChannelSupport (UnityEffectInstance& instance);
