#include "TessivarAudioProcessor.h"

#include "TessivarAudioProcessorEditor.h"

#include "JuceCompat.h"

#include <cfloat>
#include <cmath>

namespace
{
// The layout defaults as raw values, in layout order. A raw value that is not a finite
// number stands in for its default for the block that reads it.
constexpr float rawDefaults[] = { 0.0f, 0.0f, 0.8f, 50.0f, 1.0f, 20.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f };

constexpr float levelOffset = 1.0e-8f;
constexpr float thresholdDb = -12.0f;

// A detector magnitude (offset included) at or below this is under the threshold:
// 20 log10 (0.25) = -12.04 dB. Such samples need no logarithm.
constexpr float belowThresholdMagnitude = 0.25f;

// Beyond this magnitude a sample is as good as infinite: the chain takes it, like a
// non-finite one, as silence, which keeps every gain, filter and memory finite.
constexpr float largestChainSample = 1.0e18f;

inline float levelDbOfMagnitude (float magnitude) noexcept
{
    return juce::Decibels::gainToDecibels (magnitude + levelOffset);
}

inline float gainOfDb (float db) noexcept { return juce::Decibels::decibelsToGain (db); }

inline float chainSample (float v) noexcept { return std::abs (v) <= largestChainSample ? v : 0.0f; }

// Largest finite magnitude of the samples; non-finite ones read as silence.
inline float peakMagnitude (const float* samples, int numSamples, float peak) noexcept
{
    for (int j = 0; j < numSamples; ++j)
    {
        const float m = std::abs (samples[j]);
        peak = m <= FLT_MAX && m > peak ? m : peak;
    }

    return peak;
}

int ratioModeFromRawValue (float value) noexcept
{
    // Truncation toward zero; values too large for an int select All Buttons In all the same.
    return ratioModeFromChoiceIndex (value > -1.0f && value < 6.0f ? (int) value : -1);
}

struct BlockPeaks
{
    float inputMagnitude = 0.0f;
    float outputMagnitude = 0.0f;
    float gainReductionDb = 0.0f;
    float clipActivity = 0.0f;
};

enum class ClipKind { off, limit, softClip };

// One main channel handed to the chain.
struct ChannelRun
{
    ChannelCompressorState* state;
    float* samples;
    const float* sidechain; // null unless the detector listens to the sidechain
};

// Samples are run in chunks, stage by stage. A stage that calls the maths library makes
// one call per sample on values that do not depend on each other and carries nothing
// from sample to sample, so the processor can overlap the calls; the cheap recurrences
// (filter, envelope, DC blocker, limiter, clip meter) run in loops without calls, two
// channels side by side where there are two, so their latencies overlap as well. Every
// sample goes through exactly the operations of the plain per-sample chain.
constexpr int chunkSize = 64;

// Up to two channels through the whole chain with Power on. The loops are specialised on
// the block-constant switches so the per-sample path carries no branch on them.
template <int numChannels, bool external, bool filtered, bool allButtonsIn, ClipKind clip>
void runChain (const ChannelRun* runs, int numSamples, BlockPeaks& peaks) noexcept
{
    constexpr int nc = numChannels;
    const float saturationSlope = allButtonsIn ? 1.4f : 0.6f;

    ChannelCompressorState* st[nc];
    float inputGain[nc], outputGain[nc], attackCoeff[nc], releaseCoeff[nc], reductionPerDb[nc], saturationBase[nc],
        dcCoeff[nc], clipDriveGain[nc], ceiling[nc];

    for (int c = 0; c < nc; ++c)
    {
        auto& s = *runs[c].state;
        st[c] = &s;
        inputGain[c] = s.inputGain;
        outputGain[c] = s.outputGain;
        attackCoeff[c] = s.attackCoeff;
        releaseCoeff[c] = s.releaseCoeff;
        reductionPerDb[c] = 1.0f - 1.0f / s.ratio;
        saturationBase[c] = s.saturationBase;
        dcCoeff[c] = s.dcCoeff;
        clipDriveGain[c] = s.clipDriveGain;
        ceiling[c] = s.clipCeiling;
    }

    float xg[nc][chunkSize], value[nc][chunkSize], gain[nc][chunkSize];

    for (int offset = 0; offset < numSamples; offset += chunkSize)
    {
        const int n = std::min (chunkSize, numSamples - offset);

        // Input gain; the input meter reads the raw samples.
        {
            float peak = peaks.inputMagnitude;

            for (int c = 0; c < nc; ++c)
            {
                const float* x = runs[c].samples + offset;

                for (int j = 0; j < n; ++j)
                {
                    const float rawMagnitude = std::abs (x[j]);
                    peak = rawMagnitude <= FLT_MAX && rawMagnitude > peak ? rawMagnitude : peak;
                    xg[c][j] = chainSample (x[j]) * inputGain[c];
                }
            }

            peaks.inputMagnitude = peak;
        }

        // Detector, through the sidechain high-pass.
        for (int j = 0; j < n; ++j)
        {
            for (int c = 0; c < nc; ++c)
            {
                float d;

                if constexpr (external)
                    d = chainSample (runs[c].sidechain[offset + j]);
                else
                    d = xg[c][j];

                if constexpr (filtered)
                    d = st[c]->scFilter.processSample (d);

                value[c][j] = std::abs (d) + levelOffset;
            }
        }

        // Hard knee at the fixed threshold; quiet detector samples skip the logarithm.
        for (int c = 0; c < nc; ++c)
        {
            for (int j = 0; j < n; ++j)
            {
                const float magnitude = value[c][j];
                float target = 0.0f;

                if (magnitude > belowThresholdMagnitude)
                {
                    const float over = juce::Decibels::gainToDecibels (magnitude) - thresholdDb;

                    if (over > 0.0f)
                        target = over * reductionPerDb[c];
                }

                value[c][j] = target;
            }

            if constexpr (allButtonsIn)
                for (int j = 0; j < n; ++j)
                    if (value[c][j] > 0.0f)
                        value[c][j] = value[c][j] * (1.0f + 0.35f * std::tanh (0.08f * value[c][j]));
        }

        // Envelope of the gain reduction.
        {
            float envelopeDb[nc];
            float peak = peaks.gainReductionDb;

            for (int c = 0; c < nc; ++c)
                envelopeDb[c] = st[c]->envelopeDb;

            for (int j = 0; j < n; ++j)
            {
                for (int c = 0; c < nc; ++c)
                {
                    const float target = value[c][j];
                    const float k = target > envelopeDb[c] ? attackCoeff[c] : releaseCoeff[c];
                    envelopeDb[c] = target + k * (envelopeDb[c] - target);
                    value[c][j] = envelopeDb[c];
                    peak = envelopeDb[c] > peak ? envelopeDb[c] : peak;
                }
            }

            for (int c = 0; c < nc; ++c)
                st[c]->envelopeDb = envelopeDb[c];

            peaks.gainReductionDb = peak;
        }

        // 10^0 is exactly 1: no gain reduction needs no power.
        for (int c = 0; c < nc; ++c)
            for (int j = 0; j < n; ++j)
                gain[c][j] = value[c][j] > 0.0f ? gainOfDb (-value[c][j]) : 1.0f;

        // Saturation growing with the gain reduction, the DC blocker that removes the
        // offset of its even term, and the Output gain.
        {
            float dcX1[nc], dcY1[nc];

            for (int c = 0; c < nc; ++c)
            {
                dcX1[c] = st[c]->dcX1;
                dcY1[c] = st[c]->dcY1;
            }

            for (int j = 0; j < n; ++j)
            {
                for (int c = 0; c < nc; ++c)
                {
                    const float y = gain[c][j] * xg[c][j];
                    const float amount = juce::jlimit (0.0f, 1.0f, juce::jlimit (0.0f, 100.0f, saturationSlope * value[c][j] + saturationBase[c]) * 0.01f);
                    const float a = juce::jlimit (-2.5f, 2.5f, y);
                    const float a2 = a * a;
                    const float a3 = a2 * a;
                    const float saturated = y + 0.15f * amount * a2 - 0.08f * amount * a3;

                    const float blocked = saturated - dcX1[c] + dcCoeff[c] * dcY1[c];
                    dcX1[c] = saturated;
                    dcY1[c] = blocked;

                    xg[c][j] = blocked * outputGain[c];
                }
            }

            for (int c = 0; c < nc; ++c)
            {
                st[c]->dcX1 = dcX1[c];
                st[c]->dcY1 = dcY1[c];
            }
        }

        // Clip stage; xg now holds its input.
        float outputPeak = peaks.outputMagnitude;

        if constexpr (clip == ClipKind::off)
        {
            for (int c = 0; c < nc; ++c)
            {
                float* x = runs[c].samples + offset;

                for (int j = 0; j < n; ++j)
                {
                    x[j] = xg[c][j];
                    const float m = std::abs (xg[c][j]);
                    outputPeak = m > outputPeak ? m : outputPeak;
                }
            }
        }
        else
        {
            if constexpr (clip == ClipKind::softClip)
            {
                for (int c = 0; c < nc; ++c)
                {
                    for (int j = 0; j < n; ++j)
                        gain[c][j] = std::tanh (xg[c][j] * clipDriveGain[c]);

                    st[c]->clipPrev = gain[c][n - 1];
                }
            }
            else
            {
                float clipPrev[nc];

                for (int c = 0; c < nc; ++c)
                    clipPrev[c] = st[c]->clipPrev;

                for (int j = 0; j < n; ++j)
                {
                    for (int c = 0; c < nc; ++c)
                    {
                        float v = juce::jlimit (-ceiling[c], ceiling[c], xg[c][j] * clipDriveGain[c]);
                        const float m = std::max (std::abs ((v + clipPrev[c]) * 0.5f), std::abs (v));

                        if (m > ceiling[c])
                            v = v * ceiling[c] / m;

                        clipPrev[c] = v;
                        gain[c][j] = v;
                    }
                }

                for (int c = 0; c < nc; ++c)
                    st[c]->clipPrev = clipPrev[c];
            }

            float clipMeter[nc];
            float clipPeak = peaks.clipActivity;

            for (int c = 0; c < nc; ++c)
                clipMeter[c] = st[c]->clipMeter;

            for (int j = 0; j < n; ++j)
            {
                for (int c = 0; c < nc; ++c)
                {
                    const float out = gain[c][j] / clipDriveGain[c];
                    runs[c].samples[offset + j] = out;

                    const float activity = juce::jlimit (0.0f, 1.0f, (std::abs (xg[c][j]) - std::abs (out)) * 2.5f);
                    clipMeter[c] = activity > clipMeter[c] ? activity : clipMeter[c] * 0.995f;

                    const float m = std::abs (out);
                    outputPeak = m > outputPeak ? m : outputPeak;
                    clipPeak = clipMeter[c] > clipPeak ? clipMeter[c] : clipPeak;
                }
            }

            for (int c = 0; c < nc; ++c)
                st[c]->clipMeter = clipMeter[c];

            peaks.clipActivity = clipPeak;
        }

        peaks.outputMagnitude = outputPeak;
    }
}

template <int numChannels, bool external, bool filtered, bool allButtonsIn>
void runChainWithClip (const ChannelRun* runs, int numSamples, BlockPeaks& peaks) noexcept
{
    const auto& s = *runs[0].state;

    if (! s.clipEnabled)
        runChain<numChannels, external, filtered, allButtonsIn, ClipKind::off> (runs, numSamples, peaks);
    else if (s.limitOn)
        runChain<numChannels, external, filtered, allButtonsIn, ClipKind::limit> (runs, numSamples, peaks);
    else
        runChain<numChannels, external, filtered, allButtonsIn, ClipKind::softClip> (runs, numSamples, peaks);
}

template <int numChannels, bool external>
void runChainForMode (const ChannelRun* runs, int numSamples, BlockPeaks& peaks) noexcept
{
    const auto& s = *runs[0].state;
    const bool allButtonsIn = s.ratioMode == 5;

    if (s.filterBypassed)
    {
        if (allButtonsIn)
            runChainWithClip<numChannels, external, false, true> (runs, numSamples, peaks);
        else
            runChainWithClip<numChannels, external, false, false> (runs, numSamples, peaks);
    }
    else
    {
        if (allButtonsIn)
            runChainWithClip<numChannels, external, true, true> (runs, numSamples, peaks);
        else
            runChainWithClip<numChannels, external, true, false> (runs, numSamples, peaks);
    }
}

template <int numChannels>
void runChannels (const ChannelRun* runs, int numSamples, BlockPeaks& peaks) noexcept
{
    if (runs[0].sidechain != nullptr)
        runChainForMode<numChannels, true> (runs, numSamples, peaks);
    else
        runChainForMode<numChannels, false> (runs, numSamples, peaks);
}

// Two channels share one specialised run when every switch it is specialised on agrees.
bool canRunTogether (const ChannelRun& a, const ChannelRun& b) noexcept
{
    const auto& s = *a.state;
    const auto& t = *b.state;
    return s.filterBypassed == t.filterBypassed && s.ratioMode == t.ratioMode && s.clipEnabled == t.clipEnabled
           && s.limitOn == t.limitOn && (a.sidechain == nullptr) == (b.sidechain == nullptr);
}
} // namespace

