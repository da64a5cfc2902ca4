#pragma once

#include "instrumentpanels/orchestra/OrchestraSfzLibrary.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The process-wide orchestra SFZ list as immutable snapshots. The first one is
// scanned on first use; later rescans run on the cache's worker thread and
// replace the snapshot when done, so opening a chooser never waits on the disk
// and a snapshot somebody holds stays whole while a rescan replaces it.
// Any thread may read; the worker is the only writer of new lists.
namespace Virodad
{
class SfzLibraryCache
{
public:
    using Snapshot = std::shared_ptr<const std::vector<SfzLibraryEntry>>;
    using Scanner = std::function<std::vector<SfzLibraryEntry>()>;

    explicit SfzLibraryCache (Scanner scanner);
    ~SfzLibraryCache(); // stops and joins the worker; a scan under way is finished first

    // The newest finished scan; the first call scans on the calling thread.
    Snapshot current();
    // Returns at once. Requests while a scan runs fold into one more scan.
    void requestRescan();
    // Finished rescans since construction (tests).
    int getRescanCount() const;
    // Waits until no rescan is pending or running (tests).
    bool waitUntilIdle (int timeoutMs);

    // Over the orchestra's own folder.
    static SfzLibraryCache& shared();

private:
    void run();

    const Scanner scanner;
    // Hand-off: `snapshot` is swapped under `lock`, held only for the pointer
    // copy or swap. Retire rule: a replaced list is freed by whichever holder
    // drops the last reference to it.
    mutable std::mutex lock;
    std::condition_variable wake, idle;
    Snapshot snapshot;
    bool pending = false, scanning = false, stopping = false;
    int rescans = 0;
    std::thread worker;
};
} // namespace Virodad
