// The piano roll's side of the shell: an edit with no notes clip shown goes
// to the selected clip or the selected track's first notes clip, else makes
// the "Track Notes" clip on the selected instrument track, and a clip
// brought into the roll scrolls it to its notes once the roll has its size.

#include "app/settings/SettingsFile.h"
#include "editors/ContentEditorBase.h"
#include "editors/PianoRollContainer.h"
#include "editors/pianoroll/PianoRollEngineAccess.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/editors/PianoRollEngineAccessFactory.h"
#include "shell/state/ClipCreationOps.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/ContentPreviewOps.h"
#include "shell/state/WindowOps.h"
#include "store/StateStore.h"

#include "shell/BottomBarButtons.h"
#include "shell/ops/PianoRollCommit.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/PianoRollNotes.h"
#include "shell/ContentStateApplier.h"
#include "shell/PianoRollStoreBinding.h"
#include "shell/state/ViewOps.h"
#include "sync/TransportCoordinator.h"

namespace
{
// The selected track's playback notes at their song beats: the engine plays
// them in seconds, moved by the track's MIDI offset.
Virodad::PianoRollNoteList selectedTrackNotesInBeats (const HostAudioProcessor& engine)
{
    auto notes = Virodad::notesFromSequence (engine.getSelectedTrackNotes());
    const auto* track = engine.getTrack (engine.currentTrackIndex);
    const double offset = track != nullptr ? track->getMidiPlaybackOffsetMs() * 0.001 : 0.0;
    const auto& tempo = engine.getTempoMap();
    for (auto& note : notes)
    {
        note.start = tempo.secondsToBeat (note.start - offset);
        note.end = tempo.secondsToBeat (note.end - offset);
    }
    return notes;
}
} // namespace

// The first engine clip whose selected flag is set, in track and clip
// order; its track becomes the selected track.
TrackContent* AppShell::findFirstSelectedContent()
{
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        if (const auto* track = engine.getTrack (i))
            for (auto* clip : track->contents)
                if (clip != nullptr && clip->selected)
                {
                    currentTrackIndex = i;
                    return clip;
                }
    return nullptr;
}

// A piano-roll edit while no clip is shown (shell/ops/AppShellPianoRoll.cpp):
// it goes to the first selected clip, else the selected track's first notes
// clip, else a new "Track Notes" clip on the selected instrument track.
void AppShell::commitPianoRollNotes()
{
    // A copy: the roll reloads its notes from the clip the edit lands in.
    const auto notes = pianoRoll.getEditedNotes();
    // The edit belongs to the first selected clip. With none, the roll shows
    // the whole track's notes at their song beats: written into one of the
    // track's clips they would double the other clips' notes and land shifted
    // by that clip's start, so the edit is refused while the track has notes
    // clips, and makes the track's first one otherwise.
    using Type = VirodadStore::ContentState::Type;
    juce::int64 target = 0;
    if (const auto* selected = findFirstSelectedContent())
        target = selected->uniqueId;
    else if (activeContent == nullptr)
        for (const auto* clip : store.getState().trackContents (currentTrackIndex))
            if (clip->type == Type::Notes)
            {
                showStatusMessage ("Select a clip to edit its notes", 3000);
                loadSelectedClipIntoPianoRoll();
                return;
            }
    if (const auto* existing = target != 0 ? store.getState().findContent (target) : nullptr;
        existing != nullptr && existing->type == Type::Notes)
    {
        const int clipTrack = existing->trackIndex;
        store.dispatch (VirodadStore::SelectContentAction{
            target, false, VirodadStore::makeActionUndoInfo ("Select clip", false, false)});
        store.dispatch (VirodadStore::SetContentNotesAction{
            target, Virodad::storedNotesValue (notes), VirodadStore::makeActionUndoInfo ("Edit notes", true, true)});
        if (auto* clip = findEngineClip (target))
            ShellClipCreationOps::showCreatedClip (*this, clipTrack, *clip);
        return;
    }

    const int trackIndex = currentTrackIndex;
    if (ShellClipCreationOps::creationTrack (*this, trackIndex, 0) == nullptr)
        return;
    juce::int64 id = 0;
    {
        const VirodadStore::StateStore::ScopedTransaction step (store, "Create notes clip");
        id = ShellClipCreationOps::createClipAtBeat (*this, trackIndex, 0, 0.0, Virodad::trackNotesClipLength (notes),
                                                     Virodad::trackNotesClipName());
        if (findEngineClip (id) == nullptr)
            return;
        VirodadStore::SetContentNotesAction setNotes;
        setNotes.contentId = id;
        setNotes.notesData = Virodad::storedNotesValue (notes);
        setNotes.undo = VirodadStore::makeActionUndoInfo ("Edit notes", true, true);
        store.dispatch (setNotes);
    }
    if (auto* clip = findEngineClip (id))
    {
        arrangementPanel->setActiveContent (id);
        focusPianoRollOnContent (clip);
    }
    refreshArrangementAndMixerViews();
}

