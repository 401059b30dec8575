#include "platform/UnityInstances.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace tessivar::unity
{
LiveInstance::LiveInstance() = default;
LiveInstance::~LiveInstance() = default;

namespace
{
// IDs travel to the GUI script as floats: they stay below 2^24, where every whole
// number is exact.
constexpr int firstId = 1;
constexpr int idLimit = 1 << 24;

// JUCE draws its keys as abs (nextInt (65536)) from the shared generator.
constexpr int juceKeyCount = 65536;

struct Table
{
    std::mutex lock; // taken by the message thread to change the table, by others to read it
    std::map<int, std::unique_ptr<LiveInstance>> instances;
    std::vector<void (*) (LiveInstance&)> releaseObservers;
    int nextId = firstId;
};

Table& theTable()
{
    static Table t;
    return t;
}
} // namespace

LiveInstance* findLiveInstance (int id)
{
    auto& t = theTable();
    const std::lock_guard<std::mutex> guard (t.lock);
    const auto found = t.instances.find (id);
    return found != t.instances.end() ? found->second.get() : nullptr;
}

bool withLiveInstance (int id, void (*use) (LiveInstance&, void*), void* context)
{
    auto& t = theTable();
    const std::lock_guard<std::mutex> guard (t.lock);
    const auto found = t.instances.find (id);

    if (found == t.instances.end())
        return false;

    use (*found->second, context);
    return true;
}

void addReleaseObserver (void (*observer) (LiveInstance&))
{
    auto& t = theTable();
    const std::lock_guard<std::mutex> guard (t.lock);
    t.releaseObservers.push_back (observer);
}

namespace table
{
int size()
{
    auto& t = theTable();
    const std::lock_guard<std::mutex> guard (t.lock);
    return (int) t.instances.size();
}

int reserveJuceKey()
{
    auto& t = theTable();
    std::set<int> taken;

    {
        const std::lock_guard<std::mutex> guard (t.lock);

        for (const auto& entry : t.instances)
            taken.insert (entry.second->juceKey);
    }

    if ((int) taken.size() >= juceKeyCount)
        return -1;

    // JUCE's create draws its key from the shared generator right after this returns,
    // on this same thread: a copy shows the draw to come, and a draw of a key in use is
    // skipped by taking it here instead. The generator's period is far longer than the
    // bound, which every free key is reached well within.
    auto& shared = juce::Random::getSystemRandom();

    for (int attempt = 0; attempt < 64 * juceKeyCount; ++attempt)
    {
        auto preview = shared;
        const int key = std::abs (preview.nextInt (juceKeyCount));

        if (taken.count (key) == 0)
            return key;

        shared.nextInt();
    }

    return -1;
}

LiveInstance& add (std::unique_ptr<LiveInstance> instance)
{
    auto& t = theTable();
    const std::lock_guard<std::mutex> guard (t.lock);

    // The next ID not held by a live instance; IDs of released instances are not given
    // out again until the counter comes round, so a GUI script still holding one finds
    // nothing rather than another instance.
    while (t.instances.count (t.nextId) != 0)
        t.nextId = t.nextId + 1 < idLimit ? t.nextId + 1 : firstId;

    instance->id = t.nextId;
    t.nextId = t.nextId + 1 < idLimit ? t.nextId + 1 : firstId;

    auto& entry = t.instances[instance->id];
    entry = std::move (instance);
    return *entry;
}

std::unique_ptr<LiveInstance> remove (LiveInstance& instance)
{
    auto& t = theTable();
    std::unique_ptr<LiveInstance> removed;
    std::vector<void (*) (LiveInstance&)> observers;

    {
        const std::lock_guard<std::mutex> guard (t.lock);
        const auto found = t.instances.find (instance.id);

        if (found == t.instances.end() || found->second.get() != &instance)
            return {};

        removed = std::move (found->second);
        t.instances.erase (found);
        observers = t.releaseObservers;
    }

    for (auto* observer : observers)
        observer (*removed);

    return removed;
}
} // namespace table
} // namespace tessivar::unity
