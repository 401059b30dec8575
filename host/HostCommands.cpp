/*
 * Turns a command line into one options record and carries out one of three commands: describing
 * the plug-in, running audio through it block by block, or passing a render request to the editor
 * session. The command word is read first because it decides whether a bare argument may name an
 * input and whether an output is required. Helpers report failure by a false or null return plus
 * an error text; the exit status is then 1, or 2 with the usage text when the command line could
 * not be parsed. Results go to stdout, while warnings, errors and progress go to stderr, which
 * keeps piped output free of them.
 */
#include "HostCommands.h"

#include "AudioFiles.h"
#include "AudioSummary.h"
#include "DemoSignal.h"
#include "EditorSession.h"
#include "ParameterValues.h"
#include "UnityEffectInstance.h"

#include <cmath>
#include <iostream>

namespace
{
const char* usage =
    "usage:\n"
    "  tessivar-host info [--plugin LIB]\n"
    "  tessivar-host process [INPUT] -o OUTPUT.wav [--set NAME=VALUE]... [--block N] [--dsp-buffer N]\n"
    "                        [--sample-rate HZ] [--plugin LIB]\n"
    "  tessivar-host render -o OUTPUT.png [--frames N] [--play INPUT | --demo] [--set NAME=VALUE]...\n"
    "                       [--click X,Y]... [--drag X1,Y1:X2,Y2]... [--plugin LIB]\n"
    "Without INPUT, process uses a built-in demo signal. VALUE is in the parameter's own unit\n"
    "(e.g. --set Input=12) or one of its choices (e.g. --set Ratio=8:1, --set Power=Off).\n";

struct Options
{
    juce::String command;
    juce::String input;
    juce::String output;
    juce::String plugin { TESSIVAR_PLUGIN_PATH };
    juce::StringArray settings;
    juce::StringArray mouseActions;
    int hostBlock = 1024;
    int dspBuffer = 1024;
    int frames = 90;
    double sampleRate = 48000.0;
    bool demo = false;
    bool play = false;
};

// Returns the failure status itself, so a command can report and leave in one statement.
int fail (const juce::String& message)
{
    std::cerr << "tessivar-host: " << message << std::endl;
    return 1;
}

// Digits only: no sign, point or trailing characters, and few enough that the value
// cannot wrap around into the range.
bool parseInt (const juce::String& text, int low, int high, int& value)
{
    // Nine digits reach at most 999999999, which fits an int. The length test counts leading zeros
    // too, so "0000000012" is refused although its value is 12.
    if (text.isEmpty() || text.length() > 9 || ! text.containsOnly ("0123456789"))
        return false;

    const auto v = text.getLargeIntValue();

    if (v < low || v > high)
        return false;

    // Written on success alone: a refused text leaves the caller's default in place.
    value = (int) v;
    return true;
}

bool parseOptions (int argc, char* argv[], Options& options, juce::String& error)
{
    if (argc < 2)
    {
        error = "no command given";
        return false;
    }

    options.command = argv[1];

    if (options.command != "info" && options.command != "process" && options.command != "render")
    {
        error = "unknown command '" + options.command + "'; commands: info, process, render";
        return false;
    }

    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg (juce::CharPointer_UTF8 (argv[i]));
        // Advances the loop's own index, so the value is not read again as an argument. The next
        // argument is taken whatever it looks like, even with a leading dash, which is how a
        // setting such as a negative number's text can pass through.
        const auto needValue = [&] (juce::String& value) -> bool
        {
            if (i + 1 >= argc)
            {
                error = "option " + arg + " needs a value";
                return false;
            }

            value = juce::String (juce::CharPointer_UTF8 (argv[++i]));
            return true;
        };

        juce::String value;

        if (arg == "-o" || arg == "--output")
        {
            if (! needValue (options.output))
                return false;
        }
        else if (arg == "--plugin")
        {
            if (! needValue (options.plugin))
                return false;
        }
        else if (arg == "--set")
        {
            if (! needValue (value))
                return false;
            options.settings.add (value);
        }
        else if (arg == "--block" || arg == "--dsp-buffer" || arg == "--frames")
        {
            if (! needValue (value))
                return false;

            // A reference to the chosen field, so one range check and one message serve all three
            // options.
            auto& target = arg == "--block" ? options.hostBlock : (arg == "--dsp-buffer" ? options.dspBuffer : options.frames);

            if (! parseInt (value, 1, 1 << 20, target))
            {
                error = "option " + arg + " needs a whole number from 1 to 1048576, got '" + value + "'";
                return false;
            }
        }
        else if (arg == "--sample-rate")
        {
            int rate = 0;

            if (! needValue (value))
                return false;

            if (! parseInt (value, 8000, 384000, rate))
            {
                error = "option --sample-rate needs a rate from 8000 to 384000 Hz, got '" + value + "'";
                return false;
            }

            options.sampleRate = rate;
        }
        else if (arg == "--click" || arg == "--drag")
        {
            if (! needValue (value))
                return false;
            // Dropping the two dashes turns "--click" with "10,20" into "click 10,20", the form
            // the mouse action parser reads. Clicks and drags share one list and so keep their
            // order on the command line.
            options.mouseActions.add (arg.substring (2) + " " + value);
        }
        else if (arg == "--play")
        {
            // Shares the field that holds the bare INPUT of the process command.
            if (! needValue (options.input))
                return false;
            options.play = true;
        }
        else if (arg == "--demo")
        {
            options.demo = true;
            options.play = true;
        }
        else if (arg.startsWith ("-"))
        {
            error = "unknown option '" + arg + "'";
            return false;
        }
        else if (options.command == "process" && options.input.isEmpty())
        {
            options.input = arg;
        }
        else
        {
            error = "unexpected argument '" + arg + "'";
            return false;
        }
    }

