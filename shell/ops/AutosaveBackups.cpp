/*
 * Decides when a project backup is due and writes it as a timestamped file on a background task.
 * start moves the snapshot into a job, the job runs writeBackup against the remembered last
 * backup, and the outcome is posted to the message thread, where the callback runs if the owner
 * still exists. The interval and name helpers keep no state and can be called on their own.
 */
#include "shell/ops/AutosaveBackups.h"

#include "store/json/JsonTextWriter.h"

#include <juce_cryptography/juce_cryptography.h>
#include <juce_events/juce_events.h>

#include <mutex>

namespace Virodad
{
// Hand-off: the job reads and writes `last` under `lock`; `alive` is cleared
// by the owner's destructor, so a completion posted after it is dropped. The
// job holds the shared record, so it outlives whichever side ends first.
struct AutosaveBackups::Shared
{
    std::mutex lock;
    LastBackup last;
    std::atomic<bool> alive{true};
};

int AutosaveBackups::intervalMinutes (const juce::String& setting)
{
    // Only the listed intervals count: "Every 10 minutes" gives 10, while "Every 7 minutes" gives
    // 0, which checkDue treats as off.
    if (!setting.startsWith ("Every ") || !setting.endsWith (" minutes"))
        return 0;
    const int minutes = setting.fromFirstOccurrenceOf ("Every ", false, false).getIntValue();
    return minutes == 1 || minutes == 5 || minutes == 10 || minutes == 15 ? minutes : 0;
}

AutosaveBackups::Due AutosaveBackups::checkDue (int minutes, bool dirty, juce::int64 lastMs, juce::int64 nowMs)
{
    if (minutes <= 0 || !dirty)
        return Due::no;
    // Without a start time the caller is told to start the clock, so the first backup comes a full
    // interval after the first unsaved change is noticed.
    if (lastMs <= 0)
        return Due::startClock;
    return nowMs - lastMs >= (juce::int64)minutes * 60000 ? Due::now : Due::no;
}

juce::String AutosaveBackups::stampFor (juce::Time when)
{
    return when.formatted ("%Y-%m-%d_%H-%M-%S");
}

juce::File AutosaveBackups::uniqueTarget (const juce::File& folder, const juce::String& stamp)
{
    auto target = folder.getChildFile (stamp + ".kelv");
    for (int n = 2; target.exists(); ++n)
        target = folder.getChildFile (stamp + "_" + juce::String (n) + ".kelv");
    return target;
}

bool AutosaveBackups::isBackupName (const juce::String& name)
{
    // dddd-dd-dd_dd-dd-dd, an optional _n, ".kelv"
    if (!name.endsWith (".kelv"))
        return false;
    // Five characters are ".kelv" and 19 are the stamp. Digits are checked by position only, not
    // as a real date, and a bare trailing "_" is refused.
    const auto stem = name.dropLastCharacters (5);
    if (stem.length() < 19)
        return false;
    const juce::String shape = "dddd-dd-dd_dd-dd-dd";
    for (int i = 0; i < 19; ++i)
    {
        const auto c = stem[i];
        if (shape[i] == 'd' ? !juce::CharacterFunctions::isDigit (c) : c != shape[i])
            return false;
    }
    const auto rest = stem.substring (19);
    return rest.isEmpty() || (rest.length() > 1 && rest[0] == '_' && rest.substring (1).containsOnly ("0123456789"));
}

AutosaveBackups::Outcome AutosaveBackups::writeBackup (const Snapshot& snapshot, LastBackup& last)
{
    Outcome out;
    const auto& folder = snapshot.folder;
    if (!folder.isDirectory() && !folder.createDirectory())
    {
        out.error = "Could not create Backups folder:\n" + folder.getFullPathName();
        return out;
    }
    const auto* palette = snapshot.palette ? &*snapshot.palette : nullptr;
    // The paths are made relative to the folder, whatever number the name gets.
    const auto bytes = jsonBytesOnOneLine (VirodadStore::StateStoreProjectPersistence::buildProjectJson (
        snapshot.state, snapshot.pluginEntries, folder.getChildFile (snapshot.stamp + ".kelv"), palette));
    const auto digest = juce::SHA256 (bytes.data(), bytes.size()).toHexString();
    // Only the latest backup of the same folder is compared, so another folder gets its own file
    // even for equal text.
    if (last.folder == folder && last.digest == digest)
    {
        out.kind = Outcome::Kind::unchanged;
        return out;
    }

    out.target = uniqueTarget (folder, snapshot.stamp);
    const auto temporary = out.target.getSiblingFile (out.target.getFileName() + ".tmp");
    bool ok = false;
    {
        // The inner scope closes the stream before the move, since an open file cannot be renamed
        // on every platform. The stream opens an existing file at its end, so rewinding and
        // truncating drops leftovers of an earlier attempt.
        juce::FileOutputStream stream (temporary);
        if (stream.openedOk() && stream.setPosition (0) && stream.truncate().wasOk())
        {
            ok = stream.write (bytes.data(), bytes.size());
            stream.flush();
            ok = ok && stream.getStatus().wasOk();
        }
    }
    ok = ok && temporary.moveFileTo (out.target);
    if (!ok)
    {
        temporary.deleteFile();
        out.error = "Failed to write to file: " + out.target.getFullPathName();
        return out;
    }
    // Remembered only after the move succeeded; after a failure the same text is tried again next
    // time.
    last = {folder, digest};
    out.kind = Outcome::Kind::written;
    return out;
}

AutosaveBackups::AutosaveBackups() : shared (std::make_shared<Shared>()) {}

AutosaveBackups::~AutosaveBackups()
{
    // Cleared before the wait, so a job that finishes meanwhile can still post its completion but
    // the callback is skipped.
    shared->alive = false;
    task.cancelAndWait (5000);
}

bool AutosaveBackups::start (Snapshot snapshot, std::function<void (const Outcome&)> done)
{
    if (task.isRunning())
        return false;
    // The snapshot sits in a shared_ptr so that copying the job does not copy the project. The job
    // does not read the flag it is passed, so once begun it runs to its end.
    auto job = [s = shared, snap = std::make_shared<Snapshot> (std::move (snapshot)),
                done = std::move (done)] (const std::atomic<bool>&)
    {
        Outcome outcome;
        {
            const std::lock_guard<std::mutex> hold (s->lock);
            outcome = writeBackup (*snap, s->last);
        }
        juce::MessageManager::callAsync ([s, outcome, done]
                                         {
                                             if (s->alive && done)
                                                 done (outcome);
                                         });
    };
    return task.start (std::move (job), true);
}
} // namespace Virodad
