#include "TessivarAudioProcessor.h"

#include "TessivarAudioProcessorEditor.h"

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

juce::AudioProcessorValueTreeState::ParameterLayout TessivarAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    const auto addFloat = [&params] (const char* id, const char* name, float start, float end, float interval,
                                     float skew, float defaultValue, const char* label)
    {
        params.push_back (std::make_unique<juce::AudioParameterFloat> (
            id, name, juce::NormalisableRange<float> (start, end, interval, skew, false), defaultValue,
            juce::AudioParameterFloatAttributes().withLabel (label)));
    };

    const auto addBool = [&params] (const char* id, const char* name, bool defaultValue)
    {
        params.push_back (std::make_unique<juce::AudioParameterBool> (id, name, defaultValue));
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
    channelStates.resize ((size_t) getTotalNumOutputChannels());

    for (auto& state : channelStates)
        state.sampleRate = sampleRate;
}

void TessivarAudioProcessor::releaseResources() {}

void TessivarAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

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

void TessivarAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void TessivarAudioProcessor::setStateInformation (const void*, int) {}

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
