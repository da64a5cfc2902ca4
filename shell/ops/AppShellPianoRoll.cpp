// The piano roll's side of the shell: a first edit with no notes clip shown
// makes the "Track Notes" clip on the selected instrument track, and a clip
// brought into the roll scrolls it to its notes once the roll has its size.

#include "shell/AppShell.h"

#include "shell/ops/PianoRollCommit.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"

void AppShell::createTrackNotesClip (Virodad::PianoRollNoteList notes)
{
    const int trackIndex = currentTrackIndex;
    if (creationTrack (trackIndex, 0) == nullptr)
        return;
    const VirodadStore::StateStore::ScopedTransaction step (store, "Create notes clip");
    const auto id = createClipAtBeat (trackIndex, 0, 0.0, Virodad::trackNotesClipLength (notes),
                                      Virodad::trackNotesClipName());
    if (findEngineClip (id) == nullptr)
        return;
    VirodadStore::SetContentNotesAction setNotes;
    setNotes.contentId = id;
    setNotes.notesData = Virodad::storedNotesValue (notes);
    setNotes.undo = VirodadStore::makeActionUndoInfo ("Edit notes", true, true);
    store.dispatch (setNotes);
}

void AppShell::wirePianoRollStoreBinding()
{
    if (pianoRollBinding != nullptr)
    {
        pianoRollBinding->onNotesWithoutClip = [this] (const Virodad::PianoRollNoteList& notes)
        { createTrackNotesClip (notes); }; // a copy: the roll reloads its notes from the new clip
        pianoRollBinding->onNotesCommitted = [this] (juce::int64 id) { refreshRunningMidiPreview (id); };
    }
    pianoRoll.onNotesReplaced = [this] { syncPianoRollLiveNotes(); };
    pianoRoll.getSingerRenderState = [this] (juce::int64 id) { return getSingerRenderState (id); };
}

Virodad::PianoRollEngineAccess AppShell::makeShellPianoRollAccess()
{
    auto access = Virodad::makePianoRollEngineAccess (engine, Virodad::PianoRollInteractionSettings{});
    access.getInteractionSettings = [this]
    {
        const auto& v = values.pianoRollInteraction;
        Virodad::PianoRollInteractionSettings s;
        s.defaultTool = v.defaultTool;
        s.bareClickEmpty = v.bareClickEmpty;
        s.dragEmpty = v.dragEmpty;
        s.momentaryPencilB = v.momentaryPencilB ? 1 : 0;
        s.doubleClickEmpty = v.doubleClickEmpty;
        s.doubleClickNote = v.doubleClickNote;
        s.activePreset = v.activePreset;
        s.showVelocityLine = v.showVelocityLine;
        s.dimNotesByVelocity = v.dimNotesByVelocity;
        s.showNoteNames = v.showNoteNames;
        return s;
    };
    return access;
}
