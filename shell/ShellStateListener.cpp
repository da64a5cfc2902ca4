/*
 * Carries each store change into the engine and the interface, in a fixed order of timed phases:
 * engine sync, plugin and note refresh, interface, clip archive, control events.
 * initializeStateStore must come first, since it creates the sync object, seeds the store from the
 * engine and subscribes. Signatures kept from the last pass let the costly steps be skipped when
 * nothing they depend on has changed. Changes arriving during a pass are folded into one later
 * pass, and changes during a project load or after shutdown are ignored.
 */
#include "shell/ShellStateListener.h"

#include "Common/AppLog.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "store/recorder/AutoRecord.h"

namespace Virodad
{
namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

juce::String oneDecimal (double ms)
{
    return juce::String (ms, 1);
}
} // namespace

// The sync object lives in the caller's slot, held by reference and filled by
// initializeStateStore. The store must outlive this listener, whose destructor may still
// unsubscribe from it.
ShellStateListener::ShellStateListener (HostAudioProcessor& e, VirodadStore::StateStore& s,
                                        std::unique_ptr<VirodadStore::StateStoreSync>& syncSlot, Hooks h)
    : engine (e), store (s), hooks (std::move (h)), sync (syncSlot)
{
}

ShellStateListener::~ShellStateListener()
{
    beginShutdown();
}

void ShellStateListener::beginShutdown()
{
    shuttingDown = true;
    guard.invalidate();
    // The id is zeroed as it is handed over, so the destructor's call after an explicit shutdown
    // does not unsubscribe twice.
    if (storeSubscription != 0)
        store.unsubscribe (std::exchange (storeSubscription, 0));
}

void ShellStateListener::setProjectLoading (bool loading)
{
    projectLoading = loading;
    if (loading)
    {
        ++uiGeneration;
        return;
    }
    // A load resets the engine's tracks before it reads the file. One that fails leaves the store
    // with the open project and the engine empty; one that succeeds replaces the state right after
    // this, which runs the listener. Once the ending has run, an engine the listener has not synced
    // since is brought in line with the store.
    guard.callAsync (
        [this, runsAtEnd = runs]
        {
            // If runs was 7 when the load ended and is still 7, no pass has happened and the
            // engine is synced here. A replaced state that ran the listener has made it 8, and a
            // second sync is skipped.
            if (!shuttingDown && !projectLoading && runs == runsAtEnd)
                syncEngineOnly (store.getState());
        });
}

// Call this only once the engine's notes match the loaded state: the next pass with the same
// timing signature then skips the rebuild. The plugin layout signature is left alone, so plugins
// are still registered again when it differs.
void ShellStateListener::engineNotesBuiltFrom (const VirodadStore::AppState& loaded)
{
    // Any later state whose signature differs (an edit, a tempo change) rebuilds as before.
    timingSignature = loaded.noteTimingSignature();
    timingSignatureValid = true;
}

void ShellStateListener::initializeStateStore (const juce::String& replayFile)
{
    registerAllInternalInstruments();
    sync = std::make_unique<VirodadStore::StateStoreSync> (engine);
    if (hooks.installSyncHooks)
        hooks.installSyncHooks (*sync);

    // The engine is the source of the first state: it is captured and put in the store before the
    // first subscription, so seeding does not start a pass.
    VirodadStore::AppState seeded;
    sync->captureEngineState (seeded);
    ++uiGeneration;
    store.replaceState (seeded, true);

    // A repeated call drops the earlier subscription, otherwise every change would run the
    // listener twice.
    if (storeSubscription != 0)
        store.unsubscribe (storeSubscription);
    storeSubscription = store.subscribe (
        [this] (const VirodadStore::AppState& state)
        {
            if (!shuttingDown)
                onStateChanged (state);
        });

    recorder = std::make_unique<VirodadStore::ActionRecorder> (store);
    if (replayFile.isNotEmpty())
    {
        AppLog::write ("Replay mode enabled. Loading actions from: " + replayFile);
        // The replay is posted, so it starts after this setup has returned. Automatic recording is
        // considered only without a replay file.
        guard.callAsync ([this, replayFile]
                         { VirodadStore::replayTraceAtStartup (*recorder, juce::File (replayFile)); });
    }
    else
    {
        VirodadStore::startAutoRecordingIfRequested (*recorder);
    }
}

// Leaves out notes, interface and archive, and does not count as a run.
void ShellStateListener::syncEngineOnly (const VirodadStore::AppState& state)
{
    syncPhase (state);
}

void ShellStateListener::syncPhase (const VirodadStore::AppState& state)
{
    if (sync == nullptr)
        return;
    // Both hooks run before the sync, while the engine still holds what the previous state put
    // there.
    if (hooks.closeEditorsOfDoomedPlugins)
        hooks.closeEditorsOfDoomedPlugins (state);
    if (hooks.clearStaleBeatsEditorBindings)
        hooks.clearStaleBeatsEditorBindings (state);
    sync->syncToEngine (state, {}, false, false);
}

