// On Windows the Unity editor's own message loop dispatches the thread's messages, JUCE's
// among them; our pump export must leave that queue alone (JUCE's dispatcher would take
// Unity's messages and swallow WM_QUIT). The Linux pump is exercised by every render test.

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "SharedPluginLibrary.h"

#if JUCE_WINDOWS
 #define NOMINMAX
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>

TEST (WindowsMessagePump, LeavesTheHostThreadsMessagesInItsQueue)
{
    auto& library = sharedPluginLibrary();
    ASSERT_NE (library.dispatchPendingMessages, nullptr);

    // The host's own message, and the quit request its loop must see.
    constexpr UINT hostMessage = WM_APP + 17;
    ASSERT_TRUE (PostThreadMessageW (GetCurrentThreadId(), hostMessage, 3, 4));
    PostQuitMessage (5);

    for (int frame = 0; frame < 3; ++frame)
        library.dispatchPendingMessages();

    MSG message;
    ASSERT_TRUE (PeekMessageW (&message, nullptr, hostMessage, hostMessage, PM_REMOVE));
    EXPECT_EQ (message.wParam, 3u);
    EXPECT_EQ (message.lParam, 4);

    ASSERT_TRUE (PeekMessageW (&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ (message.wParam, 5u);
}
#endif
