#include "HostCommands.h"

int runHostCommand (int, char*[]) { return 0; }
