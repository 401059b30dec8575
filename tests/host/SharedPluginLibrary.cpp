/*
 * Loads the plug-in on the first call and returns that same instance from then on; a failed load
 * prints its error and aborts.
 */
#include "SharedPluginLibrary.h"

#include <cstdlib>
#include <iostream>

UnityPluginLibrary& sharedPluginLibrary()
{
    static std::unique_ptr<UnityPluginLibrary> library = []
    {
        juce::String error;
        auto lib = UnityPluginLibrary::load (TESSIVAR_PLUGIN_PATH, error);

        if (lib == nullptr)
        {
            std::cerr << "cannot load the plug-in under test: " << error << std::endl;
            std::abort();
        }

        return lib;
    }();

    return *library;
}
