// The new, open and save commands of the project lifecycle controller.

#include "shell/ProjectLifecycleController.h"

#include "shell/ops/StorageSessions.h"

namespace Virodad
{
// Test-mode load and save share this fixed file, so neither has to open a chooser.
juce::File ProjectLifecycleController::testModeProjectFile()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("appdriver.kelv");
}

ProjectLoadRequest ProjectLifecycleController::openRequestFor (const juce::File& file)
{
    ProjectLoadRequest request;
    request.file = file;
    request.resetClipboard = true;
    request.notifyOpened = true;
    // This is a default: startProjectLoad overwrites it with the user's preference when
    // getUseProjectAbsoluteColors is set.
    request.applyLegacyTrackColors = true;
    request.adoptAsProjectFile = true;
    request.fromCollaboration = false;
    return request;
}

// Loads the file like a normal open, then cuts the tie to it once the load has finished. The
// request does not adopt the file, so its path stays out of the store and the recent list. The
// next save then goes through the chooser, which starts at saveAs.
void ProjectLifecycleController::openAsUnsavedWork (const juce::File& file, const juce::File& saveAs)
{
    auto request = openRequestFor (file);
    request.adoptAsProjectFile = false;
    request.onFinished = [this, file, saveAs, flag = guard.aliveFlag()]
    {
        // Also called for a load that failed or was replaced: only a finished load of this file counts.
        if (!flag->load() || currentProjectFile != file || store.getState().filePath.isNotEmpty())
            return;
        // An empty current file is what sends saveProject to the chooser; the cleared stamp
        // belongs to the file just let go.
        currentProjectFile = juce::File();
        seenOnDisk = {};
        saveSuggestion = saveAs;
        // Dirty with no saved document behind it: undoing every edit leaves it unsaved.
        auto unsaved = store.getState();
        unsaved.isDirty = true;
        if (callbacks.onBeforeStateRebuild)
            callbacks.onBeforeStateRebuild();
        store.replaceState (unsaved, true);
        // finishLoadPhaseFinalize has already reported its baseline when onFinished runs, so this
        // dirty state is the later one the listener gets.
        if (callbacks.onSavedBaselineChanged)
            callbacks.onSavedBaselineChanged (store.getState());
        log ("Opened as unsaved work: " + file.getFullPathName());
    };
    startProjectLoad (std::move (request));
}

// Any other extension is replaced, not kept: "take" and "take.txt" both become "take.kelv".
juce::File ProjectLifecycleController::withProjectExtension (const juce::File& chosen)
{
    return chosen.hasFileExtension (".kelv") ? chosen : chosen.withFileExtension (".kelv");
}

// Picks the configured folder, or the documents folder if none is set, and tries to create it when
// missing. If that fails, for example because the path is a plain file, the parent folder is used,
// and the documents folder as the last resort.
juce::File ProjectLifecycleController::defaultProjectFolder() const
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    auto folder = callbacks.getProjectsFolder ? callbacks.getProjectsFolder() : documents;
    if (folder == juce::File())
        folder = documents;
    if (!folder.exists())
        folder.createDirectory();
    if (folder.isDirectory())
        return folder;
    return folder.getParentDirectory().isDirectory() ? folder.getParentDirectory() : documents;
}

