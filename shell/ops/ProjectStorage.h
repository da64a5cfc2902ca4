#pragma once

// The project's storage folder beside wherever the project file is saved:
// "Samples" (recorded, rendered and imported audio), "Clips" and "Backups".
// Named from the local time when made, "_2", "_3"... when taken. A folder
// left holding no file at all is removed when it is replaced or forgotten,
// so starting the program does not collect empty folders. While in use the
// folder carries this run's session marker; a clean release marks it
// finished, and a later run of the same project takes it up again, so its
// clip archive and samples stay in one place. An untitled project's storage
// holding nothing but its clip archive goes with its run. Message thread.

#include <juce_core/juce_core.h>

#include <functional>

namespace Virodad
{
class ProjectStorage
{
public:
    using Clock = std::function<juce::Time()>;

    // Documents/"Virodad"/"Projects".
    static juce::File defaultProjectsFolder();

    // `root` empty: the default root. The clock names new folders.
    explicit ProjectStorage (std::function<juce::File()> root, Clock clock = {});
    ~ProjectStorage();

    // Makes sure a storage exists with its three subfolders; false when it
    // cannot be made (the root names a file, a folder cannot be created).
    bool ensure();
    // Drops the current storage (removed when it holds no file) and makes a new one.
    bool reset();
    // Drops the current storage without making another (the shell's shutdown).
    void release();
    // Takes up a finished storage folder again (its three subfolders made
    // when missing), dropping the current one; false leaves things as they were.
    bool adopt (const juce::File& folder);
    // The project file the current storage serves, kept in its marker.
    void setProjectPath (const juce::String& path);
    // Whether the current storage holds nothing yet but its marker.
    bool isUnused() const;

    bool isReady() const { return samples.isDirectory(); }
    const juce::File& getProjectFolder() const noexcept { return project; }
    const juce::File& getSamplesFolder() const noexcept { return samples; }
    const juce::File& getClipsFolder() const noexcept { return clips; }
    juce::File getBackupsFolder() const;

    // "<stem>.<ext>" in the folder, or "<stem>_2.<ext>", "<stem>_3.<ext>"... when taken;
    // the stem goes through the legal-file-name conversion.
    static juce::File uniqueFileIn (const juce::File& folder, const juce::String& stem, const juce::String& extension);
    // "%Y-%m-%d_%H_%M_%S_project" under the root, numbered when taken.
    static juce::File uniqueStorageFolder (const juce::File& root, juce::Time when);
    // True when no file but the session marker lies anywhere below the folder.
    static bool holdsNoFile (const juce::File& folder);
    // True when every file below the folder but the marker is in its "Clips" archive.
    static bool holdsOnlyArchive (const juce::File& folder);

private:
    void forgetCurrent();
    // Makes the folder's three subfolders and takes it as the current storage, dropping the one before.
    bool takeFolder (const juce::File& folder);

    std::function<juce::File()> rootProvider;
    Clock clock;
    juce::File project, samples, clips, backups;
    juce::String projectPath;
};
} // namespace Virodad