    if (options.command != "info" && options.output.isEmpty())
    {
        error = "missing -o OUTPUT";
        return false;
    }

    return true;
}

juce::File resolvePath (const juce::String& path)
{
    // An absolute path comes back unchanged, since getChildFile resolves just relative ones
    // against the working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

std::unique_ptr<UnityPluginLibrary> loadPlugin (const Options& options, juce::String& error)
{
    // The loader refuses a bare file name without a separator. Making the path absolute first lets
    // a name such as "plugin.so" mean the file in the working directory.
    return UnityPluginLibrary::load (resolvePath (options.plugin).getFullPathName(), error);
}

int runInfo (const Options& options)
{
    juce::String error;
    // Declared before the instance below so that it is destroyed after it: the instance's
    // destructor still calls through the library's definition.
    auto library = loadPlugin (options, error);

    if (library == nullptr)
        return fail (error);

    const auto& def = library->definition();
    std::cout << "effect   " << def.name << "\n"
              << "version  0x" << juce::String::toHexString ((int) def.pluginVersion).paddedLeft ('0', 5) << "\n"
              << "api      0x" << juce::String::toHexString ((int) def.apiVersion) << "\n"
              << "channels " << def.channels << "\n"
              << "parameters " << def.numParameters << "\n";

    // The editor query and the parameter texts go through callbacks that take a state record, so
    // even a listing needs a created instance. No audio is processed here.
    UnityEffectInstance instance (*library, 48000, 1024);

    std::cout << "editor   " << (instance.hasEditor() ? "yes" : "no");
    if (instance.hasEditor())
    {
        const auto size = instance.editorSize();
        std::cout << ", " << size[0] << " x " << size[1];
    }
    std::cout << "\n";

    for (int i = 0; i < instance.numParameters(); ++i)
    {
        const auto& p = instance.parameter (i);
        // The default is in normalised form; the text in brackets is what the plug-in shows at
        // that position, in the parameter's own terms.
        std::cout << juce::String (i).paddedLeft (' ', 2) << "  " << juce::String (p.name).paddedRight (' ', 12)
                  << " unit " << juce::String (p.unit).quoted().paddedRight (' ', 6)
                  << " default " << juce::String (p.defaultVal, 7).paddedRight (' ', 10)
                  << " (" << parameterTextAt (instance, i, p.defaultVal) << ")\n";
    }

    return 0;
}

void printProgress (juce::int64 done, juce::int64 total)
{
    const int width = 40;
    // The 64-bit counts keep the multiplication from overflowing, and the floor of 1 avoids
    // dividing by zero. With 480000 of 1440000 frames done, 40 * 480000 / 1440000 gives 13 marks
    // and the percentage is 33.
    const auto filled = (int) (width * done / juce::jmax ((juce::int64) 1, total));
    // The carriage return without a newline redraws the bar over the previous one; the caller ends
    // the line when it is finished.
    std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), ' ') << "] "
              << (int) (100 * done / juce::jmax ((juce::int64) 1, total)) << "%" << std::flush;
}

