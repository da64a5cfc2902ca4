// Adding, removing, duplicating and moving tracks; their timing prompts and
// the shell's export, freeze and bounce.

#include "arrangement/presenter/ArrangementIntentHandlers.h"

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/InternalMidiEffectProcessor.h"
#include "engine/EffectSlot.h"
#include "engine/HostAudioProcessor.h"
#include "engine/MidiEffectSlot.h"
#include "engine/PluginStateText.h"
#include "engine/Track.h"
#include "engine/beats/KitBeatsEngine.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "widgets/ThemedDialog.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
using namespace Arrangement;
using namespace VirodadStore;

void ArrangementIntentVisitor::operator() (const AddTrackIntent& i) const
{
    p.addTrack (i);
}

// The steps run in a fixed order inside one transaction: the store gets the track, syncTrackCount
// runs, and only then is engineTrack asked for the track at the insert index. Looking it up
// earlier could miss the new track or find the one that held that index before.
void ArrangementPresenter::addTrack (const AddTrackIntent& i)
{
    const int k = i.trackType;
    // Types 0, 2 and 3 pass through and everything else becomes 1, so a trackType of 7 is stored
    // as 1. The branches below test the raw k, which equals storeType in the cases they check.
    const int storeType = (k == 0 || k == 2 || k == 3) ? k : 1;
    const int n = i.insertIndex;

    inTransaction ("Add track",
                   [&]
                   {
                       AddTrackAction add;
                       add.trackType = storeType;
                       add.insertIndex = n;
                       add.colorIndex = -1;
                       dispatchWithUndo (deps.store, add, "Add track", UndoKind::undoable);
                       if (deps.syncTrackCount)
                           deps.syncTrackCount();

                       if (k == 2)
                       {
                           // An index outside 0 to 127 is never passed to the engine. The null
                           // track that results skips both the default clip and the kit lookup.
                           auto* track = (n >= 0 && n < 128) ? engineTrack (n) : nullptr;
                           // Only a track without contents gets the starter clip, which spans
                           // beats 0 to 8. A track that already holds clips keeps just those.
                           if (track != nullptr && track->contents.isEmpty())
                           {
                               CreateContentAction create;
                               create.trackIndex = n;
                               create.type = 3;
                               create.startBeat = 0.0;
                               create.lengthBeats = 8.0;
                               create.name = "Pattern 1";
                               create.sampleRate = 44100.0;
                               dispatchWithUndo (deps.store, create, "Create clip", UndoKind::undoable);
                           }
                           // The kit the new engine plays is saved by name, so the project
                           // reopens with it whatever kits are installed first by then.
                           const auto* kit = track != nullptr ? kitBeatsEngineOf (*track) : nullptr;
                           // The kit is dispatched only if the track, its beats engine, an active
                           // entry and a non-empty entry name are all there. The name is the key
                           // that gets saved, so an unnamed entry would leave nothing to find the
                           // kit by.
                           if (const auto* entry = kit != nullptr ? kit->getActiveKitEntry() : nullptr;
                               entry != nullptr && entry->name.isNotEmpty())
                               dispatchWithUndo (deps.store, LoadBeatsKitAction{n, entry->name, {}}, "Load drumkit",
                                                 UndoKind::undoable);
                           if (deps.openBeatsEditor)
                               deps.openBeatsEditor (n);
                       }
                       // Arming sits inside the same transaction as the add, and covers types 0
                       // and 2 only.
                       if (k == 0 || k == 2)
                           dispatchWithUndo (deps.store, SetTrackArmedAction{n, true, {}}, "Arm track",
                                             UndoKind::undoable);
                   });

    // This hook gets the mapped type, since the cast to TrackState::Type must see the value the
    // store was given and not the raw one from the intent.
    if (deps.notifyTrackHiddenByFilter)
        deps.notifyTrackHiddenByFilter (static_cast<TrackState::Type> (storeType));
    if (deps.refreshViews)
        deps.refreshViews();
}

void ArrangementIntentVisitor::operator() (const RemoveTrackIntent& i) const
{
    const int t = p.resolveTrack (i.trackIndex, i.trackId);
    if (! inTrackRange (t))
        return;
    // The hook has to run before the dispatch, while index t still refers to the track that is
    // about to go.
    if (p.deps.beforeTrackRemoved)
        p.deps.beforeTrackRemoved (t);
    const auto& tracks = p.deps.store.getState().tracks;
    // The id is read before the send, because afterwards index t may belong to another track. It
    // is 0 when t passes the range check but lies beyond the tracks the store holds.
    const int64_t id = (t >= 0 && t < (int) tracks.size()) ? tracks[(size_t) t].trackId : 0;
    send (RemoveTrackAction{t, id, {}}, "Remove track", UndoKind::undoable);
    if (p.deps.syncTrackCount)
        p.deps.syncTrackCount();
}

