// Counts heap allocations made by the audio path. The whole test program's global
// operator new and delete are replaced here; they count only on a thread that has
// switched counting on, and otherwise behave as the standard ones.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined (_WIN32)
 #include <malloc.h>
#endif

namespace
{
// One flag per thread, so allocations made by other threads while a block is measured are not
// counted.
thread_local bool countingOnThisThread = false;
// Shared by all threads and reset by each new counter.
std::atomic<long> allocationCount { 0 };

// Counts the request before trying it, so a failed allocation counts too. A size of 0 asks for one
// byte, since malloc(0) may return null while operator new must not.
void* allocate (std::size_t size)
{
    if (countingOnThisThread)
        allocationCount.fetch_add (1);

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingOnThisThread)
        allocationCount.fetch_add (1);

    // posix_memalign requires at least pointer alignment, so on a 64-bit platform a request for 4
    // is raised to 8.
    const auto a = std::max ((std::size_t) alignment, sizeof (void*));

   #if defined (_WIN32)
    // Windows' C runtime has no posix_memalign; its aligned blocks need _aligned_free.
    if (void* p = _aligned_malloc (size == 0 ? 1 : size, a))
        return p;
   #else
    void* p = nullptr;

    // The result is an error code, and the pointer is meaningful only when that code is zero.
    if (posix_memalign (&p, a, size == 0 ? 1 : size) == 0)
        return p;
   #endif

    throw std::bad_alloc();
}

// Must mirror allocateAligned: a block from _aligned_malloc cannot go to free, while one from
// posix_memalign can.
void freeAligned (void* p) noexcept
{
   #if defined (_WIN32)
    _aligned_free (p);
   #else
    std::free (p);
   #endif
}

// Counts the allocations on this thread while it lives.
class AllocationCounter
{
public:
    AllocationCounter()
    {
        // Zeroed before counting is switched on. Counters cannot be nested: an inner one would
        // wipe the outer count and stop the counting when it ends.
        allocationCount = 0;
        countingOnThisThread = true;
    }

    ~AllocationCounter() { countingOnThisThread = false; }

    long count() const { return allocationCount.load(); }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms turn the exception into null, as callers of these forms expect.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Each delete form has to match the new form it pairs with: plain ones use free, aligned ones
// freeAligned. Freeing is not counted.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }

using namespace enginetest;

namespace
{
TEST (RealtimeAllocation, CounterSeesAnAllocation)
{
    AllocationCounter counter;
    // Two allocations at least, one for the vector object and one for its ten ints. A library may
    // add more, hence the lower bound.
    auto p = std::make_unique<std::vector<int>> (10);
    EXPECT_GE (counter.count(), 2);
}

struct Setting
{
    const char* id;
    float rawValue;
};

// Each row is applied on top of the previous ones.
const std::vector<Setting> settingSequence[] = {
    {},
    { { "scCutoff", 120.0f } },
    { { "ratio", 5.0f }, { "attack", 0.05f }, { "release", 700.0f } },
    { { "limit", 0.0f }, { "clipDrive", 9.0f }, { "input", 15.0f }, { "output", -4.0f } },
    { { "clipOn", 0.0f } },
    { { "externalSc", 1.0f } },
    { { "power", 0.0f } },
    { { "power", 1.0f }, { "ratio", 2.0f } },
};

TEST (RealtimeAllocation, ProcessBlockAllocatesNothingOnceTheFilterIsDesigned)
{
    TessivarAudioProcessor p;
    // The sidechain bus must be on before preparing. It brings the buffer to four channels, two
    // main and two sidechain.
    enableSidechain (p, juce::AudioChannelSet::stereo());
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> content (4, 512);
    for (int c = 0; c < 4; ++c)
        fillSquare (content, c, 0.3f + 0.2f * (float) c, 20 + 13 * c);

    // Allocated once, outside any counter. Each block overwrites it, so it is refilled from
    // content first, and passing true lets the copy reuse the existing memory.
    juce::AudioBuffer<float> work (4, 512);
    juce::MidiBuffer midi;

    for (const auto& settings : settingSequence)
    {
        // Set by the single row that moves the cutoff; the other rows go straight to the strict
        // count.
        bool cutoffChanged = false;

        for (const auto& s : settings)
        {
            setRaw (p, s.id, s.rawValue);
            cutoffChanged |= juce::String (s.id) == "scCutoff";
        }

        if (cutoffChanged)
        {
            // The one allowed exception: the redesign, and the filter's first second-order sample.
            work.makeCopyOf (content, true);
            AllocationCounter counter;
            p.processBlock (work, midi);
            EXPECT_GT (counter.count(), 0); // the counter does see the audio path
        }

        long allocations = 0;

        for (int b = 0; b < 20; ++b)
        {
            work.makeCopyOf (content, true);
            AllocationCounter counter;
            p.processBlock (work, midi);
            // The counter lives for one iteration and starts at zero each time, so the counts are
            // added up here while the refill stays outside the measurement.
            allocations += counter.count();
        }

        EXPECT_EQ (allocations, 0) << "after " << settings.size() << " settings";
    }
}
} // namespace