// Replaces the open project with a default one in a fixed order: stop playback, suspend the views,
// release the engine, swap the state, rebuild the tracks, prepare the engine again. The file
// bookkeeping and the clean baseline come last, once the default content exists.
void ProjectLifecycleController::newProject()
{
    if (callbacks.onStopTransport)
    {
        callbacks.onStopTransport();
    }
    else
    {
        VirodadStore::StopAction stop;
        stop.positionBeats = -1.0;
        stop.undo = VirodadStore::makeActionUndoInfo ("Stop", false, false);
        store.dispatch (stop);
    }
    if (callbacks.onResetEditors)
        callbacks.onResetEditors (false);
    if (callbacks.onSetViewsSuspended)
        callbacks.onSetViewsSuspended (true);

    engine.releasePreviewTrack();
    engine.stopPreviewPlayback (true);
    engine.setPreviewTrackMask ({});
    // Rate and block size are read before releaseResources so that the same values can be handed
    // to prepareToPlay further down.
    const double rate = engine.getEngineSampleRate();
    const int block = engine.getEngineBlockSize();
    engine.releaseResources();
    engine.loopState.stopPreview();

    auto fresh = VirodadStore::makeDefaultAppState (0);
    fresh.project.isLoopingEnabled = loopEnabledPreference();
    fresh.project.loopStartBeat = 0.0;
    // An end of -1 together with owner 0 stands for no loop range, the same values a load writes
    // when it drops a clip's range.
    fresh.project.loopEndBeat = -1.0;
    fresh.project.loopOwnerContentId = 0;

    if (callbacks.onBeforeStateRebuild)
        callbacks.onBeforeStateRebuild();
    store.replaceState (fresh, true);
    engine.resetAllTracks();
    // The holder may be empty, in which case the engine keeps just the reset tracks. The sync
    // follows resetAllTracks so that it builds from the fresh state onto cleared tracks.
    if (syncHolder != nullptr)
        syncHolder->syncToEngine (fresh, {}, false, false);
    if (callbacks.onPopulateNewProject)
        callbacks.onPopulateNewProject();
    // Rate or block is zero when the engine had not been prepared yet; there is then nothing to
    // restore.
    if (rate > 0.0 && block > 0)
        engine.prepareToPlay (rate, block);

    currentProjectFile = juce::File();
    seenOnDisk = {};
    saveSuggestion = juce::File();
    dispatchProjectPath ({});

    // The default content is neither undoable nor unsaved.
    auto baseline = store.getState();
    // The state is read back from the store, so it includes what onPopulateNewProject added and
    // the empty path. Clearing the flag any earlier would miss edits made by those steps.
    baseline.isDirty = false;
    baseline.lastSavedTime = juce::Time::currentTimeMillis();
    if (callbacks.onBeforeStateRebuild)
        callbacks.onBeforeStateRebuild();
    store.replaceState (baseline, true);

    if (callbacks.onSavedBaselineChanged)
        callbacks.onSavedBaselineChanged (baseline);
    if (callbacks.onNewProjectCreated)
        callbacks.onNewProjectCreated();
    if (callbacks.onSetViewsSuspended)
        callbacks.onSetViewsSuspended (false);
}

// The chooser lives in the caller's pointer because the dialog answers after this method has
// returned; a local one would be destroyed while still open.
void ProjectLifecycleController::launchChooser (std::unique_ptr<juce::FileChooser>& chooser, const juce::String& title,
                                                bool save)
{
    chooser = std::make_unique<juce::FileChooser> (title, chooserStart (save), "*.kelv", true);
    if (callbacks.onFileChooserActive)
        callbacks.onFileChooserActive (true);

    const int flags = (save ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode) |
                      juce::FileBrowserComponent::canSelectFiles;
    // The chooser's answer is dropped once the controller is gone.
    auto chosenFile = [this, save, flag = guard.aliveFlag()] (const juce::File& chosen)
    {
        if (!flag->load())
            return;
        // Reported before the test for an empty result, so a cancelled dialog also ends the active
        // state.
        if (callbacks.onFileChooserActive)
            callbacks.onFileChooserActive (false);
        if (chosen == juce::File())
            return;
        if (!save)
        {
            startProjectLoad (openRequestFor (chosen));
            return;
        }
        // The extension is settled before the overwrite question, so the user is asked about the
        // file that will really be written: typing "song" asks about "song.kelv".
        const auto target = withProjectExtension (chosen);
        dialogs.confirmOverwrite (target,
                                  [this, target, flag] (bool overwrite)
                                  {
                                      // The confirmation may answer later too, so the controller's
                                      // life is checked a second time.
                                      if (overwrite && flag->load())
                                          saveProjectToFile (target);
                                  });
    };
    if (dialogs.runChooser)
        dialogs.runChooser (*chooser, flags, std::move (chosenFile));
}

