#pragma once

#include "UnityPluginLibrary.h"

// The built plug-in, loaded once per test program as Unity loads it once per session.
UnityPluginLibrary& sharedPluginLibrary();
