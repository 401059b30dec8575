/*
 * Declares the processor together with the state its threads share: the parameter tree, atomic
 * pointers into its raw values, the channel states and the meter readings. The table of member
 * pointers after the class ties each raw-value member to its parameter row, so that the
 * constructor and processBlock can loop over them by index.
 */
#pragma once

#include <JuceHeader.h>

#include <array>
#include <atomic>
#include <vector>

#include "dsp/ChannelCompressorState.h"
#include "dsp/ParamIDs.h"
#include "dsp/ParameterTable.h"

class TessivarAudioProcessor : public juce::AudioProcessor
{
public:
    TessivarAudioProcessor();
    ~TessivarAudioProcessor() override;

    // Static because the constructor calls it while initialising `parameters`, before the object
    // is complete.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Owns the raw values that the pointers below refer to, so those stay valid as long as the
    // processor lives.
    juce::AudioProcessorValueTreeState parameters;

    // Overwritten at the end of each processed block; until the first one, the levels read -60 dB.
    std::atomic<float> inputLevelDb { -60.0f };
    std::atomic<float> outputLevelDb { -60.0f };
    std::atomic<float> gainReductionDb { 0.0f };
    std::atomic<float> thdLevel { 0.0f };

    // Indexed by channel and resized only in prepareToPlay, since processBlock hands the chain
    // pointers to its elements.
    std::vector<ChannelCompressorState> channelStates;

    // Not owned, and null until the constructor's body has run. They are public so that
    // rawParameterMembers, outside the class, can name them.
    std::atomic<float>* inputParam = nullptr;
    std::atomic<float>* outputParam = nullptr;
    std::atomic<float>* attackParam = nullptr;
    std::atomic<float>* releaseParam = nullptr;
    std::atomic<float>* ratioParam = nullptr;
    std::atomic<float>* scCutoffParam = nullptr;
    std::atomic<float>* powerParam = nullptr;
    std::atomic<float>* clipDriveParam = nullptr;
    std::atomic<float>* clipOnParam = nullptr;
    std::atomic<float>* limitParam = nullptr;
    std::atomic<float>* externalScParam = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivarAudioProcessor)
};

// The raw-value members above, in the parameter table's order: the one list that pairs
// each row of the table with its member. The constructor fills them and the audio thread
// reads them through it, by the row's index.
inline constexpr std::array<std::atomic<float>* TessivarAudioProcessor::*, tessivar::ParamIndex::count>
    rawParameterMembers { { &TessivarAudioProcessor::inputParam, &TessivarAudioProcessor::outputParam,
                            &TessivarAudioProcessor::attackParam, &TessivarAudioProcessor::releaseParam,
                            &TessivarAudioProcessor::ratioParam, &TessivarAudioProcessor::scCutoffParam,
                            &TessivarAudioProcessor::powerParam, &TessivarAudioProcessor::clipDriveParam,
                            &TessivarAudioProcessor::clipOnParam, &TessivarAudioProcessor::limitParam,
                            &TessivarAudioProcessor::externalScParam } };

// A row left out would leave a member unfilled and the audio thread reading null.
static_assert ([]
{
    // An array given too few initialisers fills the rest with null member pointers, which this
    // loop finds at compile time. Order is not checked: two swapped entries have the same type and
    // still compile, so a new parameter needs the same position here, in ParamIndex and in
    // parameterTable.
    for (auto member : rawParameterMembers)
        if (member == nullptr)
            return false;
    return true;
}());