// Resolves the ids first, then sorts, then calls the hooks, then sends one action for the whole
// set. Sorting before resolving would break the pairing of trackIds[k] with trackIndices[k].
void ArrangementIntentVisitor::operator() (const RemoveTracksIntent& i) const
{
    auto indices = i.trackIndices;
    // Ids are used only when there is exactly one for each index. An id of 0, or one the store
    // does not know, leaves the index as it was given.
    if (! i.trackIds.empty() && i.trackIds.size() == indices.size())
        for (size_t k = 0; k < indices.size(); ++k)
            if (i.trackIds[k] != 0)
                if (const int found = p.deps.store.getState().findTrackIndex (i.trackIds[k]); found >= 0)
                    indices[k] = found;
    // Duplicates can come from the caller or from two entries resolving to one track. std::unique
    // removes only neighbours, hence the sort first: {4, 2, 4} becomes {2, 4}, and the hook is
    // then called for 4 and after it for 2.
    std::sort (indices.begin(), indices.end());
    indices.erase (std::unique (indices.begin(), indices.end()), indices.end());
    // Highest first: what the hook renumbers below a track stays right for the next one.
    if (p.deps.beforeTrackRemoved)
        for (auto t = indices.rbegin(); t != indices.rend(); ++t)
            p.deps.beforeTrackRemoved (*t);
    send (RemoveTracksAction{indices, {}, {}}, "Remove tracks", UndoKind::undoable);
    if (p.deps.syncTrackCount)
        p.deps.syncTrackCount();
}

namespace
{
// The live state of a track's devices, over what the store last heard.
void refreshFromEngine (TrackState& snapshot, Track& track)
{
    // A quarantined plug-in is not asked again: its stored state stands.
    if (track.hostedInstrument != nullptr && ! track.instrumentCrashed.load())
        snapshot.instrumentPluginStateBase64 = pluginStateToBase64 (track.hostedInstrument);
    if (track.builtInInstrument != nullptr)
        snapshot.internalInstrumentState = track.builtInInstrument->getState();
    snapshot.instrumentModulatorSlots = track.modulatorState;
    snapshot.instrumentModulatorsPanelOpen = track.instrumentModulatorsPanelOpen;
    {
        // The inner scope releases the effect chain lock before the MIDI chain lock is taken, so
        // this function never holds both at once.
        const juce::SpinLock::ScopedLockType lock (track.effectChainLock);
        // Slot i is matched with stored effect i, and the loop stops at the shorter list. With
        // three engine slots and two stored effects, slots 0 and 1 are copied and the third is
        // ignored.
        for (int i = 0; i < track.effectSlots.size() && i < (int) snapshot.effects.size(); ++i)
        {
            auto* slot = track.effectSlots[i];
            if (slot == nullptr)
                continue;
            auto& stored = snapshot.effects[(size_t) i];
            stored.modulatorSlots = slot->modulatorState;
            stored.modulatorsPanelOpen = slot->modulatorsPanelOpen;
            // The two kinds treat a missing processor differently. A built-in slot without one has
            // its state overwritten with an empty var, while a hosted slot whose plug-in is absent
            // or crashed keeps the text already stored.
            if (slot->isBuiltIn)
                stored.internalState = slot->builtInProcessor != nullptr ? slot->builtInProcessor->getState() : juce::var();
            else if (slot->hostedPlugin != nullptr && ! slot->crashed)
                stored.pluginStateBase64 = pluginStateToBase64 (slot->hostedPlugin);
        }
    }
    const juce::SpinLock::ScopedLockType lock (track.midiChainLock);
    for (int i = 0; i < track.midiEffectSlots.size() && i < (int) snapshot.midiEffects.size(); ++i)
        if (auto* slot = track.midiEffectSlots[i])
            snapshot.midiEffects[(size_t) i].state =
                slot->builtInProcessor != nullptr ? slot->builtInProcessor->getState() : juce::var();
}
} // namespace

