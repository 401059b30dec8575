/*
 * Tests the host as a user meets it, by starting the built program and reading its exit code and
 * printed text, and tests the parsing of parameter settings directly against an instance in this
 * process. The command-line tests share a fixture that gives each a temporary directory holding
 * one file that is not audio. runHost starts the program, drains its output and only then asks for
 * the exit code. Files the program writes are read back through JUCE and compared by length, width
 * or exact samples.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "ParameterValues.h"
#include "SharedPluginLibrary.h"

namespace
{
struct RunResult
{
    // Stays -1 if the program could not be started, so that a failed launch never looks like
    // success.
    int exitCode = -1;
    juce::String output;
};

// Arguments go over as a list, so a path or value with spaces needs no quoting. Both output
// streams end up in the one string.
RunResult runHost (const juce::StringArray& args)
{
    juce::StringArray command { TESSIVAR_HOST_PATH };
    command.addArray (args);
    juce::ChildProcess process;
    RunResult result;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;

    // Reading comes before waiting: a child that fills the pipe would block until someone reads
    // it, and a wait placed first would run to its full minute.
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    // JUCE's Windows reader stops when one query finds the pipe empty and the next finds
    // the process gone; what the process wrote and exited between the two is still in the
    // pipe.
    result.output += process.readAllProcessOutput();
    result.exitCode = (int) process.getExitCode();
    return result;
}

// A library that loads but is no Unity plug-in.
juce::String libraryWithoutUnityEntryPoint()
{
   #if JUCE_WINDOWS
    // A system library that can be loaded, so the host gets past the loading step and fails at the
    // entry point lookup.
    return juce::File::getSpecialLocation (juce::File::windowsSystemDirectory).getChildFile ("version.dll").getFullPathName();
   #else
    // The file must exist at this path on the test machine, or the host would stop at an earlier
    // error and the entry point message would not appear.
    return "/lib/x86_64-linux-gnu/libz.so.1";
   #endif
}

class HostCommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = juce::File::createTempFile ("tessivar-host-test");
        ASSERT_TRUE (dir.createDirectory());
        notAudio = dir.getChildFile ("notes.wav");
        // Has the .wav extension but text inside, so it serves both as audio that cannot be read
        // and as a library that cannot be loaded.
        notAudio.replaceWithText ("this is not audio\n");
        out = dir.getChildFile ("out.wav");
    }

    void TearDown() override { dir.deleteRecursively(); }

    juce::File dir, notAudio, out;
};

struct BadInputCase
{
    const char* label;
    std::vector<std::string> args; // "{out}", "{notaudio}" and "{nounity}" are replaced
    const char* expectedMessage;
};

TEST_F (HostCommandLine, BadInputFailsWithOneLineErrorAndWritesNothing)
{
    // Each row needs only a part of the message, enough to tell which check stopped the command.
    // The rows share one directory, which works because none of them may write to it.
    const BadInputCase cases[] = {
        { "missing input", { "process", "/no/such/file.wav", "-o", "{out}" }, "input file not found" },
        { "not audio", { "process", "{notaudio}", "-o", "{out}" }, "not an audio file" },
        { "unknown parameter", { "process", "-o", "{out}", "--set", "Threshold=3" }, "parameters: Input, Output, Attack" },
        { "out of range", { "process", "-o", "{out}", "--set", "Input=51" }, "outside Input's range -20.0 to 50.0 dB" },
        { "not a number", { "process", "-o", "{out}", "--set", "Attack=fast" }, "is not a number" },
        { "unknown choice", { "process", "-o", "{out}", "--set", "Ratio=3:1" },
          "choices: 2:1, 4:1, 8:1, 12:1, 20:1, All Buttons In" },
        { "library not loadable", { "process", "-o", "{out}", "--plugin", "{notaudio}" }, "cannot load plug-in library" },
        { "library without entry point", { "process", "-o", "{out}", "--plugin", "{nounity}" },
          "lacks the entry point UnityGetAudioEffectDefinitions" },
        { "missing library", { "info", "--plugin", "/no/such/lib.so" }, "plug-in library not found" },
        { "unknown command", { "mangle" }, "commands: info, process, render" },
        { "bad block size", { "process", "-o", "{out}", "--block", "0" }, "--block needs a whole number" },
        { "bad mouse action", { "render", "-o", "{out}", "--click", "10" }, "bad mouse action" },
    };

    for (const auto& c : cases)
    {
        juce::StringArray args;

        for (auto a : c.args)
            args.add (juce::String (a).replace ("{out}", out.getFullPathName()).replace ("{notaudio}", notAudio.getFullPathName())
                                          .replace ("{nounity}", libraryWithoutUnityEntryPoint()));

        const auto result = runHost (args);
        EXPECT_NE (result.exitCode, 0) << c.label;
        EXPECT_TRUE (result.output.contains (c.expectedMessage)) << c.label << ": " << result.output;
        // The text holds both streams, so this also shows that nothing was printed ahead of the
        // error.
        EXPECT_TRUE (result.output.startsWith ("tessivar-host: ")) << c.label << ": " << result.output;
        EXPECT_FALSE (out.exists()) << c.label;
        // Nothing half-written beside the target either.
        EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 1) << c.label;
    }
}

// With no input file named, the command processes its built-in demo. The block size of 333 does
// not divide the demo's 288000 frames: 864 blocks cover 287712 and leave 288, so the exact length
// checked below shows that the short last block is neither dropped nor padded.
TEST_F (HostCommandLine, ProcessWritesTheDemoAndRereadsAsTheSameLength)
{
    const auto result = runHost ({ "process", "-o", out.getFullPathName(), "--set", "Input=12", "--block", "333" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("peak in -1.00 dBFS")) << result.output;
    EXPECT_TRUE (result.output.contains ("largest gain reduction seen")) << result.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (out));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, 6 * 48000);
}

// The expected strings include the column spacing, so a change in the layout of the listing fails
// here as well as a change in the values.
TEST_F (HostCommandLine, InfoListsTheDefinition)
{
    const auto result = runHost ({ "info" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("effect   audioplugin_Tessivar"));
    EXPECT_TRUE (result.output.contains ("version  0x10103"));
    EXPECT_TRUE (result.output.contains ("takes    1 to 8 channels, in equal to out")) << result.output;
    EXPECT_TRUE (result.output.contains ("editor   yes, 1100 x 630"));
    // 4:1 is the second of six choices, which puts it at 1 / 5 = 0.2 on the normalised scale.
    EXPECT_TRUE (result.output.contains ("Ratio        unit \"\"     default 0.2000000  (4:1)"));
}

// A file of a Unity speaker mode's width comes back as wide, each channel processed as
// the same channel of a stereo file is.
TEST_F (HostCommandLine, ProcessKeepsAFivePointOneFileSixChannelsWide)
{
    constexpr int frames = 24000;
    const auto writeFile = [] (const juce::File& file, int numChannels)
    {
        juce::AudioBuffer<float> audio (numChannels, frames);

        // Level and pitch depend only on the channel number, so channels 0 and 1 are the same in
        // the wide and the stereo file. Levels run from 0.5 to 0.9, below full scale, and no two
        // channels are alike, so a swap of the first two would show.
        for (int c = 0; c < numChannels; ++c)
            for (int n = 0; n < frames; ++n)
                audio.setSample (c, n, (0.5f + 0.08f * (float) c) * std::sin (0.01f * (float) ((c + 1) * n)));

        juce::WavAudioFormat wav;
        // JUCE writes 32-bit WAV as float, so samples are not rounded on the way to disk. The
        // writer is destroyed when the lambda returns, which completes the file before the host
        // opens it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), 48000.0, (unsigned int) numChannels, 32, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, frames);
    };

    const auto readFile = [] (const juce::File& file, juce::AudioBuffer<float>& audio)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            return false;

        // Sized from the file and not from what the test expects, so that a wrong width or length
        // reaches the checks below.
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        return reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    };

    const auto wide = dir.getChildFile ("wide.wav"), stereo = dir.getChildFile ("stereo.wav");
    const auto stereoOut = dir.getChildFile ("stereo-out.wav");
    ASSERT_TRUE (writeFile (wide, 6));
    ASSERT_TRUE (writeFile (stereo, 2));

    const auto result = runHost ({ "process", wide.getFullPathName(), "-o", out.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("(6 ch, 24000 frames")) << result.output;
    ASSERT_EQ (runHost ({ "process", stereo.getFullPathName(), "-o", stereoOut.getFullPathName() }).exitCode, 0);

    juce::AudioBuffer<float> wideIn, wideOut, stereoProcessed;
    ASSERT_TRUE (readFile (wide, wideIn));
    ASSERT_TRUE (readFile (out, wideOut));
    ASSERT_TRUE (readFile (stereoOut, stereoProcessed));
    // Width and length are settled first, because the comparisons below read six channels of that
    // many floats straight from memory.
    ASSERT_EQ (wideOut.getNumChannels(), 6);
    ASSERT_EQ (wideOut.getNumSamples(), frames);

    for (int c = 0; c < 6; ++c)
    {
        // Channels 2 to 5 have no stereo counterpart to be compared with, so a difference from
        // their input is what shows they were not just passed through.
        const bool changed = std::memcmp (wideOut.getReadPointer (c), wideIn.getReadPointer (c), sizeof (float) * frames) != 0;
        EXPECT_TRUE (changed) << "channel " << c << " was not processed";
    }

    // Compared bit for bit: the wider layout must not alter the result of the first two channels
    // at all.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (wideOut.getReadPointer (c), stereoProcessed.getReadPointer (c), sizeof (float) * frames), 0)
            << "channel " << c;
}

struct SettingCase
{
    const char* assignment;
    int index;
    const char* shownText;
};

// Values given in the parameter's own unit or choice text reach the instance as the
// normalised value that shows that text.
TEST (ParameterSettings, UnitValuesAndChoicesMapToTheirNormalisedValues)
{
    auto& library = sharedPluginLibrary();
    UnityEffectInstance instance (library, 48000, 1024);

    // Between them the rows cover a name in another case, a unit written after the number, the
    // lower end of Input's range, and choices matched whatever their case.
    const SettingCase cases[] = {
        { "Input=15", 0, "15.0" },      { "input=-20", 0, "-20.0" },     { "Output=8dB", 1, "8.0" },
        { "Attack=0.158", 2, "0.158" }, { "Release=1100", 3, "1100" },   { "Ratio=8:1", 4, "8:1" },
        { "Ratio=all buttons in", 4, "All Buttons In" }, { "SC HPF=86", 5, "86" },
        { "Power=Off", 6, "Off" },      { "Clip Drive=24", 7, "24.0" },  { "Ext SC=On", 10, "On" },
    };

    for (const auto& c : cases)
    {
        ParameterSetting setting;
        juce::String error;
        ASSERT_TRUE (parseParameterSetting (instance, c.assignment, setting, error)) << c.assignment << ": " << error;
        EXPECT_EQ (setting.index, c.index) << c.assignment;
        // Turning the normalised value back into text checks the mapping without writing its
        // formula into the test.
        EXPECT_EQ (parameterTextAt (instance, setting.index, setting.normalised), c.shownText) << c.assignment;
    }

    // A rejected list applies nothing, not even its good entries.
    juce::String error;
    // The good entry stands first, so code that applied settings as it parsed them would have
    // changed Input before it met the unknown ratio.
    const auto before = instance.getParameter (0);
    EXPECT_FALSE (applyParameterSettings (instance, { "Input=10", "Ratio=5:1" }, error));
    EXPECT_EQ (instance.getParameter (0), before);
}
} // namespace
