/*
 * Runs a test block of each channel count through one shared instance and lists the counts that
 * pass, so whatever state one block leaves in the instance is there for the next.
 */
#include "ChannelSupport.h"

#include <cmath>
#include <vector>

namespace
{
bool takesChannels (UnityEffectInstance& instance, int numChannels)
{
    // A full-scale square wave, well above the compressor's threshold in every channel.
    constexpr int frames = 2048;
    std::vector<float> in ((size_t) (frames * numChannels)), out (in.size(), 0.0f);

    // Each half-period lasts 24 frames and each channel runs 5 frames ahead of the one before:
    // channel 0 first flips at frame 24, channel 1 at frame 19.
    for (int n = 0; n < frames; ++n)
        for (int c = 0; c < numChannels; ++c)
            in[(size_t) (n * numChannels + c)] = ((n + 5 * c) / 24) % 2 == 0 ? 0.95f : -0.95f;

    instance.process (in.data(), out.data(), frames, numChannels);

    for (int c = 0; c < numChannels; ++c)
    {
        bool changed = false;

        for (int n = 0; n < frames; ++n)
        {
            const auto i = (size_t) (n * numChannels + c);

            if (! std::isfinite (out[i]))
                return false;

            // One differing sample is enough; a channel copied through unchanged rules out the
            // whole count.
            changed = changed || out[i] != in[i];
        }

        if (! changed)
            return false;
    }

    return true;
}
} // namespace

juce::String describeChannelSupport (UnityEffectInstance& instance)
{
    juce::StringArray taken;

    for (int count = 1; count <= largestUnityChannelCount; ++count)
        if (takesChannels (instance, count))
            taken.add (juce::String (count));

    if (taken.size() == largestUnityChannelCount)
        return "1 to " + juce::String (largestUnityChannelCount);

    return taken.isEmpty() ? juce::String ("none") : taken.joinIntoString (", ");
}