TessivarAudioProcessor::TessivarAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    inputParam = parameters.getRawParameterValue (ParamIDs::input);
    outputParam = parameters.getRawParameterValue (ParamIDs::output);
    attackParam = parameters.getRawParameterValue (ParamIDs::attack);
    releaseParam = parameters.getRawParameterValue (ParamIDs::release);
    ratioParam = parameters.getRawParameterValue (ParamIDs::ratio);
    scCutoffParam = parameters.getRawParameterValue (ParamIDs::scCutoff);
    powerParam = parameters.getRawParameterValue (ParamIDs::power);
    clipDriveParam = parameters.getRawParameterValue (ParamIDs::clipDrive);
    clipOnParam = parameters.getRawParameterValue (ParamIDs::clipOn);
    limitParam = parameters.getRawParameterValue (ParamIDs::limit);
    externalScParam = parameters.getRawParameterValue (ParamIDs::externalSc);
}

TessivarAudioProcessor::~TessivarAudioProcessor() = default;

namespace
{
// JUCE's switch keeps whatever normalised value a host sends and reads it back as sent
// (1.5, -inf...), though it only ever acts as on or off. Reading back what it acts as
// keeps the host's view, the saved value and the engine's raw value the same 0 or 1.
class SwitchParameter final : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

private:
    float getValue() const override { return get() ? 1.0f : 0.0f; }
};