// Builds the whole action from copies before sending it: the track, its clips, then the live
// device state. The refresh from the engine changes only the snapshot inside the action, so the
// source track in the store is left as it was.
void ArrangementIntentVisitor::operator() (const DuplicateTrackIntent& i) const
{
    const auto& state = p.deps.store.getState();
    const int t = p.resolveTrack (i.trackIndex, i.trackId);
    if (t < 0 || t >= (int) state.tracks.size())
        return;
    // A hook that answers false ends the request before anything is built. Without a hook the
    // duplicate goes ahead.
    if (p.deps.ensureTrackCapacity && ! p.deps.ensureTrackCapacity())
        return;

    DuplicateTrackAction action;
    action.sourceTrackIndex = t;
    // The copy goes directly after its source, so duplicating track 3 inserts at 4.
    action.insertIndex = t + 1;
    action.trackSnapshot = state.tracks[(size_t) t];
    // An id in contentIds that has no content in the store is skipped, so there may be fewer
    // snapshots than ids.
    for (auto id : action.trackSnapshot.contentIds)
        if (const auto* content = state.findContent (id))
            action.contentSnapshots.push_back (*content);

    // Devices change their state without telling the store: take what the engine holds now.
    if (auto* track = (t < 128) ? p.engineTrack (t) : nullptr)
        refreshFromEngine (action.trackSnapshot, *track);
    send (std::move (action), "Duplicate track", UndoKind::undoable);
    if (p.deps.syncTrackCount)
        p.deps.syncTrackCount();
}

