#pragma once

#include "engine/HostAudioProcessor.h"
#include "shell/DeferredCallbackGuard.h"
#include "shell/LoadingOverlay.h"
#include "shell/ProjectLifecycleCallbacks.h"
#include "shell/ProjectFileStamp.h"
#include "shell/RecentProjectsList.h"
#include "store/StateStore.h"
#include "sync/LoadIssue.h"
#include "sync/ProjectLoadRequest.h"
#include "sync/ProjectLoader.h"
#include "sync/StateStoreProjectPersistence.h"
#include "sync/StateStoreSync.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Virodad
{
// The one object that replaces the open project: new projects, opening and
// saving files, and the project load as a short state machine. A load starts
// here, runs on the ProjectLoader thread, and ends in posted phases on the
// message thread (state rebuild, restore tracks, finalize). One load runs at
// a time; one request waits (a newer one replaces it, and the replaced one's
// onFinished runs at once). Everything that touches the views goes through
// the shell's callbacks. Message thread only.
//
// Every continuation posted here, the loader's progress and finished
// handler included, goes through the guard, so none runs once the controller
// is being destroyed.
class ProjectLifecycleController
{
public:
    using Issues = ProjectPersistence::LoadIssueList;

    using Callbacks = ProjectLifecycleCallbacks;

    // The messages, the overwrite question and the file chooser; themed alert
    // windows and the chooser's own dialog unless replaced (tests).
    struct Dialogs
    {
        // A load error has no parent: the window it would sit on is being rebuilt.
        std::function<void (const juce::String& title, const juce::String& text, juce::Component* parent)> showMessage;
        std::function<void (const juce::File&, std::function<void (bool overwrite)>)> confirmOverwrite;
        // Save over a project file another program changed or deleted since
        // it was opened or last saved here?
        std::function<void (const juce::File&, ProjectFileStamp::Change, std::function<void (bool save)>)>
            confirmSaveOverOutsideChange;
        // Runs the chooser with its flags and hands its result on (empty: cancelled).
        std::function<void (juce::FileChooser&, int flags, std::function<void (const juce::File&)>)> runChooser;
    };

    ProjectLifecycleController (juce::Component& shell, HostAudioProcessor& engine,
                                juce::AudioPluginFormatManager& formats, VirodadStore::StateStore& store,
                                std::unique_ptr<VirodadStore::StateStoreSync>& sync, RecentProjectsList& recent,
                                Callbacks callbacks);
    ~ProjectLifecycleController();

    ProjectLifecycleController (const ProjectLifecycleController&) = delete;
    ProjectLifecycleController& operator= (const ProjectLifecycleController&) = delete;

    // Loading.
    void startProjectLoad (ProjectLoadRequest request);
    void finishProjectLoad (const ProjectLoadRequest& request, const juce::Result& result, VirodadStore::AppState state,
                            Issues issues);
    bool isLoading() const noexcept { return loading; }
    bool hasQueuedRequest() const noexcept { return queued != nullptr; }
    bool isLoadingOverlayVisible() const;
    void layoutLoadingOverlay();
    LoadingOverlay* getLoadingOverlay() const noexcept { return overlay.get(); }
    // Stops posted continuations and waits up to 2000 ms for the loader thread.
    void stopLoaderForShutdown();

    // Commands.
    void newProject();
    void loadProject (bool testMode, std::unique_ptr<juce::FileChooser>& chooser);
    void saveProject (bool testMode, std::unique_ptr<juce::FileChooser>& chooser);
    void saveProjectAs (std::unique_ptr<juce::FileChooser>& chooser);
    void saveProjectToFile (const juce::File& file);
    // What "Save" does with a titled project: writes at once unless the file
    // changed or went on disk since it was read or written here; then asks.
    void saveOverCurrentFile();
    juce::File defaultProjectFolder() const;

    // A name from the save chooser, with ".kelv" as its one extension.
    static juce::File withProjectExtension (const juce::File& chosen);
    static juce::File testModeProjectFile();
    static ProjectLoadRequest openRequestFor (const juce::File& file);
    // Opens a copy of some work, such as a backup, as unsaved work: no project
    // file, the recent list untouched, and the first save asks where, starting
    // at `saveAs` (empty: the projects folder).
    void openAsUnsavedWork (const juce::File& file, const juce::File& saveAs);

    juce::File getCurrentProjectFile() const { return currentProjectFile; }
    // Where the open or save chooser starts: a backup the autosave wrote is
    // never offered as the place to save.
    juce::File chooserStart (bool save) const;
    void setTrackPalette (const VirodadStore::StateStoreProjectPersistence::Palette* palette)
    {
        trackPalette = palette;
    }
    bool loopEnabledPreference() const
    {
        return callbacks.getLoopEnabledDefault ? callbacks.getLoopEnabledDefault() : true;
    }

    Dialogs dialogs;

private:
    struct FinishLoadCtx
    {
        ProjectLoadRequest request;
        VirodadStore::AppState state;
        Issues issues;
        double startMs = 0.0;
    };

    void startLoaderAfterTrackReset (ProjectLoadRequest request);
    void onLoaderProgress (const juce::String& text, int32_t done, int32_t total);
    void finishLoadPhaseStateRebuild (std::shared_ptr<FinishLoadCtx> ctx);
    void finishLoadPhaseRestoreTracks (std::shared_ptr<FinishLoadCtx> ctx);
    void finishLoadPhaseFinalize (std::shared_ptr<FinishLoadCtx> ctx);
    void startQueuedLoadIfAny();
    void hideOverlay();
    void log (const juce::String& line) const;
    void stopTransportForChange();
    void dispatchProjectPath (const juce::String& path);
    void launchChooser (std::unique_ptr<juce::FileChooser>& chooser, const juce::String& title, bool save);

    juce::Component& shell;
    HostAudioProcessor& engine;
    juce::AudioPluginFormatManager& formats;
    VirodadStore::StateStore& store;
    std::unique_ptr<VirodadStore::StateStoreSync>& syncHolder;
    RecentProjectsList& recentProjects;
    Callbacks callbacks;
    juce::File currentProjectFile;
    ProjectFileStamp seenOnDisk; // the project file as last read or written here
    juce::File saveSuggestion;   // where unsaved work's first save starts
    std::unique_ptr<LoadingOverlay> overlay;
    std::unique_ptr<ProjectLoader> loader;
    DeferredCallbackGuard guard;
    bool loading = false;
    std::unique_ptr<ProjectLoadRequest> queued;
    const VirodadStore::StateStoreProjectPersistence::Palette* trackPalette = nullptr;
};
} // namespace Virodad
