#include "DemoSignal.h"

#include <cmath>

juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds)
{
    const int numFrames = juce::jmax (0, (int) std::lround (sampleRate * seconds));
    juce::AudioBuffer<float> buffer (2, numFrames);
    buffer.clear();

    const double twoPi = juce::MathConstants<double>::twoPi;
    const double beat = 0.5; // seconds per beat (120 bpm)
    juce::Random noise (20261227);

    double kickPhase = 0.0;

    for (int n = 0; n < numFrames; ++n)
    {
        const double t = n / sampleRate;
        const double bar = std::fmod (t, 4.0 * beat);

        // Sustained chord; the last two seconds fall to a quiet pad below threshold.
        const double padLevel = t < seconds - 2.0 ? 0.22 : 0.05;
        const double pad = padLevel * (0.6 * std::sin (twoPi * 110.0 * t) + 0.3 * std::sin (twoPi * 220.5 * t)
                                       + 0.2 * std::sin (twoPi * 329.6 * t + 0.4 * std::sin (twoPi * 0.3 * t)));

        // Kick on every beat: a falling sine with a fast decay.
        const double sinceKick = std::fmod (t, beat);
        const double kickFreq = 45.0 + 110.0 * std::exp (-sinceKick * 30.0);
        kickPhase += twoPi * kickFreq / sampleRate;
        const double kick = 0.85 * std::exp (-sinceKick * 9.0) * std::sin (kickPhase);

        // Snare-like noise bursts on beats two and four.
        const double sinceSnare = bar - beat;
        const double sinceSnare2 = bar - 3.0 * beat;
        double snareEnv = 0.0;

        if (sinceSnare >= 0.0 && sinceSnare < beat)
            snareEnv = std::exp (-sinceSnare * 22.0);
        else if (sinceSnare2 >= 0.0 && sinceSnare2 < beat)
            snareEnv = std::exp (-sinceSnare2 * 22.0);

        const double snareNoise = noise.nextDouble() * 2.0 - 1.0;
        const double snare = 0.45 * snareEnv * (0.7 * snareNoise + 0.3 * std::sin (twoPi * 190.0 * t));

        const double hatEnv = std::exp (-std::fmod (t, beat * 0.5) * 60.0);
        const double hat = 0.08 * hatEnv * (noise.nextDouble() * 2.0 - 1.0);

        const double drums = t < seconds - 2.0 ? kick + snare : 0.25 * (kick + snare);
        buffer.setSample (0, n, (float) (pad + drums + 0.8 * hat));
        buffer.setSample (1, n, (float) (0.95 * pad + drums - 0.6 * hat));
    }

    // Peaks at -1 dBFS, so a default setting neither clips the input nor sits far below it.
    const auto peak = juce::jmax (buffer.getMagnitude (0, 0, numFrames), buffer.getMagnitude (1, 0, numFrames));

    if (peak > 0.0f)
        buffer.applyGain (juce::Decibels::decibelsToGain (-1.0f) / peak);

    return buffer;
}