void ArrangementIntentVisitor::operator() (const MoveTrackIntent& i) const
{
    if (p.deps.beforeTrackMoved)
        p.deps.beforeTrackMoved();
    // The source is found by id and falls back to fromIndex when the id is 0 or unknown. The
    // target index is passed on unchanged.
    send (MoveTrackAction{p.trackIndexForId (i.fromTrackId, i.fromIndex), i.toIndex, 0, {}}, "Move track",
          UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const PromptTrackTimingIntent& i) const
{
    p.promptTrackTiming (i);
}

// Mode 0 clears the delay at once without a dialog. Mode 3 asks for the MIDI playback offset, and
// the remaining modes ask for the delay, in milliseconds for mode 1 and in samples otherwise.
void ArrangementPresenter::promptTrackTiming (const PromptTrackTimingIntent& i)
{
    const auto& state = deps.store.getState();
    const int t = resolveTrack (i.trackIndex, i.trackId);
    if (t < 0 || t >= (int) state.tracks.size())
        return;

    if (i.mode == 0)
    {
        dispatchWithUndo (deps.store, SetTrackDelayOffsetAction{t, 0, {}}, "Set track delay offset",
                          UndoKind::merging);
        return;
    }

    // A dialog's answer may arrive after the presenter is destroyed. Its callback therefore tests
    // this weak pointer before touching any member, with expired() first because lock() would then
    // return null and could not be dereferenced.
    std::weak_ptr<bool> alive = aliveFlag;
    if (i.mode == 3)
    {
        const auto& track = state.tracks[(size_t) t];
        if (track.type != TrackState::Type::Instrument)
            return;
        // The id is captured instead of the index, since tracks may be moved or removed while the
        // dialog is open. The callback looks the index up again and gives up if the track is gone.
        const int64_t trackId = track.trackId;
        ThemedDialog::showNumericInput (
            "MIDI playback offset",
            "Milliseconds (-500 to 500): negative plays earlier, positive later. 0 resets. Recorded MIDI only; live "
            "input is unchanged. Notes at song start cannot advance. Changing this unfreezes the track.",
            juce::String (track.midiPlaybackOffsetMs), 1.0, 0,
            [this, alive, trackId] (const juce::String& text)
            {
                if (alive.expired() || ! *alive.lock() || text.isEmpty())
                    return;
                const int index = deps.store.getState().findTrackIndex (trackId);
                if (index < 0)
                    return;
                const double v = text.getDoubleValue();
                // This has to come before the cast: NaN fails both comparisons of a clamp, passes
                // through it and has no int value.
                if (! std::isfinite (v))
                    return;
                // The value is clamped and then rounded to whole milliseconds, so 612.4 becomes
                // 500 and -12.6 becomes -13.
                const int ms = (int) std::nearbyint (juce::jlimit (-500.0, 500.0, v));
                dispatchWithUndo (deps.store, SetTrackMidiPlaybackOffsetAction{index, ms, {}},
                                  "Set MIDI playback offset", UndoKind::merging);
                juce::Logger::writeToLog ("[MIDI TIMING] trackId=" + juce::String (trackId)
                                          + " playbackOffsetMs=" + juce::String (ms));
            });
        return;
    }

    const bool inMs = i.mode == 1;
    int current = 0;
    for (const auto& track : state.tracks)
        if (track.index == t)
        {
            current = track.delayOffsetSamples;
            break;
        }
    // The floor of 1 keeps the millisecond conversion from dividing by zero when the engine
    // reports no sample rate.
    const double rate = juce::jmax (1.0, deps.engine.getSampleRate());
    // In milliseconds the field opens with the stored samples converted: 480 samples at 48000 Hz
    // show as 10.000. The callback captures the same rate, so an answer converts back by the
    // factor that was used for display.
    ThemedDialog::showNumericInput (
        inMs ? "Set Latency (ms)" : "Set Latency (samples)",
        inMs ? "Enter delay in milliseconds:" : "Enter delay in samples:",
        inMs ? juce::String (current / rate * 1000.0, 3) : juce::String (current), inMs ? 0.5 : 1.0, inMs ? 1 : 0,
        [this, alive, t, inMs, rate] (const juce::String& text)
        {
            if (alive.expired() || ! *alive.lock() || text.isEmpty())
                return;
            double v = text.getDoubleValue();
            if (! std::isfinite (v)) // "1e999" is no delay
                return;
            if (inMs)
                v = v / 1000.0 * rate;
            // Negative input ends up as 0 and large input as Track::maxDelayOffsetSamples. An
            // entry of 10 ms at 48000 Hz gives 480.
            const int samples = (int) juce::jlimit (0.0, (double) Track::maxDelayOffsetSamples, std::nearbyint (v));
            dispatchWithUndo (deps.store, SetTrackDelayOffsetAction{t, samples, {}}, "Set track delay offset",
                              UndoKind::merging);
        });
}

void ArrangementIntentVisitor::operator() (const ExportTrackIntent& i) const
{
    if (inTrackRange (i.trackIndex) && p.deps.openExportDialog)
        p.deps.openExportDialog (i.trackIndex);
}

void ArrangementIntentVisitor::operator() (const FreezeTracksIntent& i) const
{
    if (p.deps.freezeTracks)
        p.deps.freezeTracks (i.trackIndices);
}

void ArrangementIntentVisitor::operator() (const UnfreezeTracksIntent& i) const
{
    if (p.deps.unfreezeTracks)
        p.deps.unfreezeTracks (i.trackIndices);
}

void ArrangementIntentVisitor::operator() (const BounceTrackIntent& i) const
{
    if (inTrackRange (i.trackIndex) && p.deps.bounceTrack)
        p.deps.bounceTrack (i.trackIndex, i.inPlace);
}

// SetTrackArmedIntent calls this after it has sent the arm action, so the track stays armed
// whichever button is chosen. Disarming, an index outside the store's tracks or a track that is
// not frozen shows no dialog.
void ArrangementPresenter::maybeOfferUnfreezeOnArm (int trackIndex, bool armed)
{
    const auto& state = deps.store.getState();
    if (! armed || trackIndex < 0 || trackIndex >= (int) state.tracks.size())
        return;
    const auto& track = state.tracks[(size_t) trackIndex];
    if (! track.frozen)
        return;
    // An unnamed track is shown by its position counted from one, so index 2 reads "Track 3".
    const auto name = track.name.isNotEmpty() ? track.name : "Track " + juce::String (trackIndex + 1);
    const int64_t trackId = track.trackId;
    std::weak_ptr<bool> alive = aliveFlag;
    ThemedDialog::showOkCancel (
        "Frozen Track",
        "\"" + name + "\" is frozen - you won't hear live input while it plays the cached render.\n\nUnfreeze it to hear what you play?",
        [this, alive, trackId] (bool ok)
        {
            if (! ok || alive.expired() || ! *alive.lock() || ! deps.unfreezeTracks)
                return;
            // The state is read afresh because the track may have moved, gone or been unfrozen
            // while the dialog was open. The hook is called only if the id still resolves to a
            // frozen track.
            const auto& now = deps.store.getState();
            const int index = now.findTrackIndex (trackId);
            if (index >= 0 && now.tracks[(size_t) index].frozen)
                deps.unfreezeTracks ({now.tracks[(size_t) index].index});
        },
        deps.shell, "Unfreeze", "Keep Frozen");
}
} // namespace Virodad