// JUCE's range snapping, with one addition: a NaN (which a host can send and which no
// clamp catches) snaps to the parameter's default. Kept as a value it would reach the
// editor's knob, and JUCE's slider, never finding NaN equal to itself, re-posts its
// value change for ever and floods the message queue.
juce::NormalisableRange<float> rangeWithDefaultForNaN (float start, float end, float interval, float skew,
                                                       float defaultValue)
{
    const juce::NormalisableRange<float> plain (start, end, interval, skew, false);

    juce::NormalisableRange<float> range (
        start, end,
        [plain] (float, float, float proportion) { return plain.convertFrom0to1 (proportion); },
        [plain] (float, float, float value) { return plain.convertTo0to1 (value); },
        [plain, defaultValue] (float, float, float value)
        { return plain.snapToLegalValue (std::isnan (value) ? defaultValue : value); });

    range.interval = interval;
    range.skew = skew;
    return range;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TessivarAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    const auto addFloat = [&params] (const char* id, const char* name, float start, float end, float interval,
                                     float skew, float defaultValue, const char* label)
    {
        params.push_back (std::make_unique<juce::AudioParameterFloat> (
            id, name, rangeWithDefaultForNaN (start, end, interval, skew, defaultValue), defaultValue,
            juce::AudioParameterFloatAttributes().withLabel (label)));
    };

    const auto addBool = [&params] (const char* id, const char* name, bool defaultValue)
    {
        params.push_back (std::make_unique<SwitchParameter> (id, name, defaultValue));
    };

    addFloat (ParamIDs::input, "Input", -20.0f, 50.0f, 0.1f, 1.0f, 0.0f, "dB");
    addFloat (ParamIDs::output, "Output", -40.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB");
    addFloat (ParamIDs::attack, "Attack", 0.02f, 0.8f, 0.001f, 0.4f, 0.8f, "ms");
    addFloat (ParamIDs::release, "Release", 50.0f, 1100.0f, 1.0f, 0.4f, 50.0f, "ms");
    params.push_back (std::make_unique<juce::AudioParameterChoice> (
        ParamIDs::ratio, "Ratio", juce::StringArray { "2:1", "4:1", "8:1", "12:1", "20:1", "All Buttons In" }, 1));
    addFloat (ParamIDs::scCutoff, "SC HPF", 20.0f, 500.0f, 1.0f, 0.35f, 20.0f, "Hz");
    addBool (ParamIDs::power, "Power", true);
    addFloat (ParamIDs::clipDrive, "Clip Drive", 0.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB");
    addBool (ParamIDs::clipOn, "Clip On", true);
    addBool (ParamIDs::limit, "Limit", true);
    addBool (ParamIDs::externalSc, "Ext SC", false);

    return { std::make_move_iterator (params.begin()), std::make_move_iterator (params.end()) };
}

const juce::String TessivarAudioProcessor::getName() const { return "Tessivar"; }

void TessivarAudioProcessor::prepareToPlay (double sampleRate, int)
{
    channelStates.resize ((size_t) std::max (0, getTotalNumOutputChannels()));

    // Pole of the DC blocker: a 20 Hz corner.
    const float dcCoeff = std::exp (-125.66371f / (float) sampleRate);

    for (auto& state : channelStates)
    {
        state.sampleRate = sampleRate;
        state.envelopeDb = 0.0f;
        state.dcCoeff = dcCoeff;
        state.dcX1 = 0.0f;
        state.dcY1 = 0.0f;
        state.clipMeter = 0.0f;
        state.clipPrev = 0.0f;
        state.scFilter.reset();
        state.updateSidechainFilter();
        state.updateRatioAndTimeConstants();
    }
}

void TessivarAudioProcessor::releaseResources() {}

void TessivarAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto read = [] (std::atomic<float>* raw, size_t index)
    {
        const float value = raw->load();
        return std::isfinite (value) ? value : rawDefaults[index];
    };

    const float inputDb = read (inputParam, 0);
    const float outputDb = read (outputParam, 1);
    const float attackMs = read (attackParam, 2);
    const float releaseMs = read (releaseParam, 3);
    const int mode = ratioModeFromRawValue (read (ratioParam, 4));
    const float scCutoffHz = read (scCutoffParam, 5);
    const bool powerOn = read (powerParam, 6) > 0.5f;
    const float clipDriveDb = read (clipDriveParam, 7);
    const bool clipOn = read (clipOnParam, 8) > 0.5f;
    const bool limitOn = read (limitParam, 9) > 0.5f;
    const bool externalOn = read (externalScParam, 10) > 0.5f;

    // Bus views, never wider than the buffer handed in.
    const int bufferChannels = buffer.getNumChannels();
    const int numSamples = std::max (0, buffer.getNumSamples());
    const int mainFirst = getChannelIndexInProcessBlockBuffer (true, 0, 0);
    const int numMain = juce::jlimit (0, std::max (0, bufferChannels - mainFirst), getChannelCountOfBus (true, 0));
    const int scFirst = getBusCount (true) > 1 ? getChannelIndexInProcessBlockBuffer (true, 1, 0) : bufferChannels;
    const int numSidechain = getBusCount (true) > 1
                                 ? juce::jlimit (0, std::max (0, bufferChannels - scFirst), getChannelCountOfBus (true, 1))
                                 : 0;
    const bool useExternal = externalOn && numSidechain > 0;

    BlockPeaks peaks;

    // The channels that go through the chain this block; the accepted layouts have at
    // most two main channels, any others run on their own.
    ChannelRun pending[2] {};
    int numPending = 0;

    const auto flush = [&]
    {
        if (numPending == 2 && canRunTogether (pending[0], pending[1]))
        {
            runChannels<2> (pending, numSamples, peaks);
        }
        else
        {
            for (int p = 0; p < numPending; ++p)
                runChannels<1> (pending + p, numSamples, peaks);
        }

        numPending = 0;
    };

    for (int i = 0; i < numMain; ++i)
    {
        float* samples = buffer.getWritePointer (mainFirst + i);

        if ((size_t) i >= channelStates.size())
        {
            // No state for this channel (layout changed without a new prepare): it passes through.
            peaks.inputMagnitude = peakMagnitude (samples, numSamples, peaks.inputMagnitude);
            peaks.outputMagnitude = peakMagnitude (samples, numSamples, peaks.outputMagnitude);
            continue;
        }

        auto& state = channelStates[(size_t) i];

        state.inputGain = gainOfDb (inputDb);
        state.outputGain = gainOfDb (outputDb);

        const float attack = juce::jlimit (0.02f, 0.8f, attackMs);

        if (! tessivar::approximatelyEqual (attack, state.attackMs))
        {
            state.attackMs = attack;
            state.updateRatioAndTimeConstants();
        }

        const float release = juce::jlimit (50.0f, 1100.0f, releaseMs);

        if (! tessivar::approximatelyEqual (release, state.releaseMs))
        {
            state.releaseMs = release;
            state.updateRatioAndTimeConstants();
        }

        if (mode != state.ratioMode)
        {
            state.ratioMode = mode;
            state.updateRatioAndTimeConstants();
        }

        if (! tessivar::approximatelyEqual (scCutoffHz, state.scCutoffHz))
        {
            state.scCutoffHz = scCutoffHz;
            state.filterDirty = true;
        }

        state.clipEnabled = clipOn;
        state.clipDriveGain = gainOfDb (clipDriveDb);
        state.limitOn = limitOn;

        if (! powerOn)
        {
            // Untouched audio; every memory of the chain stands still.
            const float peak = peakMagnitude (samples, numSamples, 0.0f);
            peaks.inputMagnitude = std::max (peaks.inputMagnitude, peak);
            peaks.outputMagnitude = std::max (peaks.outputMagnitude, peak);
            continue;
        }

        if (numSamples == 0)
            continue;

        if (state.filterDirty)
            state.updateSidechainFilter();

        const float* sidechain = useExternal ? buffer.getReadPointer (scFirst + std::min (i, numSidechain - 1)) : nullptr;

        if (numPending == 2)
            flush();

        pending[numPending++] = { &state, samples, sidechain };
    }

    flush();

    // A block's peak level is the level of its largest magnitude.
    inputLevelDb.store (levelDbOfMagnitude (peaks.inputMagnitude));
    outputLevelDb.store (levelDbOfMagnitude (peaks.outputMagnitude));
    gainReductionDb.store (powerOn ? peaks.gainReductionDb : 0.0f);
    thdLevel.store (powerOn && clipOn ? peaks.clipActivity : 0.0f);
}

double TessivarAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TessivarAudioProcessor::acceptsMidi() const { return false; }
bool TessivarAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* TessivarAudioProcessor::createEditor() { return new TessivarAudioProcessorEditor (*this); }
bool TessivarAudioProcessor::hasEditor() const { return true; }

int TessivarAudioProcessor::getNumPrograms() { return 1; }
int TessivarAudioProcessor::getCurrentProgram() { return 0; }
void TessivarAudioProcessor::setCurrentProgram (int) {}
const juce::String TessivarAudioProcessor::getProgramName (int) { return {}; }
void TessivarAudioProcessor::changeProgramName (int, const juce::String&) {}

void TessivarAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (! state.isValid())
        return;

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

namespace
{
// UTF-8 as the standard defines it: no overlong forms, surrogates or values past
// U+10FFFF. JUCE's decoder reads such bytes as other characters than it writes back,
// so a block holding them would not save again as it was restored.
bool isStrictUtf8 (const juce::uint8* text, size_t length)
{
    for (size_t i = 0; i < length;)
    {
        const auto c = text[i];
        int extra = 0;
        juce::uint32 value = 0, minimum = 0;

        if (c < 0x80)                { ++i; continue; }
        else if ((c & 0xe0) == 0xc0) { extra = 1; value = c & 0x1f; minimum = 0x80; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; value = c & 0x0f; minimum = 0x800; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; value = c & 0x07; minimum = 0x10000; }
        else                         return false;

        if (i + (size_t) extra >= length)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto cc = text[i + (size_t) k];

            if ((cc & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (cc & 0x3f);
        }

        if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}

bool hasRepeatedAttribute (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        for (int j = i + 1; j < element.getNumAttributes(); ++j)
            if (element.getAttributeName (i) == element.getAttributeName (j))
                return true;

    for (auto* child : element.getChildIterator())
        if (hasRepeatedAttribute (*child))
            return true;

    return false;
}

// The state block's XML, read as JUCE's getXmlFromBinary reads it (size, magic, sign of
// the length, never more than the bytes given, the text ending at a zero byte), but
// refusing what JUCE's parser cannot read back faithfully: bytes that are not strict
// UTF-8, a processing instruction after the root element has begun (the parser loops on
// it forever) and an attribute given twice (not well-formed; the restore would take one
// and the next save write the other).
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};

    const auto stringLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (stringLength <= 0)
        return {};

    const auto* text = static_cast<const juce::uint8*> (data) + 8;
    auto length = (size_t) juce::jmin (sizeInBytes - 8, stringLength);

    for (size_t i = 0; i < length; ++i)
        if (text[i] == 0)
            length = i;

    if (! isStrictUtf8 (text, length))
        return {};

    const auto xmlText = juce::String::fromUTF8 (reinterpret_cast<const char*> (text), (int) length);

    for (int i = 0; i + 1 < xmlText.length(); ++i)
    {
        if (xmlText[i] == '<' && xmlText[i + 1] != '?' && xmlText[i + 1] != '!')
        {
            if (xmlText.indexOf (i, "<?") >= 0)
                return {};

            break;
        }
    }

    auto xml = juce::parseXML (xmlText);

    if (xml == nullptr || hasRepeatedAttribute (*xml))
        return {};

    return xml;
}
} // namespace

void TessivarAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data != nullptr)
    {
        if (const auto xml = parseStateBlock (data, sizeInBytes))
        {
            auto tree = juce::ValueTree::fromXml (*xml);

            // A "value" that is not a number cannot be clamped into a range: such a
            // parameter takes its default, as if the value were missing.
            for (auto child : tree)
                if (child.hasProperty ("value") && std::isnan ((float) child.getProperty ("value")))
                    child.removeProperty ("value", nullptr);

            // A parameter the block does not mention keeps its current value. The
            // parameter state would give it a fresh child without a value, and so
            // its default; give it one that carries the current value instead.
            for (auto* parameter : getParameters())
            {
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                {
                    if (! tree.getChildWithProperty ("id", ranged->paramID).isValid())
                    {
                        juce::ValueTree child ("PARAM");
                        child.setProperty ("id", ranged->paramID, nullptr);
                        child.setProperty ("value", parameters.getRawParameterValue (ranged->paramID)->load(), nullptr);
                        tree.appendChild (child, nullptr);
                    }
                }
            }

            if (tree.isValid())
                parameters.replaceState (tree);
        }
    }

    // A restored session always starts from the shortest release and the slowest attack.
    const auto setToValue = [this] (const char* id, float value)
    {
        if (auto* parameter = parameters.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    setToValue (ParamIDs::attack, 0.8f);
    setToValue (ParamIDs::release, 50.0f);
}

bool TessivarAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOutput = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.outputBuses.getReference (0);

    if (mainOutput != juce::AudioChannelSet::mono() && mainOutput != juce::AudioChannelSet::stereo())
        return false;

    const auto mainInput = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.inputBuses.getReference (0);

    if (mainInput != mainOutput)
        return false;

    if (layouts.inputBuses.size() <= 1)
        return true;

    const auto sidechain = layouts.inputBuses.getReference (1);
    return sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono()
           || sidechain == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TessivarAudioProcessor();
}
