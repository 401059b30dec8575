/*
 * Measures the part that input and output have in common, the smaller channel count and the
 * shorter length, and turns the figures into text. One pass finds the peaks; the output peak then
 * sets the level for counting flat samples, so it must be known first. A last pass compares levels
 * window by window.
 */
#include "AudioSummary.h"

#include <cmath>

namespace
{
// The floor of -100 dB also stands in for silence, so log10 does not see zero. A gain of 0.5 gives
// about -6.02.
float toDb (double gain)
{
    return gain > 0.0 ? juce::jmax (-100.0f, (float) (20.0 * std::log10 (gain))) : -100.0f;
}
} // namespace

ProcessingSummary summariseProcessing (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                                       double sampleRate)
{
    ProcessingSummary s;
    const int channels = juce::jmin (input.getNumChannels(), output.getNumChannels());
    const int frames = juce::jmin (input.getNumSamples(), output.getNumSamples());
    double peakIn = 0.0, peakOut = 0.0;

    for (int c = 0; c < channels; ++c)
    {
        peakIn = juce::jmax (peakIn, (double) input.getMagnitude (c, 0, frames));
        peakOut = juce::jmax (peakOut, (double) output.getMagnitude (c, 0, frames));
    }

    s.peakInDb = toDb (peakIn);
    s.peakOutDb = toDb (peakOut);
    s.totalSamples = (juce::int64) channels * frames;

    // 0.01 dB down is a factor of about 0.99885: with a peak of 0.8, samples from about 0.79908 up
    // count.
    const auto ceiling = peakOut * std::pow (10.0, -0.01 / 20.0);

    // In a silent output the ceiling is 0 and every sample would reach it.
    if (peakOut > 0.0)
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                if (std::abs (output.getSample (c, i)) >= ceiling)
                    ++s.samplesAtCeiling;

    // 480 frames at 48 kHz. At least 1, or the loop below would not advance.
    const int window = juce::jmax (1, (int) std::lround (sampleRate * 0.01));

    for (int c = 0; c < channels; ++c)
    {
        // A last stretch shorter than a window is left out.
        for (int start = 0; start + window <= frames; start += window)
        {
            const auto rmsIn = input.getRMSLevel (c, start, window);
            const auto rmsOut = output.getRMSLevel (c, start, window);

            // Quiet input is skipped, as its drop says little. Starting from 0, the result stays 0
            // if the output is louder throughout.
            if (toDb (rmsIn) > -60.0f)
                s.largestDropDb = juce::jmax (s.largestDropDb, toDb (rmsIn) - toDb (rmsOut));
        }
    }

    return s;
}

juce::String describeSummary (const ProcessingSummary& s)
{
    const auto share = s.totalSamples > 0 ? 100.0 * (double) s.samplesAtCeiling / (double) s.totalSamples : 0.0;
    return "peak in " + juce::String (s.peakInDb, 2) + " dBFS, peak out " + juce::String (s.peakOutDb, 2) + " dBFS\n"
           + "largest gain reduction seen " + juce::String (s.largestDropDb, 2) + " dB (input to output, 10 ms windows)\n"
           + "clip activity seen: " + juce::String (s.samplesAtCeiling) + " samples flat at the output ceiling ("
           + juce::String (share, 3) + "%)";
}