void ShellWindowOps::wirePianoRollStoreBinding (AppShell& shell)
{
    if (shell.clipEditors->pianoRollBinding != nullptr)
    {
        shell.clipEditors->pianoRollBinding->onNotesWithoutClip = [&shell] (const Virodad::PianoRollNoteList&)
        { shell.commitPianoRollNotes(); };
        shell.clipEditors->pianoRollBinding->onNotesCommitted = [&shell] (juce::int64 id)
        {
            ShellViewOps::cancelPendingScrollToNotes (shell); // the view stays under the pointer while notes are drawn
            // An applied arpeggio is the clip's own now: no override may mask later edits.
            if (!shell.pianoRoll.isArpOpen())
                shell.clearOtherPreviewNoteOverrides (-1, true);
            ShellContentPreviewOps::refreshRunningMidiPreview (shell, id);
        };
    }
    shell.pianoRoll.onNotesReplaced = [&shell] { shell.syncPianoRollLiveNotes(); };
    // The "Ghost" button: the other notes clips show behind the roll's own, or none.
    shell.pianoRoll.onGhostNotesChanged = [&shell] (bool)
    {
        if (shell.clipEditors->contentApplier != nullptr)
            shell.clipEditors->contentApplier->refreshPianoRollGhostNotes (
                shell.findEngineClip (shell.pianoRoll.getContent()));
    };
    // The singer's text edits, one undo step each (the roll keeps their controls hidden).
    shell.pianoRoll.onSingerLyricsEdited = [&shell] (juce::int64 id, const juce::String& lyrics)
    {
        shell.store.dispatch (VirodadStore::SetContentSingerLyricsAction{
            id, lyrics, VirodadStore::makeActionUndoInfo ("Edit singer lyrics", true, true)});
    };
    shell.pianoRoll.onSingerLyricsAutoFit =
        [&shell] (juce::int64 id, const std::vector<VirodadStore::SingerLyricGroup>& groups)
    {
        shell.store.dispatch (VirodadStore::SetContentSingerLyricGroupsAction{
            id, groups, VirodadStore::makeActionUndoInfo ("Auto-fit singer lyrics", true, true)});
    };
    shell.pianoRoll.onSingerPhonemeOverridesEdited = [&shell] (juce::int64 id, const juce::String& text)
    {
        shell.store.dispatch (VirodadStore::SetContentSingerPhonemeOverridesAction{
            id, text, VirodadStore::makeActionUndoInfo ("Edit singer phoneme overrides", true, true)});
    };
    shell.pianoRoll.onSingerPhonemeTimingEdited = [&shell] (juce::int64 id, const juce::String& text)
    {
        shell.store.dispatch (VirodadStore::SetContentSingerPhonemeTimingAction{
            id, text, VirodadStore::makeActionUndoInfo ("Edit singer phoneme timing", true, true)});
    };
    shell.pianoRoll.onSingerVoiceModeChanged = [&shell] (juce::int64 id, const juce::String& voice)
    {
        shell.store.dispatch (VirodadStore::SetContentSingerSubbankAction{
            id, voice, VirodadStore::makeActionUndoInfo ("Set singer voice mode", true, true)});
        shell.restartSingerRenderAfterVoiceChange (id);
    };
    shell.pianoRoll.getSingerRenderState = [&shell] (juce::int64 id) { return shell.getSingerRenderState (id); };
    // The clip's looping preview restarts from its new start: the song goes back to 0 s with it.
    shell.pianoRoll.getLoopBar().onRestartTransport = [&shell]
    { TransportCoordinator (shell.engine, shell.store).setPlayPositionSeconds (0.0); };
}

Virodad::PianoRollEngineAccess ShellWindowOps::makeShellPianoRollAccess (AppShell& shell)
{
    return Virodad::makePianoRollEngineAccess (shell.engine);
}

// The selected notes clip into the piano roll with its region, name and
// targets; without one the roll shows no clip.
void AppShell::loadSelectedClipIntoPianoRoll()
{
    resetSingerVoiceStatus();
    auto* clip = activeContent;
    // Compared by address first: a clip the engine no longer holds is not read.
    bool held = false;
    for (int i = 0; i < HostAudioProcessor::maxTracks && clip != nullptr && !held; ++i)
        if (const auto* track = engine.getTrack (i))
            held = track->contents.contains (clip);
    if (!held)
        clip = nullptr;
    const auto* stored = clip != nullptr ? store.getState().findContent (clip->uniqueId) : nullptr;
    const bool notesClip = clip != nullptr && clip->type == TrackContent::notesKind;
    if (activeContent != nullptr && (!held || (notesClip && stored == nullptr)))
        activeContent = nullptr; // the clip left the project: it is no longer the selection
    if (notesClip && stored != nullptr)
    {
        // Region, loop and notes (the store's when it holds them) come with the clip.
        pianoRoll.showContent (clip);
        refreshPianoRollClipAutomationParameters();
        pianoRoll.setTitle (stored->name);
    }
    else
    {
        pianoRoll.showContent (nullptr);
        pianoRoll.getRoll().setClipPlacement (0.0, 0.0, 0.0, 0.0);
        pianoRoll.replaceNotes (selectedTrackNotesInBeats (engine), true);
        refreshPianoRollClipAutomationParameters();
        pianoRoll.setTitle ({});
    }
    if (clipEditors->contentApplier != nullptr && (stored != nullptr || !notesClip))
        clipEditors->contentApplier->refreshGhostNotesIfContentChanged();
    if (clipEditors->sidePanels != nullptr)
        clipEditors->sidePanels->updateContentSidePanelToggle (store.getState());
}
