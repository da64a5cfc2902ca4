#pragma once

#include "engine/HostAudioProcessor.h"
#include "shell/DeferredCallbackGuard.h"
#include "store/StateStore.h"
#include "store/recorder/ActionRecorder.h"
#include "sync/StateStoreSync.h"

#include <functional>
#include <memory>

namespace Virodad
{
// The shell's parts the phases call; an absent hook is skipped.
struct ShellStateListenerHooks
{
    std::function<void (const VirodadStore::AppState&)> closeEditorsOfDoomedPlugins;
    std::function<void (const VirodadStore::AppState&)> clearStaleBeatsEditorBindings;
    std::function<void (const VirodadStore::AppState&)> followRecordArmedTracks;
    std::function<void (const VirodadStore::AppState&)> autoMuteFailedPlugins;
    std::function<void (juce::AudioPluginInstance*, int track, bool instrument, int slot)> watchProcessor;
    std::function<void (const VirodadStore::AppState&)> applyStateToUiStage;
    std::function<void()> refreshArrangementCommandButtons;
    std::function<void (const VirodadStore::AppState&)> archiveProjectClips;
    std::function<void (const VirodadStore::AppState&)> publishControlStateEvents;
    std::function<bool()> collaborationActive;
    std::function<void()> refreshCollaboratorLocks;
    // The UI applier's own timing line for the slow-path log; empty: none.
    std::function<juce::String()> describeUiTimings;
    // Right after the sync is made: the shell's hooks on its repositories.
    std::function<void (VirodadStore::StateStoreSync&)> installSyncHooks;
};

// The shell's one state listener: after every change the store publishes it
// brings the engine and the views in line, in five timed phases (sync,
// rebuildNotes, ui, clipArchive, publish). It does nothing while the shell
// shuts down or a project loads; a call that arrives while it runs is
// deferred once and re-run later with the newest state. The plug-in
// re-registration and the note rebuild run only when their change signature
// moved. Message thread only.
class ShellStateListener
{
public:
    using Hooks = ShellStateListenerHooks;

    // `syncSlot` is the owner's; the listener fills it and the owner empties
    // it right after the listener is gone.
    ShellStateListener (HostAudioProcessor& engine, VirodadStore::StateStore& store,
                        std::unique_ptr<VirodadStore::StateStoreSync>& syncSlot, Hooks hooks);
    ~ShellStateListener();

    ShellStateListener (const ShellStateListener&) = delete;
    ShellStateListener& operator= (const ShellStateListener&) = delete;

    // Registers the built-in instruments, creates the sync, seeds the store
    // from the engine, subscribes, then replays `replayFile` (when given) or
    // starts the recording the environment asks for.
    void initializeStateStore (const juce::String& replayFile = {});

    void onStateChanged (const VirodadStore::AppState& state);

    // The engine without the UI stage.
    void syncEngineOnly (const VirodadStore::AppState& state);

    // The project lifecycle's loading callback.
    void setProjectLoading (bool loading);
    bool isProjectLoading() const noexcept { return projectLoading; }
    // The engine's notes were just built from `loaded` (a project load): the
    // state change that brings it in does not rebuild them again.
    void engineNotesBuiltFrom (const VirodadStore::AppState& loaded);
    // Before a reseed of the store: UI applies posted earlier become stale.
    void advanceUiGeneration() noexcept { ++uiGeneration; }
    void beginShutdown();

    std::unique_ptr<VirodadStore::StateStoreSync>& getSyncHolder() noexcept { return sync; }
    VirodadStore::ActionRecorder* getActionRecorder() noexcept { return recorder.get(); }
    uint64_t getUiGeneration() const noexcept { return uiGeneration; }

    // What the last runs did, for tests and diagnostics.
    int runs = 0;
    int pluginReRegistrations = 0;
    int noteRebuilds = 0;

    // Every hosted plug-in instance of the engine: each track's instrument
    // (instrument true, slot 0) and effect slots, then the master chain (track -1).
    static void forEachHostedPlugin (
        HostAudioProcessor& engine,
        const std::function<void (juce::AudioPluginInstance*, int track, bool instrument, int slot)>& visit);

    // Phase timings above this write the slow-path log line.
    static constexpr double slowThresholdMs = 50.0;
    static juce::String slowLine (double t0, double t1, double t2, double t3, double t4, double t5);

private:
    void syncPhase (const VirodadStore::AppState& state);
    void rebuildNotesPhase (const VirodadStore::AppState& state);
    void clipArchivePhase (const VirodadStore::AppState& state);

    HostAudioProcessor& engine;
    VirodadStore::StateStore& store;
    Hooks hooks;
    std::unique_ptr<VirodadStore::StateStoreSync>& sync;
    std::unique_ptr<VirodadStore::ActionRecorder> recorder;
    DeferredCallbackGuard guard;
    int storeSubscription = 0;
    bool shuttingDown = false;
    bool projectLoading = false;
    uint64_t uiGeneration = 0;
    bool inListener = false;
    bool reRunPosted = false;
    bool songLengthStale = false;
    uint64_t layoutSignature = 0;
    bool layoutSignatureValid = false;
    // The note-timing signature of the state the engine's notes were last built from.
    uint64_t timingSignature = 0;
    bool timingSignatureValid = false;
    juce::int64 clipboardClipCount = -1;
};
} // namespace Virodad
