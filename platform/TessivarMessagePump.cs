#if UNITY_EDITOR_LINUX

using System.Runtime.InteropServices;
using UnityEditor;

// JUCE's message queue has no owner inside the Unity editor on Linux: this script
// dispatches it on the editor's main thread, once per editor update, so the
// plug-in's timers run and its editor texture gets painted.
[InitializeOnLoad]
public static class TessivarMessagePump
{
    [DllImport ("audioplugin_Tessivar")] static extern void unityDispatchPendingMessages();

    static TessivarMessagePump()
    {
        EditorApplication.update += Pump;
    }

    static void Pump()
    {
        try
        {
            unityDispatchPendingMessages();
        }
        catch (System.DllNotFoundException)
        {
            EditorApplication.update -= Pump;
        }
        catch (System.EntryPointNotFoundException)
        {
            EditorApplication.update -= Pump;
        }
    }
}

#endif
