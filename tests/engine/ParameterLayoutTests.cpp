/*
 * Pins down what a host can observe of the processor: parameter order, names, ranges and value
 * mapping, the bus layouts it accepts, and its state right after construction. Expectations sit in
 * tables whose rows drive either a loop or a parameterised test, so a new case is usually one more
 * row. The parameter table serves two tests, which both read it by position: one checks the
 * host-facing list, the other the processor's cached value pointers. Each test builds its own
 * processors, so a value set in one cannot reach another.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

using namespace enginetest;

namespace
{
// One expected parameter. The row's position in the table counts too, since it is compared with
// the host index.
struct ParameterRow
{
    const char* id;
    const char* name;
    const char* label;
    // Position within the host's 0 to 1 travel. For input, 0 dB in a range of -20 to 50 lies at
    // 20/70; for output, 0 dB in -40 to 24 lies at 40/64 = 0.625.
    float normalisedDefault;
    // In the parameter's own units; for a choice it is the index and for a switch 0 or 1. Ratio
    // therefore holds 1, which is 4:1, and its normalised form is 1 of 5 steps, or 0.2.
    float rawDefault;
    // Also fixes the number of decimals shown: three for attack, one for the dB values, none for
    // release and the cutoff.
    const char* defaultText;
};

// Host order, names, unit labels and defaults, as the host sees them.
const ParameterRow parameterTable[] = {
    { "input", "Input", "dB", 20.0f / 70.0f, 0.0f, "0.0" },
    { "output", "Output", "dB", 0.625f, 0.0f, "0.0" },
    { "attack", "Attack", "ms", 1.0f, 0.8f, "0.800" },
    { "release", "Release", "ms", 0.0f, 50.0f, "50" },
    { "ratio", "Ratio", "", 0.2f, 1.0f, "4:1" },
    { "scCutoff", "SC HPF", "Hz", 0.0f, 20.0f, "20" },
    { "power", "Power", "", 1.0f, 1.0f, "On" },
    { "clipDrive", "Clip Drive", "dB", 0.0f, 0.0f, "0.0" },
    { "clipOn", "Clip On", "", 1.0f, 1.0f, "On" },
    { "limit", "Limit", "", 1.0f, 1.0f, "On" },
    { "externalSc", "Ext SC", "", 0.0f, 0.0f, "Off" },
};

TEST (ParameterLayout, HostOrderNamesLabelsAndDefaults)
{
    TessivarAudioProcessor processor;
    const auto& params = processor.getParameters();
    // Fatal on mismatch, because the loop below indexes the table with the processor's own count
    // and would run past its end if there were more parameters than rows.
    ASSERT_EQ (params.size(), (int) std::size (parameterTable));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        // Fatal as well, since the checks that follow dereference p.
        ASSERT_NE (p, nullptr);

        // Inserting or moving a parameter shifts the index of those after it, which fails here
        // even if their names and ranges are unchanged.
        EXPECT_EQ (p->getParameterIndex(), i);
        EXPECT_EQ (p->paramID, juce::String (row.id));
        EXPECT_EQ (p->getVersionHint(), 0);
        EXPECT_EQ (p->getName (100), juce::String (row.name));
        // "Clip Drive" uses exactly these ten characters, so a longer name needs this limit
        // reconsidered.
        EXPECT_LE (p->getName (100).length(), 10);
        EXPECT_EQ (p->getLabel(), juce::String (row.label));
        EXPECT_NEAR (p->getDefaultValue(), row.normalisedDefault, 1.0e-6f);
        EXPECT_NEAR (raw (processor, row.id), row.rawDefault, 1.0e-4f);
        // Nothing has been set yet, so the current value is still the default and its text can be
        // compared with the row.
        EXPECT_EQ (p->getText (p->getValue(), 16), juce::String (row.defaultText));
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());
    }
}

// Expected shape of one continuous parameter; the choice and the switches are checked separately
// by type.
struct RangeRow
{
    const char* id;
    // Start, end and interval are in the parameter's own units. Skew bends the travel: the host
    // position is raised to 1/skew before scaling, so a value below 1 gives the low end more room.
    float start, end, interval, skew;
};

TEST (ParameterLayout, FloatRangesAndKinds)
{
    const RangeRow ranges[] = {
        { "input", -20.0f, 50.0f, 0.1f, 1.0f },    { "output", -40.0f, 24.0f, 0.1f, 1.0f },
        { "attack", 0.02f, 0.8f, 0.001f, 0.4f },   { "release", 50.0f, 1100.0f, 1.0f, 0.4f },
        { "scCutoff", 20.0f, 500.0f, 1.0f, 0.35f }, { "clipDrive", 0.0f, 24.0f, 0.1f, 1.0f },
    };

    TessivarAudioProcessor processor;

    for (const auto& r : ranges)
    {
        SCOPED_TRACE (r.id);
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (processor.parameters.getParameter (r.id));
        ASSERT_NE (p, nullptr);
        EXPECT_FLOAT_EQ (p->range.start, r.start);
        EXPECT_FLOAT_EQ (p->range.end, r.end);
        EXPECT_FLOAT_EQ (p->range.interval, r.interval);
        EXPECT_FLOAT_EQ (p->range.skew, r.skew);
        // The skew must bend from the start of the range, not outwards from its centre; the
        // expected values in the mapping table depend on that.
        EXPECT_FALSE (p->range.symmetricSkew);
    }

    auto* ratio = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("ratio"));
    ASSERT_NE (ratio, nullptr);
    // Order matters as much as wording, because the raw value is an index into this list. The
    // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ (ratio->choices, (juce::StringArray { "2:1", "4:1", "8:1", "12:1", "20:1", "All Buttons In" }));

    for (auto* id : { "power", "clipOn", "limit", "externalSc" })
        EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (processor.parameters.getParameter (id)), nullptr) << id;
}

// One host position and the raw value it must produce after skewing and snapping to the interval.
struct MappingRow
{
    const char* id;
    float hostValue;
    float expectedRaw;
    // Zero demands an exact match, which works for whole-number results. Steps of 0.1 or 0.001
    // have no exact binary form and need a small margin.
    float tolerance;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the row type. Without it a failing case would be printed as raw bytes.
void PrintTo (const MappingRow& r, std::ostream* os) { *os << r.id << " at " << r.hostValue; }

class HostValueMapping : public ::testing::TestWithParam<MappingRow>
{
};

TEST_P (HostValueMapping, GivesRawValue)
{
    const auto& row = GetParam();
    TessivarAudioProcessor processor;
    // Sends the normalised position directly. The setRaw helper would convert from raw units first
    // and so bypass the mapping under test.
    processor.parameters.getParameter (row.id)->setValueNotifyingHost (row.hostValue);
    EXPECT_NEAR (raw (processor, row.id), row.expectedRaw, row.tolerance);
}

INSTANTIATE_TEST_SUITE_P (
    ParameterLayout, HostValueMapping,
    ::testing::Values (MappingRow { "input", 0.25f, -2.5f, 1.0e-4f }, MappingRow { "input", 0.5f, 15.0f, 1.0e-4f },
                       MappingRow { "input", 0.75f, 32.5f, 1.0e-4f }, MappingRow { "output", 0.25f, -24.0f, 1.0e-4f },
                       MappingRow { "output", 0.5f, -8.0f, 1.0e-4f }, MappingRow { "output", 0.75f, 8.0f, 1.0e-4f },
                       MappingRow { "attack", 0.25f, 0.044f, 1.0e-6f }, MappingRow { "attack", 0.5f, 0.158f, 1.0e-6f },
                       MappingRow { "attack", 0.75f, 0.4f, 1.0e-6f }, MappingRow { "attack", 0.0f, 0.02f, 1.0e-6f },
                       MappingRow { "attack", 1.0f, 0.8f, 1.0e-6f }, MappingRow { "release", 0.25f, 83.0f, 0.0f },
                       MappingRow { "release", 0.5f, 236.0f, 0.0f }, MappingRow { "release", 0.75f, 561.0f, 0.0f },
                       MappingRow { "release", 1.0f, 1100.0f, 0.0f }, MappingRow { "scCutoff", 0.25f, 29.0f, 0.0f },
                       MappingRow { "scCutoff", 0.5f, 86.0f, 0.0f }, MappingRow { "scCutoff", 0.75f, 231.0f, 0.0f },
                       MappingRow { "clipDrive", 0.25f, 6.0f, 1.0e-4f }, MappingRow { "clipDrive", 0.5f, 12.0f, 1.0e-4f },
                       MappingRow { "clipDrive", 0.75f, 18.0f, 1.0e-4f }, MappingRow { "power", 0.5f, 1.0f, 0.0f },
                       MappingRow { "power", 0.49f, 0.0f, 0.0f }, MappingRow { "externalSc", 0.5f, 1.0f, 0.0f },
                       MappingRow { "clipOn", 0.49f, 0.0f, 0.0f }, MappingRow { "ratio", 0.2f, 1.0f, 0.0f },
                       MappingRow { "ratio", 1.0f, 5.0f, 0.0f }, MappingRow { "ratio", 0.0f, 0.0f, 0.0f }));

TEST (ParameterLayout, RatioChoiceTexts)
{
    TessivarAudioProcessor processor;
    auto* ratio = processor.parameters.getParameter ("ratio");
    // Six choices span five steps, so 1.0 selects index 5 and 0.2 selects index 1.
    ratio->setValueNotifyingHost (1.0f);
    EXPECT_EQ (ratio->getCurrentValueAsText(), juce::String ("All Buttons In"));
    ratio->setValueNotifyingHost (0.2f);
    EXPECT_EQ (ratio->getCurrentValueAsText(), juce::String ("4:1"));
}

// ---------------------------------------------------------------------------------------

struct LayoutCase
{
    const char* label;
    // Bus 0 is the main input and bus 1 the sidechain. An empty list means no bus exists, which
    // differs from a bus that is present but disabled.
    std::vector<juce::AudioChannelSet> inputs;
    std::vector<juce::AudioChannelSet> outputs;
    bool accepted;
};

// Keeps the list order, since a bus is identified by its index.
juce::AudioProcessor::BusesLayout makeLayout (const LayoutCase& c)
{
    juce::AudioProcessor::BusesLayout layout;

    for (const auto& s : c.inputs)
        layout.inputBuses.add (s);

    for (const auto& s : c.outputs)
        layout.outputBuses.add (s);

    return layout;
}

void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.label; }

class BusLayoutRule : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (BusLayoutRule, AcceptsOrRefuses)
{
    TessivarAudioProcessor processor;
    // Asks for a verdict without applying the layout, so refused cases leave the processor's buses
    // as they were.
    EXPECT_EQ (processor.isBusesLayoutSupported (makeLayout (GetParam())), GetParam().accepted) << GetParam().label;
}

const auto mono = juce::AudioChannelSet::mono();
const auto stereo = juce::AudioChannelSet::stereo();
const auto none = juce::AudioChannelSet::disabled();
// This set and the discrete ones below match mono or stereo in channel count but not in channel
// type. They show that the rule compares channel sets, not counts.
const auto loneLeft = juce::AudioChannelSet::channelSetWithChannels ({ juce::AudioChannelSet::left });
const auto oneDiscrete = juce::AudioChannelSet::discreteChannels (1);
const auto twoDiscrete = juce::AudioChannelSet::discreteChannels (2);

// Main input and output must be the same set, mono or stereo; equality alone is not enough, as the
// disabled and lone-left pairs show. The sidechain may be absent, disabled, mono or stereo,
// independently of the main width. Buses beyond these do not affect the answer.
INSTANTIATE_TEST_SUITE_P (
    AudioProcessor, BusLayoutRule,
    ::testing::Values (LayoutCase { "mono in, mono out", { mono, none }, { mono }, true },
                       LayoutCase { "stereo in, stereo out", { stereo, none }, { stereo }, true },
                       LayoutCase { "mono in, stereo out", { mono, none }, { stereo }, false },
                       LayoutCase { "stereo in, mono out", { stereo, none }, { mono }, false },
                       LayoutCase { "disabled main output", { none, none }, { none }, false },
                       LayoutCase { "no output bus", { stereo, none }, {}, false },
                       LayoutCase { "lone left channel", { loneLeft, none }, { loneLeft }, false },
                       LayoutCase { "one discrete channel", { oneDiscrete, none }, { oneDiscrete }, false },
                       LayoutCase { "no input bus", {}, { stereo }, false },
                       LayoutCase { "only the main input bus", { stereo }, { stereo }, true },
                       LayoutCase { "mono sidechain", { stereo, mono }, { stereo }, true },
                       LayoutCase { "stereo sidechain", { mono, stereo }, { mono }, true },
                       LayoutCase { "three-channel sidechain", { stereo, juce::AudioChannelSet::createLCR() }, { stereo }, false },
                       LayoutCase { "two discrete sidechain channels", { stereo, twoDiscrete }, { stereo }, false },
                       LayoutCase { "lone-left sidechain", { stereo, loneLeft }, { stereo }, false },
                       LayoutCase { "extra buses are not examined",
                                    { stereo, none, juce::AudioChannelSet::create5point1() },
                                    { stereo, juce::AudioChannelSet::createLCR() },
                                    true }));

TEST (AudioProcessor, FreshProcessorIdentityProgramsAndMeters)
{
    TessivarAudioProcessor processor;

    EXPECT_EQ (processor.getName(), juce::String ("Tessivar"));
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    // Two, not more, because the sidechain bus exists but starts disabled and its channels are not
    // counted.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabled());
    EXPECT_EQ (processor.getBus (true, 1)->getName(), juce::String ("Sidechain"));
    // Nothing has been prepared for playback at this point, so no per-channel state exists yet.
    EXPECT_TRUE (processor.channelStates.empty());

    EXPECT_EQ (processor.inputLevelDb.load(), -60.0f);
    EXPECT_EQ (processor.outputLevelDb.load(), -60.0f);
    EXPECT_EQ (processor.gainReductionDb.load(), 0.0f);
    EXPECT_EQ (processor.thdLevel.load(), 0.0f);

    // Snapshot taken before the program calls, to prove below that they leave the saved state byte
    // for byte the same.
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Indices outside the single program, including a negative one, must also yield an empty name.
    for (int index : { -1, 0, 1, 7 })
        EXPECT_TRUE (processor.getProgramName (index).isEmpty()) << index;

    // Both calls must have no effect: selecting program 3 leaves 0 current, and the new name is
    // not kept.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Loud");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (before, after);
}

TEST (AudioProcessor, PointersReachTheRawValues)
{
    TessivarAudioProcessor processor;
    // Must follow the order of parameterTable, as the loop pairs the two by index. A new parameter
    // needs an entry in both.
    std::atomic<float>* pointers[] = { processor.inputParam,    processor.outputParam,   processor.attackParam,
                                       processor.releaseParam,  processor.ratioParam,    processor.scCutoffParam,
                                       processor.powerParam,    processor.clipDriveParam, processor.clipOnParam,
                                       processor.limitParam,    processor.externalScParam };

    for (size_t i = 0; i < std::size (pointers); ++i)
        EXPECT_EQ (pointers[i], processor.parameters.getRawParameterValue (parameterTable[i].id)) << parameterTable[i].id;
}

TEST (AudioProcessor, FactoryMakesIndependentProcessors)
{
    for (int round = 0; round < 3; ++round)
    {
        // The factory returns an owning raw pointer, so each one goes straight into a unique_ptr
        // and is destroyed at the end of the round.
        std::unique_ptr<juce::AudioProcessor> a (createPluginFilter());
        std::unique_ptr<juce::AudioProcessor> b (createPluginFilter());
        ASSERT_NE (dynamic_cast<TessivarAudioProcessor*> (a.get()), nullptr);
        a->getParameters()[0]->setValueNotifyingHost (1.0f);
        // The other instance must still hold the input default of 0 dB. Later rounds repeat this
        // with processors created after an earlier one was changed and destroyed, so a value kept
        // in shared static storage would show up.
        EXPECT_NEAR (b->getParameters()[0]->getValue(), 20.0f / 70.0f, 1.0e-6f);
    }
}
} // namespace
