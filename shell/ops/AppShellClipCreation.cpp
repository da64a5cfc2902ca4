// New clips at a beat (beats, notes, generated notes) and the clip files
// dropped on the arrangement; each new clip is selected, which brings it into
// its editor in the Content tab.

#include "editors/PianoRollContainer.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/ContentEditorContainer.h"
#include "shell/ShellStateListener.h"
#include "shell/state/ClipCreationOps.h"
#include "shell/state/ClipEditorsState.h"
#include "store/StateStore.h"

#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/BrowserPanel.h"
#include "effects/NonstandardCondition.h"
#include "shell/BottomBarButtons.h"
#include "shell/ContentStateApplier.h"
#include "shell/ops/ClipCreation.h"
#include "shell/state/ViewOps.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "sync/StateStoreSync.h"

#include <cmath>

namespace
{
std::vector<std::pair<double, double>> clipRanges (const Track& track)
{
    std::vector<std::pair<double, double>> ranges;
    for (const auto* clip : track.contents)
        ranges.emplace_back (clip->startBeat, clip->lengthBeats);
    return ranges;
}
} // namespace

Track* ShellClipCreationOps::creationTrack (const AppShell& shell, int trackIndex, int kind)
{
    if (trackIndex < 0 || trackIndex >= HostAudioProcessor::maxTracks)
        return nullptr;
    auto* track = shell.engine.getTrack (trackIndex);
    return track != nullptr && track->kind == kind ? track : nullptr;
}

TrackContent* AppShell::findEngineClip (juce::int64 contentId) const
{
    auto* sync = stateListener != nullptr ? stateListener->getSyncHolder().get() : nullptr;
    return sync != nullptr && contentId != 0 ? sync->findEngineContent (contentId) : nullptr;
}

// Only tests call it: the beats paths hold the engine clip already; kept as the by-id look-up they probe.
TrackContent* AppShell::findBeatsContentById (juce::int64 contentId) const
{
    auto* clip = findEngineClip (contentId);
    return clip != nullptr && clip->type == TrackContent::beatsKind ? clip : nullptr;
}

juce::int64 ShellClipCreationOps::createClipAtBeat (AppShell& shell, int trackIndex, int kind, double start,
                                                    double length, const juce::String& name)
{
    const auto id = shell.store.nextEntityId();
    VirodadStore::CreateContentAction create;
    create.trackIndex = trackIndex;
    create.type = kind;
    create.startBeat = start;
    create.lengthBeats = length;
    create.name = name;
    create.sampleRate = 44100.0;
    create.contentId = id;
    create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
    shell.store.dispatch (create);
    return id;
}

void ShellClipCreationOps::showCreatedClip (AppShell& shell, int trackIndex, TrackContent& clip)
{
    shell.refreshArrangementAndMixerViews();
    shell.arrangementPanel->updateContentLayout();
    shell.selectTrack (trackIndex);
    // The store selected the new clip; binding it to its editor makes it the active content.
    ShellViewOps::showClipInContentEditors (shell, &clip);
    if (clip.type == TrackContent::notesKind)
    {
        shell.focusPianoRollOnContent (&clip);
        shell.clipEditors->contentEditors.showPianoRoll();
    }
    else
    {
        shell.clipEditors->contentEditors.showEditorForContent (clip.uniqueId);
    }
    shell.showContentTab();
}

void AppShell::focusPianoRollOnContent (TrackContent* clip)
{
    if (clip == nullptr)
        return;
    clipEditors->contentEditors.showEditorForContent (clip->uniqueId);
    if (pianoRoll.getContent() != clip->uniqueId)
        pianoRoll.showContent (clip);
    // A clip being recorded into is not edited by hand meanwhile.
    pianoRoll.getRoll().setInteractionLocked (clip->isRecording);
    if (clipEditors->contentApplier != nullptr)
        clipEditors->contentApplier->refreshGhostNotesIfContentChanged();
    pianoRoll.autoScrollToNotes();
    syncEditorTrackColour();
    if (clipEditors->sidePanels != nullptr)
        clipEditors->sidePanels->updateContentSidePanelToggle (store.getState());
}

// New clips at a beat (shell/ops/AppShellClipCreation.cpp): a beats clip on a
// drums track, a notes clip on an instrument track (length 0: the default),
// a notes clip from generated notes ("AI Clip"); each is selected and shown.
void AppShell::handleAddBeatsContentAtBeat (int trackIndex, double beat, double lengthBeats)
{
    auto* track = ShellClipCreationOps::creationTrack (*this, trackIndex, 2);
    if (track == nullptr)
        return;
    const auto shape = Virodad::beatsClipShape (lengthBeats);
    const double start =
        Virodad::findFreeClipStart (clipRanges (*track), Virodad::snapToQuarterBeat (beat), shape.lengthBeats);
    const auto id = ShellClipCreationOps::createClipAtBeat (*this, trackIndex, 3, start, shape.lengthBeats,
                                                            Virodad::beatsClipName (track->contents.size()));
    auto* clip = findEngineClip (id);
    if (clip == nullptr)
    {
        reportNonstandardCondition ("content_missing_after_create", "Beats clip missing after state-store creation.",
                                    "Expected content ID: " + juce::String (id),
                                    "AppShell::handleAddBeatsContentAtBeat");
        return;
    }
    clip->type = TrackContent::beatsKind;
    clip->beatsStepData->numSteps = shape.steps;
    ShellClipCreationOps::showCreatedClip (*this, trackIndex, *clip);
}