// Chooses where a file dialog opens. Opening starts at the current file, even if it is an autosave
// backup; saving from a backup starts at the project the backup belongs to, so the backup is not
// offered as the target.
juce::File ProjectLifecycleController::chooserStart (bool save) const
{
    juce::File project;
    const bool backup = StorageSessions::isAutosaveBackup (currentProjectFile, project);
    if (currentProjectFile.existsAsFile() && !(save && backup))
        return currentProjectFile;
    if (!save)
        return defaultProjectFolder();
    // Unsaved work, or a backup opened by hand: the project it is a copy of, by path and name.
    const auto suggested = currentProjectFile == juce::File() ? saveSuggestion : project;
    if (suggested == juce::File())
        return defaultProjectFolder();
    // If the suggested folder is gone, its file name is kept and moved: "old/song.kelv" becomes
    // "song.kelv" in the default project folder.
    return suggested.getParentDirectory().isDirectory() ? suggested
                                                        : defaultProjectFolder().getChildFile (suggested.getFileName());
}

void ProjectLifecycleController::loadProject (bool testMode, std::unique_ptr<juce::FileChooser>& chooser)
{
    if (testMode)
    {
        const auto file = testModeProjectFile();
        if (file.existsAsFile())
        {
            log ("[TEST MODE] Loading project: " + file.getFullPathName());
            startProjectLoad (openRequestFor (file));
        }
        else
        {
            log ("[TEST MODE] Test project file not found: " + file.getFullPathName());
        }
        return;
    }
    launchChooser (chooser, "Open Project", false);
}

void ProjectLifecycleController::saveProject (bool testMode, std::unique_ptr<juce::FileChooser>& chooser)
{
    if (testMode)
    {
        const auto file = testModeProjectFile();
        currentProjectFile = file;
        const auto result =
            VirodadStore::StateStoreProjectPersistence::saveProject (file, store.getState(), engine, trackPalette);
        if (result.wasOk())
        {
            dispatchProjectPath (file.getFullPathName());
            log ("[TEST MODE] Project saved: " + file.getFullPathName());
            if (callbacks.onProjectSaved)
                callbacks.onProjectSaved (file.getFullPathName());
        }
        else
        {
            log ("[TEST MODE] Save failed: " + result.getErrorMessage());
        }
        return;
    }
    // A backup the autosave wrote is never saved over: every backup stays as it was written.
    juce::File project;
    if (currentProjectFile == juce::File() || StorageSessions::isAutosaveBackup (currentProjectFile, project))
        saveProjectAs (chooser);
    else
        saveOverCurrentFile();
}

// Saves straight away when the file still matches its stamp, or when no question can be asked.
// Otherwise the save waits for the user's answer, and until then nothing is written.
void ProjectLifecycleController::saveOverCurrentFile()
{
    const auto file = currentProjectFile;
    const auto change = seenOnDisk.changeOf (file);
    if (change == ProjectFileStamp::Change::none || !dialogs.confirmSaveOverOutsideChange)
    {
        saveProjectToFile (file);
        return;
    }
    log ("[ProjectSave] " + file.getFullPathName()
         + (change == ProjectFileStamp::Change::deleted ? " was deleted outside" : " was changed outside")
         + "; asking before saving");
    // The file is captured by value because another project may be opened while the question is on
    // screen.
    dialogs.confirmSaveOverOutsideChange (file, change,
                                          [this, file, flag = guard.aliveFlag()] (bool save)
                                          {
                                              // Only onto the file that was asked about.
                                              if (save && flag->load() && currentProjectFile == file)
                                                  saveProjectToFile (file);
                                          });
}

void ProjectLifecycleController::saveProjectAs (std::unique_ptr<juce::FileChooser>& chooser)
{
    launchChooser (chooser, "Save Project", true);
}

void ProjectLifecycleController::saveProjectToFile (const juce::File& file)
{
    currentProjectFile = file;
    const auto result =
        VirodadStore::StateStoreProjectPersistence::saveProject (file, store.getState(), engine, trackPalette);
    if (result.failed())
    {
        if (dialogs.showMessage)
            dialogs.showMessage (juce::translate ("Save Error"), result.getErrorMessage(), &shell);
        return;
    }
    // The stamp is taken again after writing; with the old one, the next save would mistake this
    // write for an outside change.
    seenOnDisk = ProjectFileStamp::of (file);
    // The project now has a file of its own, so the suggested place has served its purpose.
    saveSuggestion = juce::File();
    dispatchProjectPath (file.getFullPathName());
    recentProjects.addFile (file);
    log ("Project saved: " + file.getFullPathName());
    if (callbacks.onProjectSaved)
        callbacks.onProjectSaved (file.getFullPathName());
}
} // namespace Virodad
