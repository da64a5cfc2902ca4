// The drop controller's MIDI files, clip files and chord clips: a MIDI
// file's parts become clips on the dropped track and on new tracks below
// it, a clip file's clip lands on a track that can play it. One undo step
// per drop. Message thread.

#include "browser/BrowserDropController.h"
#include "browser/ImportedNotesClip.h"

#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/json/ContentJson.h"

namespace Virodad
{
namespace S = VirodadStore;
using Kind = S::TrackState::Type;

namespace
{
// Undo info for the dispatches that create or store a clip. It passes true where the selection in
// placeClipOnTrack passes false, and merging stays off unless a caller asks for it.
S::ActionUndoInfo recorded (const juce::String& label, bool mergeable = false)
{
    return S::makeActionUndoInfo (label, true, mergeable);
}

// A void or non-array value counts as no notes, so callers need no separate type check.
bool hasNotes (const juce::var& notes) { return notes.isArray() && notes.size() > 0; }
} // namespace

// Fills read from the file, or shows one message naming the file and returns false. After a true
// result read.parts has at least one entry, which handleMidiDrop relies on when it calls
// parts.front().
bool BrowserDropController::loadMidiFileParts (const juce::File& file, MidiDropRead& read)
{
    const auto fail = [this, &file] (const char* text)
    {
        if (deps.showMessage)
            deps.showMessage (juce::translate ("MIDI Load Error"), juce::translate (text) + file.getFullPathName());
        return false;
    };
    if (!file.existsAsFile())
        return fail ("Could not open MIDI file: ");
    if (!deps.readMidiFileParts)
        return fail ("Could not parse MIDI file: ");
    read = deps.readMidiFileParts (file);
    // The reader's own failure is tested before the empty list, so an unreadable file is not
    // reported as one without notes.
    if (read.failure == MidiDropRead::Failure::open)
        return fail ("Could not open MIDI file: ");
    if (read.failure == MidiDropRead::Failure::parse)
        return fail ("Could not parse MIDI file: ");
    if (read.parts.empty())
        return fail ("No notes found in MIDI file: ");
    return true;
}

// Creates the clip, confirms that the store holds it, then writes the notes. Returns the new id,
// or 0 on failure. It opens no transaction itself: one is held further up the call chain, so that
// creating the clip and filling it belong to the same step.
int64_t BrowserDropController::placeNotesClip (int track, double beat, const juce::String& name, const juce::var& notes,
                                               double lengthBeats, const juce::String& source)
{
    S::CreateContentAction create;
    create.trackIndex = track;
    create.type = (int) S::ContentState::Type::Notes;
    create.startBeat = beat;
    create.lengthBeats = lengthBeats;
    create.name = name;
    create.sampleRate = 44100.0;
    create.contentId = store.nextEntityId();
    create.undo = recorded ("Create clip");
    store.dispatch (create);
    // The state is asked directly whether the clip arrived; without this, notes would be written
    // and onContentPlaced told about an id that does not exist.
    if (store.getState().contents.count (create.contentId) == 0)
    {
        // The detail text is picked by the end of the source string, so the name
        // importMidiToNewTracks passes must keep that ending.
        report ("midi_content_missing_after_create", "MIDI clip missing after state-store creation.",
                source.endsWith ("importMidiToNewTracks") ? "The store did not create an imported MIDI part's clip."
                                                          : "The store did not create the dropped MIDI clip.",
                source);
        return 0;
    }
    setNotesKeepingLength (store, create.contentId, notes, lengthBeats);
    if (deps.onContentPlaced)
        deps.onContentPlaced (track, create.contentId, "notes");
    return create.contentId;
}

// Selects the track first, then opens the editor, and refreshes the views last, when both are
// settled. With open false or id 0 the piano roll and the bottom tab are left as they are.
void BrowserDropController::revealPlacedClip (int track, int64_t contentId, bool open)
{
    if (deps.selectTrack)
        deps.selectTrack (track);
    if (open && contentId != 0)
    {
        if (deps.showClipInPianoRoll)
            deps.showClipInPianoRoll (track, contentId);
        if (deps.showPianoRollEditor)
            deps.showPianoRollEditor();
        if (deps.showBottomTab)
            deps.showBottomTab (0);
    }
    if (deps.refreshViews)
        deps.refreshViews();
}

void BrowserDropController::placeImportedNotesOnTrack (int track, const juce::var& notes, double lengthBeats,
                                                       const juce::String& name, double beat)
{
    if (!validTrack (track))
        return;
    S::StateStore::ScopedTransaction step (store, "Import MIDI clip");
    const auto id = placeNotesClip (track, beat, name, notes, lengthBeats,
                                    "BrowserDropController::placeImportedNotesOnTrack");
    // A failed placement leaves the current selection and editor alone.
    if (id != 0)
        revealPlacedClip (track, id, true);
}

void BrowserDropController::handleMidiDrop (int track, const juce::String& filePath, double beat)
{
    if (!validTrack (track))
        return;
    if (trackKind (track) != (int) Kind::Instrument)
    {
        if (deps.showMessage)
            deps.showMessage (juce::translate ("Cannot Drop MIDI Here"),
                              juce::translate ("MIDI files can only be dropped on Instrument (Piano Roll) tracks.")
                                  + "\n\n"
                                  + juce::translate ("Please drop the MIDI file on an Instrument track, or drop it in the "
                                                     "empty area below to create a new Instrument track."));
        return;
    }
    MidiDropRead read;
    if (!loadMidiFileParts (juce::File (filePath), read))
        return;
    if (read.parts.size() == 1)
    {
        // One part: the whole file, lyrics and all, under the part's name.
        const auto& notes = hasNotes (read.whole.notes) ? read.whole : read.parts.front();
        placeImportedNotesOnTrack (track, notes.notes, notes.lengthBeats, read.parts.front().name, beat);
        return;
    }
    // The dropped track keeps its instrument and takes the first part; the
    // others go on new tracks right below it, all in the drop's one step.
    S::StateStore::ScopedTransaction step (store, "Import MIDI clip");
    const auto& first = read.parts.front();
    placeImportedNotesOnTrack (track, first.notes, first.lengthBeats, first.name, beat);
    // Three parts dropped on track 2 leave the first there and copy two into rest, which then aim
    // for tracks 3 and 4.
    std::vector<MidiImportTrackPlan> rest (read.parts.begin() + 1, read.parts.end());
    MidiImportOptions options;
    options.startBeat = beat;
    options.insertIndex = track + 1;
    options.selectAndShow = false;
    S::StateStore::ScopedTransaction more (store, "Create tracks from MIDI");
    importMidiToNewTracks (rest, options);
}

// Gathers the parts of all files before any track is made, so several files dropped together share
// one undo step. A file that cannot be read shows its message and is left out; the others still go
// in.
void BrowserDropController::handleMidiDropToNewTracks (const juce::StringArray& filePaths, double beat)
{
    if (!deps.addTrack)
        return;
    std::vector<MidiImportTrackPlan> plan;
    for (const auto& path : filePaths)
    {
        MidiDropRead read;
        if (loadMidiFileParts (juce::File (path), read))
            plan.insert (plan.end(), read.parts.begin(), read.parts.end());
    }
    if (plan.empty())
        return;
    MidiImportOptions options;
    options.startBeat = beat;
    // The label follows the number of parts, not files: one file with three parts gets the plural.
    importMidiParts (plan, options, plan.size() == 1 ? "Create track from MIDI" : "Create tracks from MIDI");
}

// Makes one track for each part with notes and reports how many were made and where the first
// placed clip is. It neither opens a transaction nor shows anything; handleMidiDrop and
// importMidiParts do that around it.
BrowserDropController::MidiTracksMade BrowserDropController::importMidiToNewTracks (const std::vector<MidiImportTrackPlan>& plans,
                                                                             const MidiImportOptions& options)
{
    MidiTracksMade result;
    for (const auto& plan : plans)
    {
        if (!hasNotes (plan.notes))
            continue; // a part without notes makes no track
        int index = -1;
        // The caller's own createTrack wins over deps.addTrack. With neither, the loop ends, since
        // no later part could get a track.
        if (options.createTrack)
            index = options.createTrack();
        else if (deps.addTrack)
            index = deps.addTrack ((int) Kind::Instrument);
        else
            break;
        if (!validTrack (index))
            break; // the track limit: what was made stays
        // With insertIndex 3 and new tracks arriving at 5 and then 6, the first moves to 3 + 0 and
        // the second to 3 + 1, so the parts keep their order. That is why made is raised only
        // after the move. A negative insertIndex leaves tracks where they were added.
        if (options.insertIndex >= 0)
            if (const int target = options.insertIndex + result.made; target < index && deps.moveTrack)
            {
                deps.moveTrack (index, target);
                // The calls below address the track by index, so it must follow the move.
                index = target;
            }
        ++result.made;
        // An internal instrument wins when a plan names a plug-in too. Its program is applied only
        // after loading, and a negative number means none.
        if (plan.instrumentId.isNotEmpty())
        {
            if (deps.loadInternalInstrument)
                deps.loadInternalInstrument (index, plan.instrumentId);
            if (plan.generalMidiProgram >= 0 && deps.applyGeneralMidiProgram)
                deps.applyGeneralMidiProgram (index, plan.instrumentId, plan.generalMidiProgram);
        }
        else if (plan.pluginId.isNotEmpty() && deps.replaceInstrument)
            deps.replaceInstrument (index, plan.pluginId, plan.pluginUid);
        nameTrack (index, plan.name);
        // A start of -1.5 becomes 0, and a length of 0 becomes 0.25.
        const auto id = placeNotesClip (index, juce::jmax (0.0, options.startBeat), plan.name, plan.notes,
                                        juce::jmax (0.25, plan.lengthBeats), "BrowserDropController::importMidiToNewTracks");
        // Keeps the first clip that was really placed; a track whose clip failed still counts in
        // made.
        if (id != 0 && result.firstTrack < 0)
        {
            result.firstTrack = index;
            result.firstContent = id;
        }
    }
    return result;
}

// Without a placed clip there is nothing to select, but the views are still refreshed, as empty
// tracks may have been added.
void BrowserDropController::showFirstMadeTrack (const MidiTracksMade& made)
{
    if (made.firstTrack >= 0)
        revealPlacedClip (made.firstTrack, made.firstContent, true);
    else if (deps.refreshViews)
        deps.refreshViews();
}

int BrowserDropController::importMidiParts (const std::vector<MidiImportTrackPlan>& plans,
                                            const MidiImportOptions& options, const juce::String& undoLabel)
{
    if (plans.empty())
        return 0;
    MidiTracksMade made;
    {
        // The block ends the transaction before any track is selected or view refreshed.
        S::StateStore::ScopedTransaction step (store, undoLabel);
        made = importMidiToNewTracks (plans, options);
    }
    if (options.selectAndShow)
        showFirstMadeTrack (made);
    else if (deps.refreshViews)
        deps.refreshViews();
    return made.made;
}

// ---- clip files

int64_t BrowserDropController::placeClipOnTrack (int track, S::ContentState clip, double beat)
{
    // The clip comes by value because its id, position and selection are rewritten below. The
    // result is 0 when the track does not exist or cannot play the clip.
    if (track < 0 || track >= (int) store.getState().tracks.size())
        return 0;
    const auto trackType = store.getState().tracks[(size_t) track].type;
    // Without a converter a notes clip stays as it is, and the test below then turns it away from
    // a drum track.
    if (trackType == Kind::Drums && clip.type == S::ContentState::Type::Notes && deps.notesClipToBeats)
        clip = deps.notesClipToBeats (track, clip);
    const bool fits = (trackType == Kind::Instrument && clip.type == S::ContentState::Type::Notes)
                      || (trackType == Kind::Drums && clip.type == S::ContentState::Type::Beats);
    if (!fits)
        return 0;
    const auto id = store.nextEntityId();
    clip.id = id;
    // A fresh id that is also its own source means that importing one file twice gives two clips
    // that do not refer to each other.
    clip.sourceContentId = id;
    clip.trackIndex = track;
    clip.startBeat = juce::jmax (0.0, beat);
    clip.selected = false;
    clip.selectedNoteIndices.clear();
    store.dispatch (S::UpsertContentAction{id, S::contentStateToVar (clip), recorded ("Update clip")});
    if (store.getState().contents.count (id) == 0)
    {
        report ("clip_file_content_missing_after_upsert", "Imported clip missing after state-store upsert.",
                "The store did not create the imported clip.", "BrowserDropController::placeClipOnTrack");
        return 0;
    }
    store.dispatch (S::SelectContentAction{id, false, S::makeActionUndoInfo ("Select clip", false, false)});
    // The type is read after any conversion, so notes that landed on a drum track are announced as
    // beats.
    if (deps.onContentPlaced)
        deps.onContentPlaced (track, id, clip.type == S::ContentState::Type::Beats ? "beats" : "notes");
    return id;
}

bool BrowserDropController::importClipFileOnTrack (int track, const juce::File& file, double beat)
{
    const auto clip = deps.readClipFile ? deps.readClipFile (file) : std::nullopt;
    if (!clip.has_value())
        return false;
    int64_t id = 0;
    {
        S::StateStore::ScopedTransaction step (store, "Import clip");
        id = placeClipOnTrack (track, *clip, beat);
    }
    if (id == 0)
        return false;
    // Looked up in the store because placement may have turned notes into beats; only a notes clip
    // opens the piano roll.
    const auto* placed = store.getState().findContent (id);
    revealPlacedClip (track, id, placed != nullptr && placed->type == S::ContentState::Type::Notes);
    return true;
}

bool BrowserDropController::createTrackFromClipFile (const juce::File& file, double beat)
{
    const auto clip = deps.readClipFile ? deps.readClipFile (file) : std::nullopt;
    if (!clip.has_value() || !deps.addTrack)
        return false;
    const bool beatsClip = clip->type == S::ContentState::Type::Beats;
    int index = -1;
    int64_t id = 0;
    {
        S::StateStore::ScopedTransaction step (store, "Create track from clip");
        // The track is made to suit the clip: beats get a Drums track, anything else an Instrument
        // track, which is given the "synth" instrument before the clip arrives.
        index = deps.addTrack ((int) (beatsClip ? Kind::Drums : Kind::Instrument));
        if (validTrack (index))
        {
            if (!beatsClip && deps.loadInternalInstrument)
                deps.loadInternalInstrument (index, "synth");
            nameTrack (index, clip->name);
            id = placeClipOnTrack (index, *clip, beat);
        }
        else
            index = -1;
    }
    if (index < 0 || id == 0)
        return false;
    revealPlacedClip (index, id, !beatsClip);
    return true;
}

// ---- chord clips

void BrowserDropController::createChordClip (int track, const juce::var& notes, double lengthBeats,
                                             const juce::String& name, double startBeat)
{
    // Anything but an Instrument track and a non-empty note list is ignored without a message.
    if (!validTrack (track) || trackKind (track) != (int) Kind::Instrument || !hasNotes (notes))
        return;
    int64_t id = 0;
    {
        S::StateStore::ScopedTransaction step (store, "Create chord clip");
        id = placeNotesClip (track, juce::jmax (0.0, startBeat), name, notes, juce::jmax (lengthBeats, 0.25),
                             "BrowserDropController::createChordClip");
    }
    if (id == 0)
        return;
    // The new clip becomes the one the bottom editor shows, on its selected track.
    if (deps.showClipInPianoRoll)
        deps.showClipInPianoRoll (track, id);
    if (deps.selectTrack)
        deps.selectTrack (track);
}
} // namespace Virodad
