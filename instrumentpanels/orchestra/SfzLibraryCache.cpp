#include "instrumentpanels/orchestra/SfzLibraryCache.h"

#include "instruments/SfzInstrumentConfig.h"

#include <chrono>
#include <utility>

namespace Virodad
{
SfzLibraryCache::SfzLibraryCache (Scanner s) : scanner (std::move (s))
{
    worker = std::thread ([this] { run(); });
}

SfzLibraryCache::~SfzLibraryCache()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

SfzLibraryCache::Snapshot SfzLibraryCache::current()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        if (snapshot != nullptr)
            return snapshot;
    }
    auto first = std::make_shared<const std::vector<SfzLibraryEntry>> (scanner());
    std::lock_guard<std::mutex> guard (lock);
    if (snapshot == nullptr) // a rescan may have landed meanwhile; the newer list wins
        snapshot = std::move (first);
    return snapshot;
}

void SfzLibraryCache::requestRescan()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        pending = true;
    }
    wake.notify_all();
}

int SfzLibraryCache::getRescanCount() const
{
    std::lock_guard<std::mutex> guard (lock);
    return rescans;
}

bool SfzLibraryCache::waitUntilIdle (int timeoutMs)
{
    std::unique_lock<std::mutex> guard (lock);
    return idle.wait_for (guard, std::chrono::milliseconds (timeoutMs), [this] { return !pending && !scanning; });
}

void SfzLibraryCache::run()
{
    std::unique_lock<std::mutex> guard (lock);
    for (;;)
    {
        wake.wait (guard, [this] { return pending || stopping; });
        if (stopping)
            break;
        pending = false;
        scanning = true;
        guard.unlock();
        auto fresh = std::make_shared<const std::vector<SfzLibraryEntry>> (scanner());
        guard.lock();
        auto replaced = std::exchange (snapshot, std::move (fresh));
        scanning = false;
        ++rescans;
        if (!pending)
            idle.notify_all();
        // The old list is freed outside the lock when this was its last holder.
        guard.unlock();
        replaced.reset();
        guard.lock();
    }
    scanning = false;
    idle.notify_all();
}

SfzLibraryCache& SfzLibraryCache::shared()
{
    // Located before the cache exists, so the folder outlives a scan still
    // running when the cache is destroyed at exit.
    (void) locateOrchestraSfzFolder();
    static SfzLibraryCache cache ([] { return scanSfzLibrary(); });
    return cache;
}
} // namespace Virodad