int runProcess (const Options& options)
{
    juce::AudioBuffer<float> input;
    double sampleRate = options.sampleRate;
    juce::String error, warning;

    if (options.input.isNotEmpty())
    {
        if (! readAudioFile (resolvePath (options.input), input, sampleRate, error, warning))
            return fail (error);

        if (warning.isNotEmpty())
            std::cerr << "tessivar-host: warning: " << warning << std::endl;
    }
    else
    {
        input = makeDemoSignal (sampleRate);
    }

    const auto outputFile = resolvePath (options.output);

    // Tested before the plug-in is loaded and the audio processed, so an unusable target fails
    // before the long work.
    if (outputFile.isDirectory())
        return fail ("output path is a folder: " + outputFile.getFullPathName());

    auto library = loadPlugin (options, error);

    if (library == nullptr)
        return fail (error);

    UnityEffectInstance instance (*library, (juce::uint32) std::lround (sampleRate), (juce::uint32) options.dspBuffer);

    // Must come before the first block, so that the whole output is made with the requested
    // settings.
    if (! applyParameterSettings (instance, options.settings, error))
        return fail (error);

    const int channels = input.getNumChannels();
    const int frames = input.getNumSamples();
    juce::AudioBuffer<float> output (channels, frames);
    // Scratch space for one full interleaved block, reused throughout; a shorter last block uses
    // just the front of it.
    std::vector<float> in ((size_t) options.hostBlock * (size_t) channels), out (in.size());
    // True above 30 seconds of audio: at 48000 Hz, from 1440001 frames on.
    const bool showProgress = frames > sampleRate * 30.0;

    for (int pos = 0; pos < frames; pos += options.hostBlock)
    {
        // The last block takes what is left: 2500 frames in blocks of 1024 run as 1024, 1024 and
        // 452.
        const int n = juce::jmin (options.hostBlock, frames - pos);

        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                in[(size_t) (i * channels + c)] = input.getSample (c, pos + i);

        instance.process (in.data(), out.data(), n, channels);

        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                output.setSample (c, pos + i, out[(size_t) (i * channels + c)]);

        // Redraws on block 0 and then at intervals of 64 blocks, to keep console output from
        // slowing the run.
        if (showProgress && (pos / options.hostBlock) % 64 == 0)
            printProgress (pos + n, frames);
    }

    if (showProgress)
    {
        // The last redraw inside the loop may fall short of the end, so the full bar is drawn once
        // more.
        printProgress (frames, frames);
        std::cerr << std::endl;
    }

    if (! writeWavFile (outputFile, output, sampleRate, error))
        return fail (error);

    const auto summary = summariseProcessing (input, output, sampleRate);
    std::cout << "wrote " << outputFile.getFullPathName() << " (" << channels << " ch, " << frames << " frames, "
              << sampleRate << " Hz)\n"
              << describeSummary (summary) << std::endl;
    return 0;
}
} // namespace

namespace
{
int runCommand (int argc, char* argv[])
{
    Options options;
    juce::String error;

    // Handled before parsing, which would reject either spelling as an unknown command.
    if (argc >= 2 && (juce::String (argv[1]) == "--help" || juce::String (argv[1]) == "-h"))
    {
        std::cout << usage;
        return 0;
    }

    if (! parseOptions (argc, argv, options, error))
    {
        std::cerr << "tessivar-host: " << error << "\n" << usage;
        return 2;
    }

    if (options.command == "info")
        return runInfo (options);

    if (options.command == "process")
        return runProcess (options);

    RenderRequest request;
    request.pluginPath = resolvePath (options.plugin).getFullPathName();
    request.outputFile = resolvePath (options.output);
    request.frames = options.frames;
    request.play = options.play;
    // An empty File asks the session for the demo signal. The demo option wins over a file given
    // with --play, in whichever order they came.
    request.playFile = options.demo ? juce::File() : (options.input.isNotEmpty() ? resolvePath (options.input) : juce::File());
    request.settings = options.settings;
    request.mouseActions = options.mouseActions;

    if (! runEditorSession (request, error))
        return fail (error);

    std::cout << "wrote " << request.outputFile.getFullPathName() << std::endl;
    return 0;
}
} // namespace

int runHostCommand (int argc, char* argv[])
{
    // Caught here, an exception unwinds the command's objects, so a half-written output's
    // temporary file is deleted rather than left beside the target.
    try
    {
        return runCommand (argc, argv);
    }
    catch (const std::bad_alloc&)
    {
        // This handler has to precede the next one: bad_alloc derives from std::exception and
        // would be caught there instead.
        return fail ("out of memory");
    }
    catch (const std::exception& e)
    {
        return fail (juce::String ("failed: ") + e.what());
    }
}
