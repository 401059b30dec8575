// Under a Unity host on Linux nobody dispatches JUCE's message queue: without this
// export no timer callback runs and no repaint posted by the render callback is ever
// painted. The host's main thread (JUCE's message thread) calls it once per frame.

#include <JuceHeader.h>

#include "juce_audio_plugin_client/Unity/juce_UnityPluginInterface.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

extern "C" UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API unityDispatchPendingMessages()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return;

    // Each pass drains the queue; the bound keeps a message that re-posts itself from
    // holding the host's main thread forever.
    for (int pass = 0; pass < 16; ++pass)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}
