#pragma once

// Timestamped backups of the project in its storage's "Backups" folder. The
// message thread only takes what it alone may read (the current state, whose
// records are shared so a copy is cheap, and the hosted plug-ins' saved
// entries); the job thread builds the same document a save builds, skips a
// text equal to the folder's last backup, writes through a ".tmp" sibling
// as a new file; no backup is ever deleted, so recovered work can always be
// found again. One job at a time.

#include "shell/ShellBackgroundTask.h"
#include "sync/StateStoreProjectPersistence.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

namespace Virodad
{
class AutosaveBackups
{
public:
    // "Every N minutes" gives N; anything else ("Never") 0.
    static int intervalMinutes (const juce::String& setting);
    enum class Due
    {
        no,
        startClock, // the interval clock starts now
        now
    };
    static Due checkDue (int intervalMinutes, bool dirty, juce::int64 lastMs, juce::int64 nowMs);

    // "%Y-%m-%d_%H-%M-%S" of the local time.
    static juce::String stampFor (juce::Time when);
    // "<stamp>.kelv", else "<stamp>_2.kelv", "<stamp>_3.kelv"...
    static juce::File uniqueTarget (const juce::File& folder, const juce::String& stamp);
    // A name the autosave itself writes.
    static bool isBackupName (const juce::String& fileName);

    struct Snapshot
    {
        VirodadStore::AppState state;
        juce::var pluginEntries;
        std::optional<VirodadStore::StateStoreProjectPersistence::Palette> palette;
        juce::File folder;
        juce::String stamp;
    };
    struct Outcome
    {
        enum class Kind
        {
            written,
            unchanged, // equal to the folder's last backup: nothing written
            failed
        };
        Kind kind = Kind::failed;
        juce::String error;
        juce::File target;
    };

    AutosaveBackups();
    ~AutosaveBackups();

    // Starts the job; false while one runs. `done` comes on the message
    // thread unless this object went first.
    bool start (Snapshot snapshot, std::function<void (const Outcome&)> done);
    bool isRunning() const noexcept { return task.isRunning(); }
    void waitForJob (int timeoutMs) { task.cancelAndWait (timeoutMs); }

    // The job's body, on whatever thread runs it; `last` is the folder's last
    // backup, kept in memory.
    struct LastBackup
    {
        juce::File folder;
        juce::String digest;
    };
    static Outcome writeBackup (const Snapshot& snapshot, LastBackup& last);

private:
    // Shared with the job: the last backup's digest and whether the owner lives.
    struct Shared;
    std::shared_ptr<Shared> shared;
    ShellBackgroundTask task;
};
} // namespace Virodad