void AppShell::handleAddNotesContentAtBeat (int trackIndex, double beat, double lengthBeats)
{
    auto* track = ShellClipCreationOps::creationTrack (*this, trackIndex, 0);
    if (track == nullptr)
        return;
    const double length = lengthBeats > 0.0 ? lengthBeats : 4.0;
    const double start = Virodad::findFreeClipStart (clipRanges (*track), Virodad::snapToQuarterBeat (beat), length);
    const auto id = ShellClipCreationOps::createClipAtBeat (*this, trackIndex, 0, start, length,
                                                            Virodad::notesClipName (track->contents.size()));
    auto* clip = findEngineClip (id);
    if (clip == nullptr)
    {
        reportNonstandardCondition ("content_missing_after_create", "Notes clip missing after state-store creation.",
                                    "Expected content ID: " + juce::String (id),
                                    "AppShell::handleAddNotesContentAtBeat");
        return;
    }
    ShellClipCreationOps::showCreatedClip (*this, trackIndex, *clip);
}

// The toolbar's add-clip: over the project loop when there is one, else at the playhead.
void ShellClipCreationOps::addClipOnTrack (AppShell& shell, int trackIndex)
{
    const auto* track =
        trackIndex >= 0 && trackIndex < HostAudioProcessor::maxTracks ? shell.engine.getTrack (trackIndex) : nullptr;
    if (track == nullptr || (track->kind != 0 && track->kind != 2))
        return;
    const auto& state = shell.store.getState();
    const auto& project = state.project;
    const bool overLoop =
        project.loopOwnerContentId == 0 && project.loopStartBeat >= 0.0 && project.loopEndBeat > project.loopStartBeat;
    const double start = std::max (0.0, overLoop ? project.loopStartBeat : state.transport.positionBeats);
    const double length = overLoop ? project.loopEndBeat - project.loopStartBeat : 0.0;
    juce::Array<const TrackContent*> before;
    for (const auto* clip : track->contents)
        before.add (clip);
    if (track->kind == 2)
        shell.handleAddBeatsContentAtBeat (trackIndex, start, length);
    else
        shell.handleAddNotesContentAtBeat (trackIndex, start, length);
    if (!overLoop)
        return;
    // A loop range already holding a clip sends the new one to the next free
    // place: only a clip that starts at the loop start lies over it.
    for (const auto* clip : track->contents)
        if (!before.contains (clip) && std::abs (clip->startBeat - Virodad::snapToQuarterBeat (start)) < 1.0e-9)
        {
            shell.showStatusMessage (TRANS ("Clip created over the loop range"), 3000);
            break;
        }
}

void AppShell::createAiClipAtBeat (int trackIndex, double beat, const juce::String& name, const juce::var& notes,
                                   double minimumLengthBeats)
{
    if (!notes.isArray())
        return;
    auto* track = ShellClipCreationOps::creationTrack (*this, trackIndex, 0);
    if (track == nullptr)
        return;
    const auto generated = Virodad::normaliseGeneratedNotes (notes);
    if (generated.notes.isEmpty())
        return;
    const double length = Virodad::generatedClipLength (generated.lastEnd, minimumLengthBeats);
    const auto clipName = Virodad::generatedClipName (name, track->contents.size());
    juce::int64 id = 0;
    {
        const VirodadStore::StateStore::ScopedTransaction step (store, "Create AI clip");
        id = ShellClipCreationOps::createClipAtBeat (*this, trackIndex, 0, Virodad::snapToQuarterBeat (beat), length,
                                                     clipName);
        VirodadStore::SetContentNotesAction setNotes;
        setNotes.contentId = id;
        setNotes.notesData = juce::var (generated.notes);
        setNotes.undo = VirodadStore::makeActionUndoInfo ("Edit notes", true, true);
        store.dispatch (setNotes);
        // The notes fit the clip to whole beats; the length asked for is kept as set by hand.
        if (const auto* made = store.getState().findContent (id); made != nullptr && made->lengthBeats != length)
        {
            VirodadStore::ResizeContentAction keep;
            keep.contentId = id;
            keep.newStartBeat = made->startBeat;
            keep.newLengthBeats = length;
            keep.newLoopLengthBeats = -1.0;
            keep.undo = VirodadStore::makeActionUndoInfo ("Resize clip", true, true);
            store.dispatch (keep);
        }
    }
    if (auto* clip = findEngineClip (id); clip != nullptr && track->contents.contains (clip))
        ShellClipCreationOps::showCreatedClip (*this, trackIndex, *clip);
}

// Clip files dropped on a track (a drop delivered twice counts once) or on
// empty space; they go to the browser's drop handling when it is installed.
void AppShell::importClipFileAtBeat (int trackIndex, const juce::String& clipFilePath, double beat)
{
    if (trackIndex >= HostAudioProcessor::maxTracks || !importClipFileHandler)
        return;
    if (clipDropFilter.accept (trackIndex, clipFilePath, beat, juce::Time::currentTimeMillis()))
        importClipFileHandler (trackIndex, clipFilePath, beat);
}

void AppShell::createTrackFromClipFile (const juce::String& clipFilePath, double beat)
{
    if (createTrackFromClipFileHandler)
        createTrackFromClipFileHandler (clipFilePath, beat);
}