void ShellStateListener::rebuildNotesPhase (const VirodadStore::AppState& state)
{
    if (hooks.followRecordArmedTracks)
        hooks.followRecordArmedTracks (state);
    if (hooks.autoMuteFailedPlugins)
        hooks.autoMuteFailedPlugins (state);

    // The valid flag forces the first pass through even if the signature happens to equal the
    // initial value. The hook is given every hosted plugin, not just new ones, so it must accept
    // one it has already seen.
    if (const auto layout = state.pluginLayoutSignature(); !layoutSignatureValid || layout != layoutSignature)
    {
        ++pluginReRegistrations;
        if (hooks.watchProcessor)
            forEachHostedPlugin (engine, hooks.watchProcessor);
        layoutSignature = layout;
        layoutSignatureValid = true;
    }

    // One signature covers the whole state, so a difference rebuilds every track. This has to
    // follow syncPhase, because the tracks rebuild from the content and tempo map the engine holds
    // by then.
    if (const auto timing = state.noteTimingSignature(); !timingSignatureValid || timing != timingSignature)
    {
        ++noteRebuilds;
        for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
            if (auto* track = engine.getTrack (i))
                track->rebuildNotesFromContent (engine.getTempoMap());
        timingSignature = timing;
        timingSignatureValid = true;
    }
}

// Instruments are visited with slot 0, and master effects with track -1. Empty slots are skipped
// but still counted: a plugin in the third slot reports 2 even when the first two are empty.
void ShellStateListener::forEachHostedPlugin (
    HostAudioProcessor& engine,
    const std::function<void (juce::AudioPluginInstance*, int track, bool instrument, int slot)>& visit)
{
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        if (auto* track = engine.getTrack (i))
        {
            if (track->hostedInstrument != nullptr)
                visit (track->hostedInstrument, i, true, 0);
            for (int s = 0; s < track->effectSlots.size(); ++s)
                if (auto* slot = track->effectSlots[s]; slot != nullptr && slot->hostedPlugin != nullptr)
                    visit (slot->hostedPlugin, i, false, s);
        }
    for (int s = 0; s < engine.masterEffectSlots.size(); ++s)
        if (auto* slot = engine.masterEffectSlots[s]; slot != nullptr && slot->hostedPlugin != nullptr)
            visit (slot->hostedPlugin, -1, false, s);
}

void ShellStateListener::clipArchivePhase (const VirodadStore::AppState& state)
{
    const auto count = (juce::int64)state.editorView.clipboardContents.size();
    // Only the number of clips is compared: going from 0 to 3 refreshes the buttons, swapping 3
    // clips for 3 others does not.
    if (count != clipboardClipCount)
    {
        clipboardClipCount = count;
        if (hooks.refreshArrangementCommandButtons)
            hooks.refreshArrangementCommandButtons();
    }
    if (hooks.archiveProjectClips)
        hooks.archiveProjectClips (state);
}

// The arguments are the phase boundaries in order, and each phase is the gap between neighbours.
// Times 0, 12, 15, 40, 41, 45 print a total of 45.0, sync 12.0, rebuildNotes 3.0, ui 25.0,
// clipArchive 1.0 and publish 4.0.
juce::String ShellStateListener::slowLine (double t0, double t1, double t2, double t3, double t4, double t5)
{
    return "[StateChanged] slow total: " + oneDecimal (t5 - t0) + "ms  sync:" + oneDecimal (t1 - t0) +
           " rebuildNotes:" + oneDecimal (t2 - t1) + " ui:" + oneDecimal (t3 - t2) +
           " clipArchive:" + oneDecimal (t4 - t3) + " publish:" + oneDecimal (t5 - t4);
}

void ShellStateListener::onStateChanged (const VirodadStore::AppState& state)
{
    if (shuttingDown || projectLoading)
        return;

    // A phase or hook may change the store itself. A nested pass would work on an engine and
    // interface only partly updated, so it is put off until this one has ended.
    if (inListener)
    {
        // Once, however often the listener is re-entered; with the newest state.
        if (!reRunPosted)
        {
            reRunPosted = true;
            guard.callAsync (
                [this]
                {
                    if (shuttingDown)
                        return;
                    // Cleared before the pass, so that a change made during it can post another.
                    reRunPosted = false;
                    onStateChanged (store.getState());
                });
        }
        return;
    }

    // Resets the flag on every way out, exceptions included; left set, it would turn all later
    // changes into postponed ones.
    struct InListener
    {
        bool& flag;
        explicit InListener (bool& f) : flag (f) { flag = true; }
        ~InListener() { flag = false; }
    } const scope (inListener);

    // Counted only past the early returns, which is what lets setProjectLoading tell whether a
    // real pass has followed a load.
    ++runs;
    songLengthStale = true;
    if (hooks.collaborationActive && hooks.collaborationActive() && hooks.refreshCollaboratorLocks)
        hooks.refreshCollaboratorLocks();

    const auto t0 = nowMs();
    syncPhase (state);
    const auto t1 = nowMs();
    rebuildNotesPhase (state);
    const auto t2 = nowMs();
    if (hooks.applyStateToUiStage)
        hooks.applyStateToUiStage (state);
    const auto t3 = nowMs();
    clipArchivePhase (state);
    const auto t4 = nowMs();
    if (hooks.publishControlStateEvents)
        hooks.publishControlStateEvents (state);
    const auto t5 = nowMs();

    if (t5 - t0 > slowThresholdMs)
    {
        AppLog::write (slowLine (t0, t1, t2, t3, t4, t5));
        if (hooks.describeUiTimings)
            AppLog::write ("[StateChanged] ui detail: " + hooks.describeUiTimings());
    }
}
} // namespace Virodad
