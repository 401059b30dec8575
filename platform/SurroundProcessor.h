#pragma once

#include <JuceHeader.h>

#include "dsp/ChannelCompressorState.h"

#include <array>
#include <vector>

class TessivarAudioProcessor;

namespace tessivar::unity
{
// The audio path of one instance, for every channel count that a Unity speaker mode hands
// an effect (mono, stereo, quad, surround, 5.1, 7.1), around a processor whose buses take
// one or two channels.
//
// The host's channels go through the processor's own processBlock in stereo lanes: lane k
// carries channels 2k and 2k + 1 with compressor states of its own, swapped into the
// processor for its turn. Lane 0 uses the processor's own states, so a stereo host runs
// exactly as before and channels 0 and 1 of any layout come out as a stereo instance
// gives them. A lone last channel (mono, or an odd count) shares its lane with a copy of
// itself, which comes out the same and so moves no meter. The meters the processor
// publishes are the maxima over the lanes, stored again after the last lane (between
// lanes, for a few microseconds, the editor may read one lane's values).
//
// Output channel c carries processed input channel c for c below both counts, and
// silence beyond the input's channels. Channels past the eighth are passed through
// untouched and not metered: no Unity speaker mode has more.
//
// Everything is made at construction; process takes no lock and allocates nothing.
class SurroundProcessor
{
public:
    static constexpr int maxChannels = 8;

    // The chunk is the longest run of frames given to processBlock at once.
    SurroundProcessor (TessivarAudioProcessor& processor, double sampleRate, int chunkFrames);

    // Interleaved buffers of any length (in and out may be the same). With passThrough
    // (the host is not playing, or is paused or muted) every shared channel is copied bit
    // for bit and the meters keep their values.
    void process (const float* in, float* out, size_t frames, int numInChannels, int numOutChannels,
                  bool passThrough) noexcept;

private:
    void processChunk (const float* in, float* out, int frames, int numIn, int numOut, int numProcessed) noexcept;

    TessivarAudioProcessor& processor;
    int chunkFrames;
    juce::AudioBuffer<float> scratch; // maxChannels de-interleaved channels of one chunk
    std::array<std::vector<ChannelCompressorState>, maxChannels / 2 - 1> laneStates; // lanes 1 to 3
    juce::MidiBuffer noMidi;
};
} // namespace tessivar::unity
