/*
 * Connects the host to the compressor chain. Construction builds the parameter tree and looks up a
 * pointer to each raw value; prepareToPlay then sizes and prepares the channel states, and
 * processBlock turns the raw values into settings, runs the chain in the host's buffer and
 * publishes the meters. Saving writes a copy of the tree as binary XML, while restoring passes the
 * block through parseStateBlock, fills in what it lacks and swaps the tree in whole or not at all.
 */
#include "TessivarAudioProcessor.h"

#include "StateBlock.h"
#include "TessivarAudioProcessorEditor.h"

#include "dsp/CompressorChain.h"

#include <cmath>

TessivarAudioProcessor::TessivarAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    // The members and the table share one order, so a single index serves both: i = 4 stores the
    // pointer for "ratio" in ratioParam. processBlock dereferences these pointers without a null
    // check, so each must be filled here.
    for (std::size_t i = 0; i < rawParameterMembers.size(); ++i)
        this->*rawParameterMembers[i] = parameters.getRawParameterValue (tessivar::parameterTable[i].id);
}

TessivarAudioProcessor::~TessivarAudioProcessor() = default;

const juce::String TessivarAudioProcessor::getName() const { return "Tessivar"; }

void TessivarAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // The clamp keeps a negative count from turning into a huge size_t. States that survive the
    // resize still hold old memory, so the loop below prepares every one, not just the new ones.
    channelStates.resize ((size_t) std::max (0, getTotalNumOutputChannels()));

    for (auto& state : channelStates)
        tessivar::dsp::prepare (state, sampleRate);
}

void TessivarAudioProcessor::releaseResources() {}

void TessivarAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Each raw value loaded once, in table order.
    tessivar::RawParameterValues raw;

    // The whole block runs on this one snapshot; a parameter changed meanwhile on another thread
    // is heard from the next block on.
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = (this->*rawParameterMembers[i])->load();

    const auto settings = tessivar::dsp::settingsFromRawValues (raw);

    // Bus views, never wider than the buffer handed in.
    const int bufferChannels = buffer.getNumChannels();
    const int mainFirst = getChannelIndexInProcessBlockBuffer (true, 0, 0);
    // The inner max keeps the upper limit from falling below the lower one when the bus would
    // start past the end of the buffer.
    const int numMain = juce::jlimit (0, std::max (0, bufferChannels - mainFirst), getChannelCountOfBus (true, 0));
    const int scFirst = getBusCount (true) > 1 ? getChannelIndexInProcessBlockBuffer (true, 1, 0) : bufferChannels;
    // With a sidechain starting at channel 2, a buffer of 2 channels leaves 2 - 2 = 0 sidechain
    // channels, and the chain then listens to the main signal even if the switch is on.
    const int numSidechain = getBusCount (true) > 1
                                 ? juce::jlimit (0, std::max (0, bufferChannels - scFirst), getChannelCountOfBus (true, 1))
                                 : 0;
    const bool useExternal = settings.externalSidechain && numSidechain > 0;

    // A mono sidechain feeds every main channel, a stereo one channel by channel. A main
    // channel without a state (the layout changed without a new prepare) passes through.
    // The accepted layouts have at most two main channels.
    tessivar::dsp::ChannelBlock channels[2];
    const int numChannels = std::min (numMain, (int) std::size (channels));

    // The samples pointer is both input and output. With a mono sidechain, channel 1 reads min (1,
    // 0) = 0; useExternal guarantees at least one sidechain channel, so the index never becomes
    // -1.
    for (int i = 0; i < numChannels; ++i)
        channels[i] = { (size_t) i < channelStates.size() ? &channelStates[(size_t) i] : nullptr,
                        buffer.getWritePointer (mainFirst + i),
                        useExternal ? buffer.getReadPointer (scFirst + std::min (i, numSidechain - 1)) : nullptr };

    const auto meters = tessivar::dsp::processBlock (channels, numChannels, buffer.getNumSamples(), settings);

    // Four separate stores, so a reader can see values from two neighbouring blocks together.
    inputLevelDb.store (meters.inputLevelDb);
    outputLevelDb.store (meters.outputLevelDb);
    gainReductionDb.store (meters.gainReductionDb);
    thdLevel.store (meters.thdLevel);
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

    // Leaves destData untouched, as does a failed XML conversion below.
    if (! state.isValid())
        return;

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void TessivarAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Null data, a refused block and a tree with too many elements all skip only the replacement;
    // the attack and release settings at the end still run.
    if (data != nullptr)
    {
        if (auto tree = parseStateBlock (data, sizeInBytes); tree.isValid())
        {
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
                    // A child whose "value" was removed above still matches by its id, so it gets
                    // the default and not the current value.
                    if (! tree.getChildWithProperty ("id", ranged->paramID).isValid())
                    {
                        juce::ValueTree child ("PARAM");
                        child.setProperty ("id", ranged->paramID, nullptr);
                        // The raw value is in the parameter's own unit, as the tree stores it: 4:1
                        // is saved as 1, its choice index, not as a normalised 0.2.
                        child.setProperty ("value", parameters.getRawParameterValue (ranged->paramID)->load(), nullptr);
                        tree.appendChild (child, nullptr);
                    }
                }
            }

            // Counted after the additions: a block of 1020 elements lacking five parameters comes
            // to 1025 and is dropped whole, leaving the current tree in place.
            if (countElements (tree) <= maxStateBlockElements)
                parameters.replaceState (tree);
        }
    }

    // A restored session always starts from the shortest release and the slowest attack.
    const auto setToValue = [this] (std::size_t index, float value)
    {
        if (auto* parameter = parameters.getParameter (tessivar::parameterTable[index].id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    namespace ParamIndex = tessivar::ParamIndex;
    // Must follow replaceState, which would otherwise overwrite both values. The table gives 0.8
    // ms and 50 ms, sent to the host as 1 and 0 after conversion.
    setToValue (ParamIndex::attack, tessivar::parameterTable[ParamIndex::attack].end);
    setToValue (ParamIndex::release, tessivar::parameterTable[ParamIndex::release].start);
}

bool TessivarAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // A layout without an output bus yields an empty set, which the mono or stereo test then
    // refuses.
    const auto mainOutput = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.outputBuses.getReference (0);

    if (mainOutput != juce::AudioChannelSet::mono() && mainOutput != juce::AudioChannelSet::stereo())
        return false;

    const auto mainInput = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.inputBuses.getReference (0);

    // processBlock writes its result over the main input channels, so both sides need the same
    // width.
    if (mainInput != mainOutput)
        return false;

    if (layouts.inputBuses.size() <= 1)
        return true;

    const auto sidechain = layouts.inputBuses.getReference (1);
    // The sidechain's width is free of the main bus: a mono main with a stereo sidechain simply
    // reads the sidechain's first channel.
    return sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono()
           || sidechain == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TessivarAudioProcessor();
}
