// Feeds arbitrary bytes to the processor's state restore. A block that crashes, trips
// a sanitizer, leaves a parameter outside its range, fails to reset Attack and
// Release, or saves a state that restores to other values stops the run; libFuzzer
// writes it out as a crash file.
//
//   TessivarStateFuzzer --write-seeds DIR     writes the seed blocks into DIR and stops
//   TessivarStateFuzzer [libFuzzer flags] DIR fuzzes, starting from the blocks in DIR
//                                             (fuzz/StateBlock.dict holds the markup's words)

#include <JuceHeader.h>

#include "fuzz/StateRestoreCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// Printed at exit, so a run shows how far its inputs grew.
std::size_t largestInput = 0;

// Handles what the processors posted, so nothing piles up over millions of inputs.
void dispatchPendingMessages()
{
    for (int pass = 0; pass < 16; ++pass)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

int writeSeeds (const char* path)
{
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (path));

    if (! dir.createDirectory())
    {
        std::fprintf (stderr, "cannot create the seed directory %s\n", path);
        return 1;
    }

    int written = 0;

    for (const auto& [name, block] : statecheck::seedBlocks())
    {
        const auto file = dir.getChildFile ("seed-" + name.replaceCharacters (" ,", "--"));

        if (! file.replaceWithData (block.getData(), block.getSize()) && block.getSize() > 0)
        {
            std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }

        // An empty block cannot be written by replaceWithData; create the file itself.
        if (block.getSize() == 0 && ! file.existsAsFile() && ! file.create())
            return 1;

        ++written;
    }

    std::printf ("%d seed blocks written to %s\n", written, dir.getFullPathName().toRawUTF8());
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    // The parameter state's timer needs a message thread: this one. A first processor
    // brings up JUCE's timer thread and shutdown list, so the shutdown registered after
    // it runs at exit before those statics are destroyed.
    juce::initialiseJuce_GUI();
    std::make_unique<TessivarAudioProcessor>().reset();
    dispatchPendingMessages();
    std::atexit ([] { juce::shutdownJuce_GUI(); });

    for (int i = 1; i + 1 < *argc; ++i)
        if (std::strcmp ((*argv)[i], "--write-seeds") == 0)
            std::exit (writeSeeds ((*argv)[i + 1]));

    std::atexit ([] { std::fprintf (stderr, "largest input run: %zu bytes\n", largestInput); });

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    largestInput = std::max (largestInput, size);
    const auto problem = statecheck::checkStateRestore (data, size);
    dispatchPendingMessages();

    if (problem.isNotEmpty())
    {
        std::fprintf (stderr, "state restore check failed: %s\n", problem.toRawUTF8());
        std::abort();
    }

    return 0;
}
