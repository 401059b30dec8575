#pragma once

#include "UnityEffectInstance.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <thread>

// The editor side of the host, as Unity's generated GUI script drives it: a texture of
// the size the "Size" query reports, one render callback per frame followed by one
// dispatch of JUCE's pending messages, and mouse events in editor coordinates.
class EditorTexture
{
public:
    explicit EditorTexture (UnityEffectInstance& instance);

    int width() const { return w; }
    int height() const { return h; }

    // One host frame: render callback, then the message pump.
    void renderFrame();

    void mouseDown (float x, float y);
    void mouseDrag (float x, float y);
    void mouseUp (float x, float y);

    // The texture the right way up, in JUCE's pixel format.
    juce::Image snapshot() const;

    const std::vector<juce::uint8>& pixels() const { return texture; }

private:
    UnityEffectInstance& instance;
    int id = -1;
    int w = 0, h = 0;
    std::vector<juce::uint8> texture;
};

// Plays audio through an instance from a thread of its own, paced like a sound card.
class RealtimeAudioFeeder
{
public:
    RealtimeAudioFeeder (UnityEffectInstance& instance, juce::AudioBuffer<float> audio, double sampleRate, int blockSize);
    ~RealtimeAudioFeeder();

    juce::int64 blocksProcessed() const { return blocks.load(); }

private:
    void run();

    UnityEffectInstance& instance;
    juce::AudioBuffer<float> material;
    double sampleRate;
    int blockSize;
    std::atomic<bool> stop { false };
    std::atomic<juce::int64> blocks { 0 };
    std::thread thread;
};

struct RenderRequest
{
    juce::String pluginPath;
    juce::File outputFile;
    int frames = 90;
    bool play = false;
    juce::File playFile; // the demo signal when this names no file
    juce::StringArray settings;
    juce::StringArray mouseActions; // "click X,Y" or "drag X1,Y1:X2,Y2"
};

// Parses "click X,Y" / "drag X1,Y1:X2,Y2"; returns false for anything else.
bool parseMouseAction (const juce::String& action, bool& isDrag, juce::Point<float>& from, juce::Point<float>& to);

bool runEditorSession (const RenderRequest& request, juce::String& error);
