/*
 * Pushes a new application state into the views and the engine through optional hooks, timing the
 * steps as it goes. One pass runs project data and transport first, then track count and track
 * selection, then track properties and clips, and last clip selection and the remaining panels.
 * Between passes it remembers the last time grid and the selected clip, so that their change hooks
 * fire on a real difference, while the current track index and the pending editor lists live in
 * the shell and are updated through pointers.
 */
#include "shell/StateUiApplier.h"

#include "Common/AppLog.h"
#include "Common/RenderPathGuard.h"

namespace Virodad
{
namespace
{
template <typename Fn> double timed (Fn&& fn)
{
    const auto t0 = juce::Time::getMillisecondCounterHiRes();
    fn();
    return juce::Time::getMillisecondCounterHiRes() - t0;
}

// An unset hook is skipped, so the shell may leave out the parts it does not have.
template <typename Fn, typename... Args> void call (const Fn& fn, Args&&... args)
{
    if (fn)
        fn (std::forward<Args> (args)...);
}
} // namespace

void StateUiApplier::apply (const VirodadStore::AppState& state)
{
    // Leaves before the timings are cleared, so they keep the values of the last full pass.
    if (hooks.shuttingDown != nullptr && *hooks.shuttingDown)
        return;
    // The steps nested in track selection run when the current track changes; without this reset
    // they would show times from an earlier pass.
    timings.fill (0.0);
    timings[pendingPresetsStep] = timed ([&] { call (hooks.pendingPresets); });
    timings[coreStep] = timed (
        [&]
        {
            applyCoreProjectState (state);
            applyPlaybackState (state);
            call (hooks.core);
        });
    timings[trackCountStep] = timed ([&] { call (hooks.trackCount, (int)state.tracks.size()); });
    // This time includes the four nested editor steps, so adding them to it counts them twice.
    timings[trackSelStep] = timed ([&] { applyTrackSelection (state); });
    timings[trackPropsStep] = timed ([&] { call (hooks.trackProps, state); });
    timings[contentStep] = timed ([&] { call (hooks.content, state); });
    // Runs after the content hook, so ids are resolved against the clips as that hook left them.
    timings[contentSelStep] = timed ([&] { applyContentSelection (state); });
    timings[tracksPanelStep] = timed ([&] { call (hooks.tracksPanel); });
    timings[effectTabStep] = timed ([&] { call (hooks.effectTab, state); });
}

void StateUiApplier::applyCoreProjectState (const VirodadStore::AppState& state)
{
    const auto& project = state.project;
    call (hooks.markers, project.markers, project.songStartBeat, project.songEndBeat);
    call (hooks.harmony, project.harmonyScaleEvents, project.harmonyChordEvents, project.scaleRoot, project.scaleType);

    // Markers and harmony are handed on at each pass, but the grid hook fires only when one of
    // four values differs. Going from 4/4 to 3/4 fires it once; the next pass with 3/4 returns
    // early. The stored flag makes the first pass fire whatever the values are.
    const double view = state.editorView.gridSnapBeats;
    // Exact comparison: NaN never equals, so it always counts as a change.
    if (gridStored && gridTempo == project.bpm && gridBeatsPerBar == project.beatsPerBar &&
        gridBeatUnit == project.beatUnit && gridViewValue == view)
        return;
    // Stored before the hook is called, so a pass started from inside the hook with the same
    // values does not call it again.
    gridTempo = project.bpm;
    gridBeatsPerBar = project.beatsPerBar;
    gridBeatUnit = project.beatUnit;
    gridViewValue = view;
    gridStored = true;
    call (hooks.timeGrid);
}

void StateUiApplier::applyPlaybackState (const VirodadStore::AppState& state)
{
    auto* engine = hooks.engine;
    if (engine == nullptr)
        return;
    const TransportMutationScope scope;
    const auto& transport = state.transport;
    const bool enginePlaying = engine->playing.load();
    // A preview counts when the loop is active and its kind is not noPreview. The engine then
    // plays while the store says stopped, which must not be taken for a missed stop.
    const bool clipPreview =
        engine->loopState.active.load() == 1 && engine->loopState.kind.load() != LoopStateManager::noPreview;

    if (transport.playing && !enginePlaying)
    {
        // After a natural finish the store may still say playing. Starting here would replay a
        // song that has just ended, so the engine is stopped instead.
        if (engine->stoppedAtEnd.load())
        {
            AppLog::write ("[Transport] applyPlaybackState: play refused - the engine's natural finish is still "
                           "latched, so the store's playing flag is read as stale and turned into a stop");
            // The hook fires when the flag goes from false to true, so repeated passes with the
            // same stale state report it once. The stop below is sent each time.
            if (hooks.stalePlay != nullptr && !*hooks.stalePlay)
            {
                *hooks.stalePlay = true;
                call (hooks.stalePlayHook);
            }
            engine->stop();
        }
        else
        {
            call (hooks.beforePlay);
            AppLog::write ("[Preview] applyPlaybackState -> engine play() isContentPreview=" +
                           juce::String (clipPreview ? 1 : 0));
            engine->play();
            call (hooks.afterPlay);
        }
    }
    else if (!transport.playing && enginePlaying && !clipPreview)
    {
        AppLog::write ("[Preview] applyPlaybackState -> engine stop() (state stopped, engine playing; previewOwner=" +
                       juce::String ((juce::int64)engine->loopState.source.load()) + ")");
        call (hooks.beforeStop); // the engine still holds the stop position here
        engine->stop();
        call (hooks.afterStop);
    }

    // The last value sent is kept in the shell, so the engine hears of recording changes and not
    // of each pass. Without that pointer nothing is sent.
    if (hooks.lastRecording != nullptr && transport.recording != *hooks.lastRecording)
    {
        *hooks.lastRecording = transport.recording;
        engine->setRecordingActive (transport.recording);
    }

    // Playing is read again because the code above may have started or stopped the engine. A
    // running engine owns its position; a stopped one follows the store if they differ by more
    // than 1 ms. At 48000 Hz, sample 48000 is 1.0 s: a stored 1.0005 s is left alone, 1.002 s
    // moves it. The rate check also prevents a division by zero.
    const double rate = engine->getEngineSampleRate();
    if (!engine->playing.load() && rate > 0.0)
    {
        const double engineSeconds = (double)engine->positionSamples.load() / rate;
        if (std::abs (engineSeconds - transport.positionSeconds) > 0.001)
            engine->setPlayPositionSeconds (transport.positionSeconds);
    }
}

void StateUiApplier::applyTrackSelection (const VirodadStore::AppState& state)
{
    const auto& list = state.editorView.selectedTrackIndices;
    if (hooks.selectedTracks != nullptr)
        *hooks.selectedTracks = list;

    // With no shell index the reference binds to a local -1, so the code below needs no null
    // checks, but the new index is forgotten on return.
    int fallback = -1;
    int& current = hooks.currentTrackIndex != nullptr ? *hooks.currentTrackIndex : fallback;
    // The first selected track becomes the current one. An empty selection leaves the current
    // track as it was.
    if (!list.empty() && list.front() != current)
    {
        const int previous = current;
        current = list.front();
        // The clamp applies to the engine's copy alone; the hooks below get the index as selected.
        if (hooks.engine != nullptr)
            hooks.engine->setCurrentTrack (juce::jlimit (0, HostAudioProcessor::maxTracks - 1, current));
        timings[destroyEdStep] = timed (
            [&]
            {
                if (previous >= 0)
                    call (hooks.previousTrackEditors, previous);
            });
        timings[pianoRollStep] = timed ([&] { call (hooks.pianoRoll); });
        timings[instrEdStep] = timed ([&] { call (hooks.instrumentEditor); });
        if (hooks.currentTrackAccepted && hooks.currentTrackAccepted (current))
            call (hooks.afterCurrentTrackAccepted);
        timings[fxEdStep] = timed ([&] { call (hooks.effectEditors, current); });
        call (hooks.refreshA);
        call (hooks.refreshB);
    }

    call (hooks.selectionList, list, current);

    // From here on the work is done at each pass, not just on a track change, because a plug-in
    // may finish loading long after its track was selected.
    if (current < 0 || hooks.engine == nullptr)
        return;
    auto* track = hooks.engine->getTrack (current);
    // The request stays pending until the track has its hosted instrument.
    if (hooks.pendingInstrumentEditors != nullptr && hooks.pendingInstrumentEditors->count (current) != 0 &&
        track != nullptr && track->hostedInstrument != nullptr)
    {
        call (hooks.openInstrumentEditor);
        hooks.pendingInstrumentEditors->erase (current);
    }
    if (hooks.openEffectEditor && hooks.pendingEffectEditors != nullptr && track != nullptr)
    {
        // Goes through the slots waiting on this track. A slot that is out of range or has no
        // processor yet stays in the list for a later pass.
        auto range = hooks.pendingEffectEditors->equal_range (current);
        for (auto it = range.first; it != range.second;)
        {
            const int slot = it->second;
            auto* s = slot >= 0 && slot < track->effectSlots.size() ? track->effectSlots[slot] : nullptr;
            if (s != nullptr && s->hasProcessor())
            {
                hooks.openEffectEditor (slot);
                // Erasing invalidates the iterator, so the loop goes on from the one erase
                // returns.
                it = hooks.pendingEffectEditors->erase (it);
            }
            else
            {
                ++it;
            }
        }
    }
}

void StateUiApplier::applyContentSelection (const VirodadStore::AppState& state)
{
    const auto& ids = state.editorView.selectedContentIds;
    auto* before = selectedClip;
    TrackContent* resolved = nullptr;
    // Takes the first id that is both in the state and known to the resolver. With ids 5, 8, 9
    // where 5 has no clip yet, 8 is selected and 9 is not looked up.
    for (const auto id : ids)
        if (state.contents.count (id) != 0 && hooks.resolveClip)
            if ((resolved = hooks.resolveClip (id)) != nullptr)
                break;

    // The select hook is called at each pass, even for the same clip. Ids that all fail to resolve
    // match neither branch, so the previous selection stands; an empty id list is what clears it.
    if (resolved != nullptr)
    {
        call (hooks.selectClip, resolved);
        selectedClip = resolved;
    }
    else if (ids.empty() && selectedClip != nullptr)
    {
        call (hooks.selectClip, nullptr);
        selectedClip = nullptr;
    }

    // Compared with the value on entry, so listeners hear of a different clip or a cleared
    // selection, not of a repeat.
    if (selectedClip != before)
        call (hooks.selectedClipChanged, selectedClip);
}

juce::String StateUiApplier::describeTimings() const
{
    // Milliseconds with one decimal. The times in parentheses are parts of trackSel.
    auto t = [this] (Step s) { return juce::String (timings[(size_t)s], 1); };
    return "pendingPresets:" + t (pendingPresetsStep) + " core:" + t (coreStep) + " trackCount:" + t (trackCountStep) +
           " trackSel:" + t (trackSelStep) + " (destroyEd:" + t (destroyEdStep) + " pianoRoll:" + t (pianoRollStep) +
           " instrEd:" + t (instrEdStep) + " fxEd:" + t (fxEdStep) + ")" + " trackProps:" + t (trackPropsStep) +
           " content:" + t (contentStep) + " contentSel:" + t (contentSelStep) + " tracksPanel:" + t (tracksPanelStep) +
           " effectTab:" + t (effectTabStep);
}
} // namespace Virodad
