// The library's exported UnityGetAudioEffectDefinitions. JUCE's Unity client is compiled
// with its own entry point renamed (cmake/Plugin.cmake); this one calls it and mends,
// once, two things in the definition it returns before the host sees it:
//
// - JUCE fills the definition from a throw-away wrapper and points every parameter's
//   description into that wrapper's strings, which are freed before the definition is
//   returned. Unity reads the descriptions at any time after, so each one is pointed at
//   the parameter's name in the definition's own table instead: the same text (JUCE
//   writes both from the name cut to 15 characters; our names are short ASCII), and the
//   table lives as long as the library.
// - JUCE's parameter callbacks look the index up without checking it and dereference a
//   null parameter for one outside the table; they are wrapped to refuse such an index.
//   The getter also writes both of its out-values unconditionally, where Unity's
//   interface lets a host pass null for one it does not want.
//
// Every other field is left as JUCE filled it.

#include <JuceHeader.h>

#include "juce_audio_plugin_client/Unity/juce_UnityPluginInterface.h"

// The interface's "not supported" result, which JUCE's copy of the header leaves out.
#define TESSIVAR_UNITY_ERR_UNSUPPORTED 1

// Not among the library's exports: those are the .def list on both platforms (a version
// script on Linux), which names only ours.
extern "C" int UNITY_INTERFACE_API juceUnityGetAudioEffectDefinitions (UnityAudioEffectDefinition*** definitionsPtr);

namespace
{
// JUCE's callbacks and the size of the table they index, taken once from its definition.
struct JuceParameterCallbacks
{
    setFloatParameterCallback setFloatParameter = nullptr;
    getFloatParameterCallback getFloatParameter = nullptr;
    int numParameters = 0;
};

JuceParameterCallbacks juceCallbacks;

bool isParameterIndex (int index) noexcept { return index >= 0 && index < juceCallbacks.numParameters; }

int UNITY_INTERFACE_API setFloatParameterChecked (UnityAudioEffectState* state, int index, float value)
{
    if (! isParameterIndex (index))
        return TESSIVAR_UNITY_ERR_UNSUPPORTED;

    return juceCallbacks.setFloatParameter (state, index, value);
}

int UNITY_INTERFACE_API getFloatParameterChecked (UnityAudioEffectState* state, int index, float* value, char* valueStr)
{
    if (! isParameterIndex (index))
        return TESSIVAR_UNITY_ERR_UNSUPPORTED;

    float unwantedValue = 0.0f;
    char unwantedText[16] = {}; // JUCE writes at most 15 bytes, the terminator included

    return juceCallbacks.getFloatParameter (state, index, value != nullptr ? value : &unwantedValue,
                                            valueStr != nullptr ? valueStr : unwantedText);
}

bool mendDefinition (UnityAudioEffectDefinition& definition)
{
    juceCallbacks.setFloatParameter = definition.setFloatParameter;
    juceCallbacks.getFloatParameter = definition.getFloatParameter;
    juceCallbacks.numParameters = definition.parameterDefintions != nullptr ? (int) definition.numParameters : 0;

    for (int i = 0; i < juceCallbacks.numParameters; ++i)
    {
        auto& parameter = definition.parameterDefintions[i];
        parameter.description = parameter.name;
    }

    definition.setFloatParameter = setFloatParameterChecked;
    definition.getFloatParameter = getFloatParameterChecked;
    return true;
}
} // namespace

extern "C" UNITY_INTERFACE_EXPORT int UNITY_INTERFACE_API UnityGetAudioEffectDefinitions (UnityAudioEffectDefinition*** definitionsPtr)
{
    // JUCE's entry point runs on every request: it brings JUCE's GUI runtime back up when
    // no instance is left. It hands out the same definition each time, so one mend lasts.
    const int count = juceUnityGetAudioEffectDefinitions (definitionsPtr);

    if (count >= 1 && *definitionsPtr != nullptr && (*definitionsPtr)[0] != nullptr)
    {
        [[maybe_unused]] static const bool mended = mendDefinition (*(*definitionsPtr)[0]);
    }

    return count;
}
