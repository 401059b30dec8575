#pragma once

// Runs one command line of the host program and returns its exit status.
int runHostCommand (int argc, char* argv[]);
