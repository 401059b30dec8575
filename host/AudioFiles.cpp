#include "AudioFiles.h"

namespace
{
// The frames the file really holds, which a header may overstate: JUCE's readers take
// the length from the header and fill whatever the file lacks with silence. A memory
// map of the data is cut at the file's end, so the frames it covers are the frames there.
juce::int64 framesInFile (juce::AudioFormat& format, const juce::File& file)
{
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));

    if (mapped == nullptr || ! mapped->mapEntireFile())
        return 0;

    return mapped->getMappedSection().getEnd();
}

// JUCE's readers decode these sample sizes; others (7-bit PCM and the like) pass its
// checks but come out as whatever the buffer held before.
bool isReadableSampleFormat (const juce::AudioFormatReader& reader)
{
    if (reader.usesFloatingPointData)
        return reader.bitsPerSample == 32;

    return reader.bitsPerSample == 8 || reader.bitsPerSample == 16 || reader.bitsPerSample == 24 || reader.bitsPerSample == 32;
}
} // namespace

bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error,
                    juce::String& warning)
{
    if (! file.existsAsFile())
    {
        error = "input file not found: " + file.getFullPathName();
        return false;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto stream = file.createInputStream();

    if (stream == nullptr)
    {
        error = "cannot read input file: " + file.getFullPathName();
        return false;
    }

    // As the format manager tries them, but keeping the format that reads the file.
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioFormat* format = nullptr;

    for (auto* candidate : formats)
    {
        reader.reset (candidate->createReaderFor (stream.get(), false));

        if (reader != nullptr)
        {
            stream.release(); // the reader owns it now
            format = candidate;
            break;
        }

        stream->setPosition (0);
    }

    if (reader == nullptr)
    {
        error = "not an audio file this host reads (" + formats.getWildcardForAllFormats() + "): "
                + file.getFullPathName();
        return false;
    }

    if (! isReadableSampleFormat (*reader))
    {
        error = "unsupported sample format in " + file.getFileName() + ": " + juce::String (reader->bitsPerSample) + "-bit "
                + (reader->usesFloatingPointData ? "float" : "integer")
                + "; this host reads 8-, 16-, 24- and 32-bit integer and 32-bit float samples";
        return false;
    }

    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = "input must have one or two channels, " + file.getFileName() + " has "
                + juce::String (reader->numChannels);
        return false;
    }

    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 384000.0))
    {
        error = "unsupported sample rate " + juce::String (reader->sampleRate) + " in " + file.getFileName();
        return false;
    }

    const auto claimed = reader->lengthInSamples;
    const auto held = juce::jmin (claimed, framesInFile (*format, file));

    if (held <= 0)
    {
        error = "no audio in " + file.getFileName() + ": its header claims " + juce::String (claimed)
                + " frames and the file holds none";
        return false;
    }

    if (held > (juce::int64) std::numeric_limits<int>::max() / 2)
    {
        error = "input file too long: " + file.getFullPathName();
        return false;
    }

    if (held < claimed)
        warning = file.getFileName() + " holds " + juce::String (held) + " of the " + juce::String (claimed)
                  + " frames its header claims; " + juce::String (claimed - held) + " frames are missing, reading the "
                  + juce::String (held) + " there";

    buffer.setSize ((int) reader->numChannels, (int) held);

    if (! reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true))
    {
        error = "cannot decode input file: " + file.getFullPathName();
        return false;
    }

    sampleRate = reader->sampleRate;
    return true;
}

bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, juce::String& error)
{
    if (! file.getParentDirectory().isDirectory())
    {
        error = "output folder does not exist: " + file.getParentDirectory().getFullPathName();
        return false;
    }

    // Deletes its file when it goes out of scope, so each early return below leaves an existing
    // target as it was.
    juce::TemporaryFile temp (file);

    {
        // The inner scope ends the writer and its stream before the move: the file must be
        // complete and closed by then.
        auto stream = temp.getFile().createOutputStream();

        if (stream == nullptr)
        {
            error = "cannot write output file: " + file.getFullPathName();
            return false;
        }

        juce::WavAudioFormat wav;
        // 32-bit float keeps every processed sample exactly as the plug-in produced it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 32, {}, 0));

        // A failed creation leaves the stream with its unique_ptr, which deletes it. That is why
        // release() comes only after this test; without it, both owners would delete the stream on
        // success.
        if (writer == nullptr)
        {
            error = "cannot create a WAV writer for " + file.getFullPathName();
            return false;
        }

        stream.release(); // the writer owns the stream now

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
        {
            error = "cannot write output file: " + file.getFullPathName();
            return false;
        }
    }

    if (! temp.overwriteTargetFileWithTemporary())
    {
        error = "cannot move the finished output into place: " + file.getFullPathName();
        return false;
    }

    return true;
}
