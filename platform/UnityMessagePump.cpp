// Under a Unity host on Linux nobody dispatches JUCE's message queue: without this
// export no timer callback runs and no repaint posted by the render callback is ever
// painted. The host's main thread (JUCE's message thread) calls it once per frame.
//
// On Windows JUCE's message queue is the thread's own Windows message queue, which the
// Unity editor's message loop already dispatches; JUCE's dispatchNextMessageOnSystemQueue
// there would take every message of the thread, Unity's included, and swallow WM_QUIT.
// So the export exists on Windows (one entry-point list for both libraries) and does
// nothing, and TessivarMessagePump.cs calls it only in the Linux editor.

#include <JuceHeader.h>

#include "juce_audio_plugin_client/Unity/juce_UnityPluginInterface.h"

#if ! JUCE_WINDOWS
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#endif

extern "C" UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API unityDispatchPendingMessages()
{
   #if ! JUCE_WINDOWS
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return;

    // Each pass drains the queue; the bound keeps a message that re-posts itself from
    // holding the host's main thread forever.
    for (int pass = 0; pass < 16; ++pass)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
   #endif
}
