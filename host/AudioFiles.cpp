#include "AudioFiles.h"

bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "input file not found: " + file.getFullPathName();
        return false;
    }

    auto stream = file.createInputStream();

    if (stream == nullptr)
    {
        error = "cannot read input file: " + file.getFullPathName();
        return false;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
    {
        error = "not an audio file this host reads (" + formats.getWildcardForAllFormats() + "): "
                + file.getFullPathName();
        return false;
    }

    // Unity's speaker modes give an effect 1 to 8 channels.
    if (reader->numChannels < 1 || reader->numChannels > 8)
    {
        error = "input must have 1 to 8 channels, " + file.getFileName() + " has "
                + juce::String (reader->numChannels);
        return false;
    }

    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 384000.0))
    {
        error = "unsupported sample rate " + juce::String (reader->sampleRate) + " in " + file.getFileName();
        return false;
    }

    if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() / 2)
    {
        error = "input file too long: " + file.getFullPathName();
        return false;
    }

    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);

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

    juce::TemporaryFile temp (file);

    {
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
