#pragma once

// What is left of program runs that did not end cleanly, and the storage a
// run left for a project. A marker left "running" by a process that is gone
// (StorageSession) means that run crashed or was killed: its newest backup
// may hold work that was never saved. Message thread; file work only.

#include "shell/ops/StorageSession.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace Virodad
{
namespace StorageSessions
{
// Storage folders under `root` whose run ended without finishing them.
std::vector<juce::File> interruptedUnder (const juce::File& root);

// Deletes the ".tmp" files an interrupted backup write leaves ("<stamp>.kelv.tmp");
// no other file is touched. Returns how many went.
int sweepBackupTemporaries (const juce::File& backupsFolder);

struct RecoveryOffer
{
    juce::File backup;        // the newest backup of an interrupted run
    juce::String projectPath; // the project it is a copy of; empty when untitled
    juce::Time made;          // when the backup was written
    std::vector<juce::File> storages; // the interrupted runs' folders, to mark handled
};

// Over the interrupted runs under the roots: sweeps their temporaries and
// offers the newest backup written after its project file was last saved
// (any backup of an untitled project, or of one whose file is gone).
std::optional<RecoveryOffer> findRecovery (const juce::Array<juce::File>& roots);

// Marks interrupted runs' folders finished: they are not offered again.
void markHandled (const std::vector<juce::File>& storages);

// The newest finished storage folder under `root` that served `projectPath`
// and no running program uses: the one a new run of that project takes up again.
juce::File finishedStorageFor (const juce::File& root, const juce::String& projectPath);

// When `file` is a backup the autosave wrote into a storage's "Backups"
// folder: true, and `project` becomes the project file that storage served
// (empty for an untitled project). Such a file is never the place to save to.
bool isAutosaveBackup (const juce::File& file, juce::File& project);

// The text of the question that offers the backup.
juce::String recoveryQuestion (const RecoveryOffer& offer);
} // namespace StorageSessions
} // namespace Virodad
