/*
 * Owns the folder a project keeps its samples, clip archive and backups in, and keeps a session
 * marker inside it. ensure and adopt both end in takeFolder, which lets go of the previous folder
 * through release before switching to the new one. release either deletes a folder with nothing
 * worth keeping or marks its session as no longer running. The four folder members are set and
 * cleared together, and an empty samples folder means that none is held.
 */
#include "shell/ops/ProjectStorage.h"

#include "shell/ops/StorageSession.h"

namespace Virodad
{
juce::File ProjectStorage::defaultProjectsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Virodad")
        .getChildFile ("Projects");
}

ProjectStorage::ProjectStorage (std::function<juce::File()> root, Clock c)
    : rootProvider (std::move (root)), clock (std::move (c))
{
    if (!clock)
        clock = [] { return juce::Time::getCurrentTime(); };
}

ProjectStorage::~ProjectStorage()
{
    release();
}

bool ProjectStorage::ensure()
{
    // The sample folder alone decides whether the current storage is still good. If it has
    // vanished from disk, a new storage folder is started; missing clip or backup folders are
    // merely created again.
    if (samples.isDirectory())
    {
        const auto c = project.getChildFile ("Clips"), b = project.getChildFile ("Backups");
        if (!c.createDirectory() || !b.createDirectory())
            return false;
        clips = c;
        backups = b;
        return true;
    }

    auto root = rootProvider ? rootProvider() : juce::File();
    if (root == juce::File())
        root = defaultProjectsFolder();
    // A plain file standing where the root should be can't hold folders, so this fails before
    // anything is changed.
    if (root.existsAsFile() || !root.createDirectory())
        return false;

    const auto folder = uniqueStorageFolder (root, clock());
    return folder.createDirectory() && takeFolder (folder);
}

bool ProjectStorage::takeFolder (const juce::File& folder)
{
    const auto s = folder.getChildFile ("Samples"), c = folder.getChildFile ("Clips"), b = folder.getChildFile ("Backups");
    // All subfolders are made before release runs, so a failure here leaves the current project
    // folder in use.
    if (!folder.isDirectory() || !s.createDirectory() || !c.createDirectory() || !b.createDirectory())
        return false;
    release();
    project = folder;
    samples = s;
    clips = c;
    backups = b;
    StorageSession::current (projectPath).write (project);
    return true;
}

bool ProjectStorage::adopt (const juce::File& folder)
{
    // Taking the current folder again would run release on it first, which could delete the very
    // folder being adopted.
    if (folder == project)
        return ensure();
    return takeFolder (folder);
}

void ProjectStorage::setProjectPath (const juce::String& path)
{
    if (path == projectPath)
        return;
    projectPath = path;
    // The marker carries the project path, so it is rewritten when the path changes while a folder
    // is held.
    if (project.isDirectory())
        StorageSession::current (projectPath).write (project);
}

bool ProjectStorage::isUnused() const
{
    return !project.isDirectory() || holdsNoFile (project);
}

bool ProjectStorage::reset()
{
    // release clears the members, so ensure can't reuse the old folder and has to make a new one.
    release();
    return ensure();
}

// Whether the folder is deleted depends on projectPath: with a path set, a folder holding only
// archived clips is kept, without one it goes. An otherwise empty folder goes either way.
void ProjectStorage::release()
{
    // An untitled project's clip archive copies clips nobody kept: it goes
    // unless samples or backups stay with it.
    if (project.isDirectory() && (holdsNoFile (project) || (projectPath.isEmpty() && holdsOnlyArchive (project))))
        project.deleteRecursively();
    else if (project.isDirectory())
    {
        auto finished = StorageSession::current (projectPath);
        finished.running = false;
        finished.write (project);
    }
    forgetCurrent();
}

void ProjectStorage::forgetCurrent()
{
    // The project path survives this, so the next folder's marker is written with the same path.
    project = samples = clips = backups = juce::File();
}

juce::File ProjectStorage::getBackupsFolder() const
{
    if (backups.isDirectory())
        return backups;
    // Only names the place: when the backup folder is missing, the returned path doesn't exist
    // yet.
    if (project.isDirectory())
        return project.getChildFile ("Backups");
    return {};
}

juce::File ProjectStorage::uniqueFileIn (const juce::File& folder, const juce::String& stem,
                                         const juce::String& extension)
{
    auto base = juce::File::createLegalFileName (stem.trim());
    if (base.isEmpty())
        base = "Untitled";
    // The extension is accepted with or without its dot, so "wav" and ".wav" give the same name.
    const auto ext = extension.startsWithChar ('.') ? extension : (extension.isEmpty() ? juce::String() : "." + extension);
    auto candidate = folder.getChildFile (base + ext);
    // Numbering starts at 2: "Kick.wav" is followed by "Kick_2.wav", then "Kick_3.wav". The file
    // isn't created here, so the caller must do so before asking for another name.
    for (int n = 2; candidate.exists(); ++n)
        candidate = folder.getChildFile (base + "_" + juce::String (n) + ext);
    return candidate;
}

juce::File ProjectStorage::uniqueStorageFolder (const juce::File& root, juce::Time when)
{
    const auto name = when.formatted ("%Y-%m-%d_%H_%M_%S") + "_project";
    auto candidate = root.getChildFile (name);
    // The time stamp is only as fine as a second, so a second folder made within the same one gets
    // "_2".
    for (int n = 2; candidate.exists(); ++n)
        candidate = root.getChildFile (name + "_" + juce::String (n));
    return candidate;
}

bool ProjectStorage::holdsOnlyArchive (const juce::File& folder)
{
    const auto archive = folder.getChildFile ("Clips");
    const auto marker = StorageSession::markerOf (folder);
    // Files are searched at any depth, so empty subfolders don't count as content. Links aren't
    // followed, which keeps the search inside the folder.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
        if (entry.getFile() != marker && !entry.getFile().isAChildOf (archive))
            return false;
    return true;
}

bool ProjectStorage::holdsNoFile (const juce::File& folder)
{
    // The marker is written by this class itself and would otherwise make every held folder look
    // used.
    const auto marker = StorageSession::markerOf (folder);
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
        if (entry.getFile() != marker)
            return false;
    return true;
}
} // namespace Virodad
