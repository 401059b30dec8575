/*
 * Drives one parameterised test from a table of command lines and WAV shapes. For each row the
 * fixture makes an empty temporary directory, wavFile builds the input if the row has one, the
 * placeholders become real paths, and runInProcess collects the exit code and the text of both
 * output streams. The test then checks the exit code, the host's own error lines, the length of
 * the written file and the number of files left behind. The capture swaps the stream buffers of
 * the whole process, so two cases must not run at once in one process.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "HostCommands.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// WAV files whose headers lie and numbers with something wrong in them, each run through
// the host's own command code in this process (so the sanitizer builds see it), with the
// outcome the host must give: refused with one line, read with one line of warning, or
// read as it is.

namespace
{
enum class Outcome { refused, warned, read };

// A RIFF WAV file: the format chunk as given, then a data chunk whose length field says
// `claimedBytes` and which holds `heldBytes` bytes of a ramp, then any extra chunk. A
// format tag of 0 stands for no file at all.
struct WavShape
{
    int formatTag = 1, channels = 2, sampleRate = 48000, bitsPerSample = 16;
    // Two separate lengths, so that a header can promise more than the file holds: claimedBytes
    // goes into the header, heldBytes sets how much is really written.
    juce::uint32 claimedBytes = 0, heldBytes = 0;
    bool trailingChunk = false;
};

juce::MemoryBlock wavFile (const WavShape& shape)
{
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    // Whole bytes per frame by integer division: 16-bit stereo gives 4, 12-bit stereo 24 / 8 = 3,
    // 7-bit stereo 14 / 8 = 1, and 7-bit mono 7 / 8 = 0, a header with no frame size at all.
    const int blockAlign = shape.channels * shape.bitsPerSample / 8;

    out.write ("RIFF", 4);
    // The RIFF length covers the 36 header bytes that follow it plus the claimed data. The sum is
    // made in 64 bits and capped, because a claim close to 4 GB could wrap round in 32: the
    // table's largest, 0xffffffc0, gives 0xffffffe4 and still fits.
    out.writeInt ((int) (juce::uint32) juce::jmin ((juce::int64) 0xffffffff, 36 + (juce::int64) shape.claimedBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort ((short) shape.formatTag);
    out.writeShort ((short) shape.channels);
    out.writeInt (shape.sampleRate);
    out.writeInt (shape.sampleRate * blockAlign);
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) shape.bitsPerSample);
    out.write ("data", 4);
    out.writeInt ((int) shape.claimedBytes);

    // Each byte lies between 0 and 63 (0, 7, 14 and so on to 63, then 6), which keeps the float
    // cases finite: with a top byte of at most 0x3f, four of these bytes read as a 32-bit float
    // stay below 1.
    for (juce::uint32 i = 0; i < shape.heldBytes; ++i)
        out.writeByte ((char) ((i * 7) & 0x3f));

    // Twelve bytes that are not audio. A reader that took everything up to the end of the file as
    // samples would find 4803 stereo 16-bit frames where the data chunk holds 4800.
    if (shape.trailingChunk)
    {
        out.write ("LIST", 4);
        out.writeInt (4);
        out.write ("INFO", 4);
    }

    // The stream may grow the block beyond what was written, and flushing trims it to the true
    // size. It has to happen before the return, or the file could get extra bytes at its end.
    out.flush();
    return bytes;
}

constexpr juce::uint32 stereo16 = 4; // bytes per frame

struct BadInputCase
{
    const char* label;
    std::vector<std::string> args; // "{in}" is the case's WAV file, "{out}" the output
    WavShape wav;
    Outcome outcome;
    juce::int64 frames;   // read or warned: the frames written
    const char* message;  // refused or warned: in the one line
};

// GoogleTest finds this by argument-dependent lookup and shows the label in place of the struct's
// raw contents.
void PrintTo (const BadInputCase& c, std::ostream* os) { *os << c.label; }

struct Captured
{
    int exitCode;
    std::string out, err;
};

// The command line run by the host's own code, with what it prints captured.
Captured runInProcess (const juce::StringArray& args)
{
    std::vector<std::string> storage { "tessivar-host" };

    for (const auto& a : args)
        storage.push_back (a.toStdString());

    std::vector<char*> argv;

    // Pointers are taken only once storage has stopped growing, since a push_back that moves the
    // strings would leave earlier ones dangling. The pointers are writable, as argv's are in main.
    for (auto& s : storage)
        argv.push_back (s.data());

    // Ends the list as main's argv ends. The count passed below comes from storage, so it leaves
    // this entry out.
    argv.push_back (nullptr);

    std::ostringstream out, err;
    // Only text sent through std::cout and std::cerr is caught; anything written straight to the C
    // streams goes past these buffers.
    auto* oldOut = std::cout.rdbuf (out.rdbuf());
    auto* oldErr = std::cerr.rdbuf (err.rdbuf());
    const int code = runHostCommand ((int) storage.size(), argv.data());
    // The old buffers go back before out and err are destroyed, or later output would be written
    // into dead objects.
    std::cout.rdbuf (oldOut);
    std::cerr.rdbuf (oldErr);
    return { code, out.str(), err.str() };
}

juce::StringArray linesFromTheHost (const std::string& text)
{
    juce::StringArray lines;

    // Other code in the process may write to the error stream too, so only lines with the host's
    // prefix count towards the "one line" rule.
    for (const auto& line : juce::StringArray::fromLines (juce::String (text)))
        if (line.startsWith ("tessivar-host: "))
            lines.add (line);

    return lines;
}

class HostBadInput : public ::testing::TestWithParam<BadInputCase>
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name. The directory made from it starts empty, which
        // the file count at the end of the test relies on.
        dir = juce::File::createTempFile ("tessivar-bad-input");
        ASSERT_TRUE (dir.createDirectory());
        in = dir.getChildFile ("in.wav");
        out = dir.getChildFile ("out.wav");
    }

    void TearDown() override { dir.deleteRecursively(); }

    juce::File dir, in, out;
};

TEST_P (HostBadInput, IsRefusedWarnedOrReadAsItHolds)
{
    const auto& c = GetParam();
    const bool hasInput = c.wav.formatTag != 0;

    if (hasInput)
    {
        const auto bytes = wavFile (c.wav);
        ASSERT_TRUE (in.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    juce::StringArray args;

    for (const auto& a : c.args)
        args.add (juce::String (a).replace ("{in}", in.getFullPathName()).replace ("{out}", out.getFullPathName()));

    const auto result = runInProcess (args);
    const auto lines = linesFromTheHost (result.err);

    if (c.outcome == Outcome::refused)
    {
        EXPECT_NE (result.exitCode, 0);
        // An assertion that stops the test, because lines[0] is read next and must exist.
        ASSERT_EQ (lines.size(), 1) << result.err;
        EXPECT_TRUE (lines[0].contains (c.message)) << lines[0];
        EXPECT_FALSE (out.exists());
    }
    else
    {
        ASSERT_EQ (result.exitCode, 0) << result.err;
        ASSERT_EQ (lines.size(), c.outcome == Outcome::warned ? 1 : 0) << result.err;

        if (c.outcome == Outcome::warned)
        {
            EXPECT_TRUE (lines[0].contains ("tessivar-host: warning: ") && lines[0].contains (c.message)) << lines[0];
        }

        juce::WavAudioFormat wav;
        // The reader takes over the stream, and the true has it deleted if opening fails. The
        // reader goes out of scope with this block, so the file is closed before TearDown deletes
        // the directory.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, c.frames);
    }

    // Nothing half-written beside the target.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), (hasInput ? 1 : 0) + (out.exists() ? 1 : 0));
}

const auto refused = Outcome::refused;
const auto warned = Outcome::warned;
const auto read = Outcome::read;

// Must stay above badInputs: both are built at start-up, in the order they are defined here, and
// the table copies this list.
const std::vector<std::string> processIn { "process", "{in}", "-o", "{out}" };

std::vector<std::string> processInWith (std::initializer_list<std::string> more)
{
    auto args = processIn;
    args.insert (args.end(), more);
    return args;
}

// Takes the claim in frames but the held data in bytes, so a row can stop in the middle of a
// frame, as the one with 3 bytes does. The product is 32 bits wide, so claimedFrames may be at
// most 0x3fffffff.
WavShape stereo (juce::uint32 claimedFrames, juce::uint32 heldBytes, bool trailingChunk = false)
{
    WavShape shape;
    shape.claimedBytes = claimedFrames * stereo16;
    shape.heldBytes = heldBytes;
    shape.trailingChunk = trailingChunk;
    return shape;
}

WavShape format (int tag, int channels, int bits, juce::uint32 frames)
{
    WavShape shape;
    shape.formatTag = tag;
    shape.channels = channels;
    shape.bitsPerSample = bits;
    // At least one byte per frame, so that 7-bit mono, which rounds down to 0, still gets 1000
    // bytes of data and is refused for its header, not for being empty.
    shape.claimedBytes = shape.heldBytes = frames * (juce::uint32) juce::jmax (1, channels * bits / 8);
    return shape;
}

const WavShape noFile { 0 };

// Where data is short, the frames expected are the held bytes divided by the frame size: 18956 / 4
// = 4739, and 1073741808 - 4739 = 1073737069 are missing. The wrapping block size is 2^64 + 1,
// which would pass as 1 if it were cut to 64 bits. Rows with noFile show that an option is refused
// without any input file.
const BadInputCase badInputs[] = {
    // WAV files.
    { "A well-formed file", processIn, stereo (4800, 4800 * stereo16), read, 4800, "" },
    { "A chunk after the data", processIn, stereo (4800, 4800 * stereo16, true), read, 4800, "" },
    { "A 19 kB file claiming 4 GB", processIn, stereo (0x3ffffff0u, 18956), warned, 4739,
      "in.wav holds 4739 of the 1073741808 frames its header claims; 1073737069 frames are missing" },
    { "A 19 kB file claiming 64 MiB", processIn, stereo (16 << 20, 18956), warned, 4739, "holds 4739 of the 16777216 frames" },
    // 44 bytes of header and 56 of audio: 14 frames, not the 4800 of silence JUCE's
    // reader would make of it.
    { "A 100-byte file claiming 4800 frames", processIn, stereo (4800, 56), warned, 14,
      "holds 14 of the 4800 frames its header claims; 4786 frames are missing, reading the 14 there" },
    { "A header claiming 4800 frames and no data", processIn, stereo (4800, 0), refused, 0,
      "no audio in in.wav: its header claims 4800 frames and the file holds none" },
    { "Less than one frame of data", processIn, stereo (4800, 3), refused, 0, "no audio in in.wav" },
    { "An empty data chunk", processIn, stereo (0, 0, true), refused, 0, "no audio in in.wav" },
    { "7-bit PCM, stereo", processIn, format (1, 2, 7, 1000), refused, 0,
      "unsupported sample format in in.wav: 7-bit integer; this host reads 8-, 16-, 24- and 32-bit integer and 32-bit float" },
    { "12-bit PCM", processIn, format (1, 2, 12, 1000), refused, 0, "unsupported sample format in in.wav: 12-bit integer" },
    { "16-bit float", processIn, format (3, 1, 16, 1000), refused, 0, "unsupported sample format in in.wav: 16-bit float" },
    { "7-bit PCM, mono (no whole byte per frame)", processIn, format (1, 1, 7, 1000), refused, 0, "not an audio file this host reads" },
    { "24-bit PCM, mono", processIn, format (1, 1, 24, 1000), read, 1000, "" },
    { "32-bit float, stereo", processIn, format (3, 2, 32, 1000), read, 1000, "" },
    { "8-bit PCM, short by half", processIn, [] { auto s = format (1, 1, 8, 1000); s.heldBytes = 500; return s; }(), warned, 500,
      "holds 500 of the 1000 frames" },

    // Numbers.
    { "A plain number with a sign and an exponent", processInWith ({ "--set", "Input=+1.2e1", "--block", "0512" }),
      stereo (480, 480 * stereo16), read, 480, "" },
    { "A value with two points", processInWith ({ "--set", "Input=1.2.3" }), stereo (480, 480 * stereo16), refused, 0,
      "value '1.2.3' for Input is not a number (--set Input=1.2.3)" },
    { "A value with a doubled sign", processInWith ({ "--set", "Input=+-5" }), stereo (480, 480 * stereo16), refused, 0,
      "value '+-5' for Input is not a number (--set Input=+-5)" },
    { "A value with trailing characters", processInWith ({ "--set", "Output=3x" }), stereo (480, 480 * stereo16), refused, 0,
      "value '3x' for Output is not a number (--set Output=3x)" },
    { "A value with only an exponent", processInWith ({ "--set", "Clip Drive=e5" }), stereo (480, 480 * stereo16), refused, 0,
      "value 'e5' for Clip Drive is not a number" },
    { "A block with trailing characters", { "process", "-o", "{out}", "--block", "512x" }, noFile, refused, 0,
      "option --block needs a whole number from 1 to 1048576, got '512x'" },
    { "A block with a sign", { "process", "-o", "{out}", "--block", "+512" }, noFile, refused, 0,
      "option --block needs a whole number from 1 to 1048576, got '+512'" },
    { "A block that wraps around to 1", { "process", "-o", "{out}", "--block", "18446744073709551617" }, noFile, refused, 0,
      "option --block needs a whole number" },
    { "A DSP buffer with a point", { "process", "-o", "{out}", "--dsp-buffer", "1.5" }, noFile, refused, 0,
      "option --dsp-buffer needs a whole number from 1 to 1048576, got '1.5'" },
    { "A sample rate with a doubled sign", { "process", "-o", "{out}", "--sample-rate", "--48000" }, noFile, refused, 0,
      "option --sample-rate needs a rate from 8000 to 384000 Hz, got '--48000'" },
    { "A sample rate with a unit", { "process", "-o", "{out}", "--sample-rate", "48k" }, noFile, refused, 0,
      "option --sample-rate needs a rate from 8000 to 384000 Hz, got '48k'" },
    { "A frame count with trailing characters", { "render", "-o", "{out}", "--frames", "9x" }, noFile, refused, 0,
      "option --frames needs a whole number from 1 to 1048576, got '9x'" },
    { "A click with two points", { "render", "-o", "{out}", "--click", "1.2.3,4" }, noFile, refused, 0,
      "bad mouse action '--click 1.2.3,4'" },
    { "A click with trailing characters", { "render", "-o", "{out}", "--click", "10,20px" }, noFile, refused, 0,
      "bad mouse action '--click 10,20px'" },
    { "A drag with a doubled sign", { "render", "-o", "{out}", "--drag", "1,2:+-3,4" }, noFile, refused, 0,
      "bad mouse action '--drag 1,2:+-3,4'" },
};

// GoogleTest takes only letters, digits and underscores in a test name and needs each to be
// unique, so the labels go through testNameOf and must still differ afterwards.
INSTANTIATE_TEST_SUITE_P (Host, HostBadInput, ::testing::ValuesIn (badInputs),
                          [] (const ::testing::TestParamInfo<BadInputCase>& p) { return testNameOf (p.param.label); });
} // namespace
