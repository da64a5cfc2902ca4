/*
 * Brings the audio engine in line with the project state, track by track, and reports back what
 * the engine holds. A sync runs in a fixed order: tempo and song-wide values, then the order of
 * the engine's tracks, then each track's settings, plug-ins and chains, then clip contents, and
 * last the clean-up of unused slots, the master chain and one graph rebuild. While an export runs,
 * steps that would change devices or the graph are skipped, and a needed rebuild is remembered for
 * a later sync. Hosted plug-ins can be prepared beforehand, so that a later apply finds them in
 * the shared instance source.
 */
#include "sync/StateStoreSync.h"

#include "Common/AppLog.h"
#include "plugins/clap/ClapPluginFormat.h"
#include "sync/EngineStateCapture.h"

#include <algorithm>

namespace VirodadStore
{
// The three chain syncers hold a pointer to the same instance source, so a plug-in made ahead by
// prepareHostedPlugins can be found by whichever of them needs it. That source must live as long
// as they do.
StateStoreSync::StateStoreSync (HostAudioProcessor& e)
    : engine (e), contents (e), effects (e, formats), midiEffects (e, formats), instruments (e, formats)
{
    formats.addDefaultFormats();
    Virodad::Clap::registerFormat (formats);
    effects.setInstanceSource (&instances);
    midiEffects.setInstanceSource (&instances);
    instruments.setInstanceSource (&instances);
}

// Blocks the creation of plug-in instances for as long as the scope lives. The earlier setting is
// kept and put back at the end, so an inner scope does not lift the block of an outer one.
StateStoreSync::LockedApplyScope::LockedApplyScope (StateStoreSync& s)
    : sync (s), wasBlocked (s.instances.isCreationBlocked())
{
    sync.instances.setCreationBlocked (true);
}

StateStoreSync::LockedApplyScope::~LockedApplyScope()
{
    sync.instances.setCreationBlocked (wasBlocked);
}

// Walks the tracks and the master chain with the same question in mind: which plug-in does the
// state name that the engine does not hold yet? Only those are prepared. The engine is read here
// but not changed.
void StateStoreSync::prepareHostedPlugins (const AppState& state, const SyncStatusCallback& status)
{
    auto prepare = [&] (const juce::String& path, int uid)
    {
        // The path may be a plug-in identifier instead of an absolute file path, so the file
        // object is made without the path check. "/x/Reverb.vst3" is reported as "Reverb".
        if (status)
            status ("Preparing plugin: " + juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension());
        instances.prepare (path, uid);
    };
    // A slot is created anew unless the engine already holds that uid with that plug-in.
    auto needsEffect = [] (const juce::OwnedArray<EffectSlot>& chain, const EffectSlotState& s)
    {
        // Built-in effects and slots without a path have no hosted plug-in to make.
        if (s.isInternal || s.pluginPath.isEmpty())
            return false;
        // Both uid and path must match: a slot with uid 7 that holds another plug-in than the
        // state names for uid 7 still needs a new instance.
        for (const auto* slot : chain)
            if (slot != nullptr && slot->uid == s.uid && slot->description.fileOrIdentifier == s.pluginPath)
                return false;
        return true;
    };

    for (const auto& s : state.tracks)
    {
        auto* t = engine.getTrack (s.index);
        if (t == nullptr)
            continue;
        if (s.instrumentPluginPath.isNotEmpty() && s.instrumentPluginPath != t->loadedInstrumentPath)
            prepare (s.instrumentPluginPath, s.instrumentPluginUniqueId);
        for (const auto& e : s.effects)
            if (needsEffect (t->effectSlots, e))
                prepare (e.pluginPath, e.pluginUniqueId);
        for (const auto& m : s.midiEffects)
        {
            if (m.pluginPath.isEmpty())
                continue;
            const bool held = std::any_of (t->midiEffectSlots.begin(), t->midiEffectSlots.end(),
                                           [&] (const MidiEffectSlot* slot)
                                           {
                                               return slot != nullptr && slot->uid == m.uid &&
                                                      slot->description.fileOrIdentifier == m.pluginPath;
                                           });
            if (!held)
                prepare (m.pluginPath, m.pluginUniqueId);
        }
    }
    for (const auto& e : state.project.masterEffects)
        if (needsEffect (engine.masterEffectSlots, e))
            prepare (e.pluginPath, e.pluginUniqueId);
}

StateStoreSync::~StateStoreSync() = default;

void StateStoreSync::captureEngineState (AppState& state)
{
    // The namespace is needed: inside this class the plain name finds this method, which hides the
    // free function.
    VirodadStore::captureEngineState (engine, state);
}

// Tells whether the state would change anything the graph depends on: kind, ids, built-in
// instrument, output targets and levels, aux outputs or sidechain source. It must run before the
// track takes over the state, since afterwards the two would look alike.
bool StateStoreSync::routingDiffers (const Track& t, const TrackState& s)
{
    const bool stateBus = s.type == TrackState::Type::Bus;
    const bool engineBus = t.stateKind == (int32_t)TrackState::Type::Bus;
    if (stateBus != engineBus)
        return true;
    if (t.stateTrackId != TrackStatePlanner::routeIdOf (s))
        return true;
    if (t.uid != s.trackUid || t.stateKind != (int32_t)s.type || t.builtInInstrumentId != s.internalInstrumentId)
        return true;
    // The four-iterator form also compares the lengths, so an added or removed target counts as a
    // difference.
    if (!std::equal (t.outputTargets.begin(), t.outputTargets.end(), s.effectOutputBusTargets.begin(),
                     s.effectOutputBusTargets.end()))
        return true;
    // Equal sizes are checked first because the loop indexes both lists with the same i.
    if (t.outputTargetLevels.size() != s.effectOutputBusSendLevels.size())
        return true;
    for (size_t i = 0; i < s.effectOutputBusSendLevels.size(); ++i)
        if (!(t.outputTargetLevels[i] == s.effectOutputBusSendLevels[i]))
            return true;
    if (t.instrumentAuxTargets.size() != s.instrumentAuxOutputTargets.size())
        return true;
    for (size_t i = 0; i < s.instrumentAuxOutputTargets.size(); ++i)
        if (!std::equal (t.instrumentAuxTargets[i].begin(), t.instrumentAuxTargets[i].end(),
                         s.instrumentAuxOutputTargets[i].begin(), s.instrumentAuxOutputTargets[i].end()))
            return true;
    return t.instrumentSidechainSourceId != s.instrumentSidechainSourceTrackId ||
           t.instrumentSidechainSourceName != s.instrumentSidechainInputName;
}

// Arming or freezing alone is enough to count, so a track without clips or devices is still reset
// when the project drops it.
bool StateStoreSync::holdsAnything (const Track& t)
{
    return !t.contents.isEmpty() || t.hostedInstrument != nullptr || t.builtInInstrument != nullptr ||
           t.beatsEngine != nullptr || !t.effectSlots.isEmpty() || !t.midiEffectSlots.isEmpty() || t.recordArmed ||
           t.frozen;
}

// Moves engine tracks to the positions their uids have in the state, so a reordered track keeps
// its devices instead of having them rebuilt in another slot. Two passes without the lock decide
// whether a move is needed at all. Example: the engine holds A, B, C and the state wants B, C. B
// is moved from 1 to 0, giving B, A, C, then C from 2 to 1, giving B, C, A; A is left past the
// end.
void StateStoreSync::reorderEngineTracks (const AppState& state)
{
    const int n = std::min ((int)state.tracks.size(), HostAudioProcessor::maxTracks);

    bool anyDiffers = false;
    for (int p = 0; p < n && !anyDiffers; ++p)
        if (const auto* t = engine.getTrack (p); t != nullptr && state.tracks[(size_t)p].trackUid.isNotEmpty())
            anyDiffers = t->uid != state.tracks[(size_t)p].trackUid;
    if (!anyDiffers)
        return;

    std::vector<juce::String> wanted;
    for (int p = 0; p < n; ++p)
        if (state.tracks[(size_t)p].trackUid.isNotEmpty())
            wanted.push_back (state.tracks[(size_t)p].trackUid);
    auto isWanted = [&wanted] (const juce::String& uid)
    { return uid.isNotEmpty() && std::find (wanted.begin(), wanted.end(), uid) != wanted.end(); };
    auto slotWithUid = [this] (const juce::String& uid, int from)
    {
        for (int s = from; s < HostAudioProcessor::maxTracks; ++s)
            if (const auto* t = engine.getTrack (s); t != nullptr && t->uid == uid)
                return s;
        return -1;
    };

    // A differing uid alone asks for no move. One is needed only if the wanted track sits in
    // another slot, or if the track in this slot is wanted somewhere else.
    bool moveNeeded = false;
    for (int p = 0; p < n && !moveNeeded; ++p)
    {
        const auto& uid = state.tracks[(size_t)p].trackUid;
        const auto* t = engine.getTrack (p);
        if (uid.isEmpty() || t == nullptr || t->uid == uid)
            continue;
        moveNeeded = slotWithUid (uid, 0) >= 0 || isWanted (t->uid);
    }
    if (!moveNeeded)
        return;

    const juce::ScopedLock sl (engine.getEngineLock());
    bool moved = false;
    for (int p = 0; p < n; ++p)
    {
        const auto& uid = state.tracks[(size_t)p].trackUid;
        const auto* here = engine.getTrack (p);
        if (uid.isEmpty() || here == nullptr || here->uid == uid)
            continue;

        // The search starts after p because the positions before it have already been settled.
        if (const int s = slotWithUid (uid, p + 1); s >= 0)
        {
            engine.moveTrack (s, p, false);
            moved = true;
            continue;
        }
        // The wanted uid is new to the engine, but the track here belongs further on. A slot
        // nobody wants is brought in instead, so this one is not overwritten. With the engine at
        // A, empty and the state at X, A, slot 1 moves to 0 and A ends up at 1, where the state
        // has it.
        if (isWanted (here->uid))
            for (int s = p + 1; s < HostAudioProcessor::maxTracks; ++s)
                if (const auto* t = engine.getTrack (s); t != nullptr && !isWanted (t->uid))
                {
                    engine.moveTrack (s, p, false);
                    moved = true;
                    break;
                }
    }
    // One rebuild serves all moves, and it happens while the lock is still held.
    if (moved)
    {
        engine.rebuildEngineGraph();
        ++graphPublishCount;
    }
}

// Returns true if an id was cleared, which makes the caller rebuild the graph.
bool StateStoreSync::unbindUnusedSlots (const std::array<bool, HostAudioProcessor::maxTracks>& bound)
{
    // A slot the project does not use keeps no id of its own: its old id may
    // now belong to one of the project's tracks.
    bool changed = false;
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        if (auto* t = engine.getTrack (i); t != nullptr && !bound[(size_t)i] && t->stateTrackId != 0)
        {
            t->stateTrackId = 0;
            changed = true;
        }
    return changed;
}

// Resets the engine slots past the project's last track: with 5 tracks, slots 5 and up. Slots that
// hold nothing are passed over, so repeated syncs cause no further rebuild.
bool StateStoreSync::emptyStaleTracks (const AppState& state)
{
    bool dirty = false;
    for (int i = (int)state.tracks.size(); i < HostAudioProcessor::maxTracks; ++i)
    {
        auto* t = engine.getTrack (i);
        if (t == nullptr || !holdsAnything (*t))
            continue;

        // Notes are ended while the track still has its instrument.
        if (t->recordArmed)
            engine.stopTrackNotes (i);
        // Detached under the lock, released after it: plug-in tear-down may take long.
        Track::DetachedInstrument detached;
        {
            const juce::ScopedLock sl (engine.getEngineLock());
            // A drum engine that goes ends the notes it still owes other tracks and devices.
            engine.releaseBeatsDeviceNotes (t->beatsEngine);
            detached = t->resetAndDetach();
        }
        dirty = true;
    }
    return dirty;
}

void StateStoreSync::syncMasterAutomation (const ProjectState& project)
{
    // Compared first: most syncs leave the master lanes alone.
    if (automationLanesEqual (engine.masterAutomationLanes, project.masterAutomationLanes))
        return;
    engine.masterAutomationLanes.clear();
    for (const auto& lane : project.masterAutomationLanes)
        engine.masterAutomationLanes.push_back (toEngineAutomationLane (lane));
    // Published once, after the list is complete.
    engine.publishMasterAutomationLanes();
}

// The project's values are compared in the form the engine keeps. A beatsPerBar of 0 or 1 counts
// as 1, so an engine already at 1 does not have its click count restarted on each sync.
void StateStoreSync::syncMetronome (const ProjectState& project)
{
    engine.metronomeEnabled.store (project.metronomeEnabled);
    // The setters restart the click count, so they run only for a new value.
    if (engine.timeSigNumerator.load() != (project.beatsPerBar < 2 ? 1 : project.beatsPerBar))
        engine.setTimeSignatureNumerator (project.beatsPerBar);
    if (engine.timeSigDenominator.load() != Virodad::MeterMap::sanitizeDenominator (project.beatUnit))
        engine.setTimeSignatureDenominator (project.beatUnit);
    engine.metronomeVolume.store (juce::jlimit (0.0f, 1.0f, project.metronomeVolume));
    engine.accentFirstBeat.store (project.metronomeAccentEnabled);
}

// The maps are published first because the later conversions from beats to seconds go through the
// engine's tempo.
void StateStoreSync::syncToEngine (const AppState& state, SyncStatusCallback status, bool deferHostedPlugins,
                                   bool keepStaleTracks)
{
    const auto& project = state.project;
    engine.publishMusicalTime (project.buildTempoMap(), project.buildMeterMap());
    engine.songStartBeat = project.songStartBeat;
    engine.songEndBeat = project.songEndBeat;
    engine.setTempo (project.bpm);
    engine.setMasterVolume (project.masterVolume);
    engine.setMasterPan (juce::jlimit (-1.0f, 1.0f, project.masterPan));
    syncMasterAutomation (project);
    engine.loopEnabled.store (project.isLoopingEnabled);

    // The range goes over whether or not the loop is switched on (the switch
    // above decides whether the render jumps back); a clip's own loop leaves it open.
    if (!engine.loopState.isPreviewMode() && state.transport.previewMode == 1)
    {
        // These values mean an open range; a negative loopEndBeat also leaves the end at -1.
        double start = 0.0, end = -1.0;
        if (project.loopOwnerContentId == 0)
        {
            start = engine.beatsToSeconds (project.loopStartBeat);
            if (project.loopEndBeat >= 0.0)
                end = engine.beatsToSeconds (project.loopEndBeat);
        }
        if (engine.loopState.rangeStart.load() != start || engine.loopState.rangeEnd.load() != end)
            engine.loopState.setLoopRange (start, end);
    }
    syncMetronome (project);

    const bool busy = engine.exportInProgress.load();
    // Must come before the track loop, which addresses engine tracks by position.
    if (!busy)
        reorderEngineTracks (state);

    bool graphDirty = false;
    const auto sink = TrackStatePlanner::enqueueingSink (engine);
    const auto& tempoMap = engine.getTempoMap();
    // Unlike the range above, this depends on the loop switch and needs a positive length: a loop
    // from beat 8 to beat 8 counts as off and passes 0 and -1.
    const bool loopOn =
        project.isLoopingEnabled && project.loopOwnerContentId == 0 && project.loopEndBeat > project.loopStartBeat;
    const double loopStart = loopOn ? tempoMap.beatToSeconds (project.loopStartBeat) : 0.0;
    const double loopEnd = loopOn ? tempoMap.beatToSeconds (project.loopEndBeat) : -1.0;

    std::array<bool, HostAudioProcessor::maxTracks> bound{};
    for (const auto& s : state.tracks)
    {
        auto* t = engine.getTrack (s.index);
        if (t == nullptr)
            continue;
        bound[(size_t)s.index] = true;

        if (!graphDirty)
            graphDirty = routingDiffers (*t, s);

        // Negative means nothing has been sent for this slot yet, so the engine's own flag is
        // read. After that the last sent value counts, because changes go through a queue and the
        // engine's flag may lag behind.
        auto& sentArmed = armedSent[(size_t)s.index];
        const bool wasArmed = sentArmed >= 0 ? sentArmed == 1 : t->recordArmed.load();
        TrackStatePlanner::planTrack (s, t, engine.getEngineLock(), sink, busy);
        sentArmed = s.armed ? 1 : 0;

        if (!busy)
            t->setMidiPlaybackOffsetAndLoop (s.midiPlaybackOffsetMs, tempoMap, loopStart, loopEnd);

        if (wasArmed != s.armed)
        {
            Virodad::AppLog::write ("[MIDI_TRACE][StateStoreSync] track " + juce::String (s.index) + " armed changed " +
                                    juce::String ((int)wasArmed) + " -> " + juce::String ((int)s.armed) + " name='" +
                                    s.name + "'");
            // Notes held for a disarmed track would hang while nothing plays.
            if (wasArmed && !engine.playing.load())
                engine.stopTrackNotes (s.index);
        }

        if (!busy)
        {
            instruments.syncTrack (t, s, status, deferHostedPlugins);
            // If the effect sync publishes another chain, the instrument's modulators have to be
            // bound again to the new one.
            const auto* chainBefore = t->effectChain.audioView.load();
            effects.syncTrackChain (t, s, status, deferHostedPlugins);
            if (t->effectChain.audioView.load() != chainBefore)
                instruments.rebindModulators (t, s);
            midiEffects.syncTrackMidiEffects (t, s, deferHostedPlugins);
        }
    }

    contents.syncContents (state);

    // While the song plays, the end it stops at moves with its clips and its song bounds,
    // as the render's own song end would; a stale end stopped it early.
    if (engine.playing.load())
        if (const double end = engine.getSongLengthSeconds(); end > 0.0)
        {
            // The value is stored before the flag that declares it valid.
            engine.songEnd.store (end);
            engine.songEndValid.store (true);
        }

    if (!busy)
    {
        // The call stands on the right of |=, so it runs even if the graph is already dirty; a
        // short-circuiting || would skip the clean-up.
        graphDirty |= unbindUnusedSlots (bound);
        if (!keepStaleTracks && state.tracks.size() < (size_t)HostAudioProcessor::maxTracks)
            graphDirty |= emptyStaleTracks (state);

        effects.syncMasterChain (state, status, deferHostedPlugins);
        if (engine.masterLayoutId != project.masterLayout)
            engine.applyMasterLayout (project.masterLayout);
    }

    // Both engine flags are taken every time: a table change that waited for an export counts too.
    const bool changed = engine.takeGraphDirtyFlag() | engine.takeDeferredGraphRebuild() | graphDirty;
    if (busy)
    {
        // Adds to what earlier syncs during the export left behind, so a later sync without
        // changes does not lose the rebuild.
        pendingGraphRebuild |= changed;
    }
    else
    {
        if (changed || pendingGraphRebuild)
        {
            engine.rebuildEngineGraph();
            ++graphPublishCount;
        }
        pendingGraphRebuild = false;
        engine.refreshLatencyPlanIfChanged();
    }

    engine.armNodeRetireDrain();
}
} // namespace VirodadStore
