/*
 * Finds storage folders by their session markers and judges from each marker whether its run was
 * lost. findRecovery goes through those folders, clears half-written backups and picks one backup
 * to offer. The folders it gathers are meant for markHandled, which rewrites their markers so that
 * a later search passes them by. The rest picks a storage for a project to take up again and
 * traces a backup file back to its project. The state lives in the files, so each call reads the
 * disk afresh.
 */
#include "shell/ops/StorageSessions.h"

#include "shell/ops/AutosaveBackups.h"

#include <algorithm>

namespace Virodad
{
namespace StorageSessions
{
namespace
{
std::vector<juce::File> storageFoldersUnder (const juce::File& root)
{
    std::vector<juce::File> folders;
    if (!root.isDirectory())
        return folders;
    for (const auto& entry : juce::RangedDirectoryIterator (root, false, "*", juce::File::findDirectories))
        if (StorageSession::markerOf (entry.getFile()).existsAsFile())
            folders.push_back (entry.getFile());
    return folders;
}

// The newest backup the autosave wrote in the folder, by the time written.
juce::File newestBackupIn (const juce::File& backups)
{
    juce::File newest;
    if (!backups.isDirectory())
        return newest;
    for (const auto& entry : juce::RangedDirectoryIterator (backups, false, "*.kelv", juce::File::findFiles))
        if (AutosaveBackups::isBackupName (entry.getFile().getFileName())
            && (newest == juce::File() || entry.getModificationTime() > newest.getLastModificationTime()))
            newest = entry.getFile();
    return newest;
}
} // namespace

std::vector<juce::File> interruptedUnder (const juce::File& root)
{
    std::vector<juce::File> found;
    // A folder whose marker cannot be read is passed over, not taken as interrupted.
    for (const auto& folder : storageFoldersUnder (root))
        if (const auto session = StorageSession::read (folder); session && session->wasInterrupted())
            found.push_back (folder);
    return found;
}

int sweepBackupTemporaries (const juce::File& backupsFolder)
{
    int removed = 0;
    if (!backupsFolder.isDirectory())
        return removed;
    // Dropping four characters takes off ".tmp", so the name check sees the name the finished
    // backup would have had.
    for (const auto& entry : juce::RangedDirectoryIterator (backupsFolder, false, "*.kelv.tmp", juce::File::findFiles))
        if (AutosaveBackups::isBackupName (entry.getFile().getFileName().dropLastCharacters (4))
            && entry.getFile().deleteFile())
            ++removed;
    return removed;
}

std::optional<RecoveryOffer> findRecovery (const juce::Array<juce::File>& roots)
{
    RecoveryOffer offer;
    for (const auto& root : roots)
        for (const auto& folder : interruptedUnder (root))
        {
            // The same folder can turn up twice when a root is listed twice.
            if (std::find (offer.storages.begin(), offer.storages.end(), folder) != offer.storages.end())
                continue;
            // Noted before the backup is looked at, so a folder with nothing to offer is in the
            // list for markHandled too.
            offer.storages.push_back (folder);
            const auto backups = folder.getChildFile ("Backups");
            sweepBackupTemporaries (backups);
            const auto backup = newestBackupIn (backups);
            if (backup == juce::File())
                continue;
            const auto session = StorageSession::read (folder);
            const auto project = session ? session->projectPath : juce::String();
            const auto made = backup.getLastModificationTime();
            // A backup older than the project's last save holds nothing the file lacks.
            if (juce::File::isAbsolutePath (project) && juce::File (project).existsAsFile()
                && juce::File (project).getLastModificationTime() >= made)
                continue;
            // With equal times the backup found first stays.
            if (offer.backup == juce::File() || made > offer.made)
            {
                offer.backup = backup;
                offer.projectPath = project;
                offer.made = made;
            }
        }
    // An offer can come back with an empty backup: interrupted folders were found, but none held a
    // backup worth opening. Callers have to test backup before they ask the user.
    if (offer.storages.empty())
        return std::nullopt;
    return offer;
}

void markHandled (const std::vector<juce::File>& storages)
{
    // The marker is read again so that its pid and project path survive the rewrite; a folder
    // whose marker no longer reads is left alone.
    for (const auto& folder : storages)
        if (auto session = StorageSession::read (folder))
        {
            session->running = false;
            session->write (folder);
        }
}

juce::File finishedStorageFor (const juce::File& root, const juce::String& projectPath)
{
    juce::File chosen;
    if (projectPath.isEmpty())
        return chosen;
    for (const auto& folder : storageFoldersUnder (root))
    {
        // The path has to match exactly. A folder still marked running passes once its process is
        // gone.
        const auto session = StorageSession::read (folder);
        if (!session || session->projectPath != projectPath || (session->running && !session->wasInterrupted()))
            continue;
        if (!folder.getChildFile ("Samples").isDirectory())
            continue;
        // The marker's time is that of its last write, so markHandled makes a folder count as
        // newer here.
        if (chosen == juce::File()
            || StorageSession::markerOf (folder).getLastModificationTime()
                   > StorageSession::markerOf (chosen).getLastModificationTime())
            chosen = folder;
    }
    return chosen;
}

bool isAutosaveBackup (const juce::File& file, juce::File& project)
{
    // Cleared first, so a false result leaves no old path with the caller.
    project = juce::File();
    const auto backups = file.getParentDirectory();
    if (backups.getFileName() != "Backups" || !AutosaveBackups::isBackupName (file.getFileName()))
        return false;
    const auto session = StorageSession::read (backups.getParentDirectory());
    if (!session.has_value())
        return false;
    // A relative or empty path still gives true, with project left empty.
    if (juce::File::isAbsolutePath (session->projectPath))
        project = juce::File (session->projectPath);
    return true;
}

juce::String recoveryQuestion (const RecoveryOffer& offer)
{
    const auto name = offer.projectPath.isNotEmpty() && juce::File::isAbsolutePath (offer.projectPath)
                          ? "\"" + juce::File (offer.projectPath).getFileName() + "\""
                          : juce::String ("an untitled project");
    return "Virodad did not close properly last time. A backup of " + name + " was made "
           + offer.made.formatted ("%Y-%m-%d at %H:%M:%S") + ", after the project was last saved.\n\n"
           + "Open the backup? It opens as unsaved work, and saving it asks where to keep it: the backup and the project file are both kept.\n\n"
           + offer.backup.getFullPathName();
}
} // namespace StorageSessions
} // namespace Virodad
