/*
 * Splits the host's interleaved audio into chunks, runs each chunk through the processor two
 * channels at a time, and interleaves the result again. The constructor sizes the scratch buffer
 * and the spare compressor states that later calls reuse. Each chunk is gathered, processed lane
 * by lane and written out in that order, with the states swapped around each processBlock call, so
 * calls on one instance must not overlap.
 */
#include "platform/SurroundProcessor.h"

#include "TessivarAudioProcessor.h"

#include "dsp/ChainSettings.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tessivar::unity
{
// A chunk length below 1 is raised to 1: at zero, the loop in process would never advance.
SurroundProcessor::SurroundProcessor (TessivarAudioProcessor& p, double sampleRate, int chunk)
    : processor (p), chunkFrames (std::max (1, chunk)), scratch (maxChannels, std::max (1, chunk))
{
    scratch.clear();

    // Fresh states, as the processor's own are after its prepareToPlay.
    for (auto& lane : laneStates)
    {
        lane.resize (2);

        for (auto& state : lane)
            tessivar::dsp::prepare (state, sampleRate);
    }
}

void SurroundProcessor::process (const float* in, float* out, size_t frames, int numIn, int numOut,
                                 bool passThrough) noexcept
{
    if (out == nullptr || numOut <= 0 || frames == 0)
        return;

    // Without input the output is silence, and the compressor states stay where they were.
    if (in == nullptr || numIn <= 0)
    {
        std::memset (out, 0, frames * (size_t) numOut * sizeof (float));
        return;
    }

    if (passThrough)
    {
        // Frame by frame, so that in and out may be one buffer.
        for (size_t i = 0; i < frames; ++i)
            for (int c = 0; c < numOut; ++c)
                out[i * (size_t) numOut + (size_t) c] = c < numIn ? in[i * (size_t) numIn + (size_t) c] : 0.0f;

        return;
    }

    // At least 1 here, since both counts are positive: 6 in and 2 out give 2, 10 in and 10 out
    // give 8.
    const int numProcessed = std::min ({ numIn, numOut, maxChannels });

    for (size_t pos = 0; pos < frames;)
    {
        // The minimum is taken as size_t before narrowing, so a huge frame count cannot overflow
        // the int. 1200 frames in chunks of 512 run as 512, 512 and 176.
        const auto n = (int) std::min (frames - pos, (size_t) chunkFrames);
        processChunk (in + pos * (size_t) numIn, out + pos * (size_t) numOut, n, numIn, numOut, numProcessed);
        pos += (size_t) n;
    }
}

void SurroundProcessor::processChunk (const float* in, float* out, int frames, int numIn, int numOut,
                                      int numProcessed) noexcept
{
    const auto frameCount = (size_t) frames;

    for (int c = 0; c < numProcessed; ++c)
    {
        auto* channel = scratch.getWritePointer (c);

        for (size_t i = 0; i < frameCount; ++i)
            channel[i] = in[i * (size_t) numIn + (size_t) c];
    }

    // A lone last channel and its copy: numProcessed is at most 7 here, so there is room.
    if (numProcessed % 2 != 0)
        scratch.copyFrom (numProcessed, 0, scratch, numProcessed - 1, 0, frames);

    const int numLanes = (numProcessed + 1) / 2;
    float inputLevelDb = -100.0f, outputLevelDb = -100.0f, gainReductionDb = 0.0f, thdLevel = 0.0f;

    for (int lane = 0; lane < numLanes; ++lane)
    {
        float* const channels[] = { scratch.getWritePointer (2 * lane), scratch.getWritePointer (2 * lane + 1) };
        juce::AudioBuffer<float> laneBuffer (channels, 2, frames); // refers to the scratch, allocates nothing

        if (lane > 0)
            std::swap (processor.channelStates, laneStates[(size_t) lane - 1]);

        processor.processBlock (laneBuffer, noMidi);

        // Swapped back before the next lane or chunk, so lane 0 finds the processor's own states
        // again.
        if (lane > 0)
            std::swap (processor.channelStates, laneStates[(size_t) lane - 1]);

        // Read after each lane, because the next processBlock publishes its own values over these.
        inputLevelDb = std::max (inputLevelDb, processor.inputLevelDb.load());
        outputLevelDb = std::max (outputLevelDb, processor.outputLevelDb.load());
        gainReductionDb = std::max (gainReductionDb, processor.gainReductionDb.load());
        thdLevel = std::max (thdLevel, processor.thdLevel.load());
    }

    if (numLanes > 1)
    {
        processor.inputLevelDb.store (inputLevelDb);
        processor.outputLevelDb.store (outputLevelDb);
        processor.gainReductionDb.store (gainReductionDb);
        processor.thdLevel.store (thdLevel);
    }

    for (int c = 0; c < numOut; ++c)
    {
        auto* dst = out + c;

        if (c < numProcessed)
        {
            const auto* channel = scratch.getReadPointer (c);

            for (size_t i = 0; i < frameCount; ++i)
                dst[i * (size_t) numOut] = channel[i];
        }
        else if (c < numIn)
        {
            // Reached just for channels past the eighth, when numProcessed is 8; they come
            // straight from the input, as the scratch has no room for them.
            for (size_t i = 0; i < frameCount; ++i)
                dst[i * (size_t) numOut] = in[i * (size_t) numIn + (size_t) c];
        }
        else
        {
            for (size_t i = 0; i < frameCount; ++i)
                dst[i * (size_t) numOut] = 0.0f;
        }
    }
}
} // namespace tessivar::unity
