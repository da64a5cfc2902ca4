// MIDI files into the project: the import dialog's facts and its answer as
// new tracks (or a new project), a file as one clip at a beat (also from
// "--midi"), the file's tempo, meter, key and chords, and chords read from
// notes clips into the harmony lane. Message thread.

#include "shell/AppShell.h"
#include "shell/state/ClipCreationOps.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/ContentEditorContainer.h"
#include "shell/state/ClipFilesState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ProjectLifecycleController.h"
#include "editors/pianoroll/harmony/HarmonyGuides.h"

#include "browser/ImportedNotesClip.h"
#include "editors/pianoroll/harmony/ChordDetection.h"
#include "store/HarmonyTables.h"
#include "editors/pianoroll/harmony/HarmonyTimeline.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "plugins/PluginCatalog.h"
#include "shell/ops/MidiFileImport.h"
#include "shell/ops/MidiImportInstrumentSelector.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "store/dispatch/TypedDispatch.h"
#include "Common/JsonReaders.h"
#include "Common/NotesJson.h"
#include "widgets/BackgroundSpinnerTask.h"
#include "widgets/ThemedDialog.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/state/DialogOps.h"

namespace
{
using S = VirodadStore::ContentState;

// Heads the message for a file that cannot be opened, cannot be parsed or holds no notes; the clip
// import and the import dialog share it.
constexpr const char* loadErrorTitle = "MIDI Load Error";

// Takes only the ids from the registry's list. The large-file import calls this before its task
// starts and hands the task the finished list.
juce::StringArray availableBuiltInIds()
{
    juce::StringArray ids;
    for (const auto& [id, name] : InternalInstrumentRegistry::instance().listAvailable())
        ids.add (id);
    return ids;
}

// An empty or unregistered id counts as not a drum instrument. The end check comes before the
// category is read, because an unknown id has no entry to look into.
bool isDrumInstrument (const juce::String& id)
{
    const auto& registry = InternalInstrumentRegistry::instance();
    const auto found = registry.find (id);
    return id.isNotEmpty() && found != registry.end() && found->second.category == "Drums";
}
} // namespace

// An installed hook replaces the dialog entirely, so a caller with a hook set receives the title
// and text and no window opens.
void ShellDialogOps::showShellMessage (AppShell& shell, const juce::String& title, const juce::String& text)
{
    if (shell.shellMessageHook)
        shell.shellMessageHook (title, text);
    else
        Virodad::ThemedDialog::showMessage (title, text, &shell);
}

// MIDI files (shell/ops/AppShellMidiImport.cpp): the file's tempo, meter,
// key and chords into the project (each its own undo step); the file as one
// clip on a track at a beat ("--midi": track 0, beat 0); the import dialog
// and its answer as new tracks or a new project; chords read from notes
// clips into the harmony lane.
void AppShell::applyMidiFileMusicalData (const juce::MidiFile& file)
{
    // Each kind of data is dispatched only when the file has some, so a file without meter
    // changes, for example, leaves the project's meter map as it was.
    const auto data = Virodad::readMidiMusicalData (file);
    const auto recorded = [] (const char* label, bool mergeable = false)
    { return VirodadStore::makeActionUndoInfo (label, true, mergeable); };
    if (! data.tempo.empty())
        VirodadStore::dispatchSetTempoMapAction (store, VirodadStore::SetTempoMapAction{data.tempo, recorded ("Edit tempo automation")});
    if (! data.meter.empty())
        VirodadStore::dispatchSetMeterMapAction (store, VirodadStore::SetMeterMapAction{data.meter, recorded ("Edit time-signature changes")});
    if (! data.scales.empty())
    {
        // The first key in the file becomes the project's own key. A scale id that findScaleType
        // does not know still sets the root but leaves the project's scale type alone.
        const auto& first = data.scales.front();
        VirodadStore::dispatchSetProjectScaleRootAction (
            store, VirodadStore::SetProjectScaleRootAction{first.root, recorded ("Set project scale root", true)});
        if (const auto* scale = Virodad::Harmony::findScaleType (first.scaleId))
            VirodadStore::dispatchSetProjectScaleTypeAction (
                store, VirodadStore::SetProjectScaleTypeAction{scale->intervalSetIndex, recorded ("Set project scale type", true)});
        // Scale events are written only when the key changes along the way. With a single key the
        // project root and type already say it all, and the lane's existing events stay.
        if (data.scales.size() > 1)
            VirodadStore::dispatchSetHarmonyScaleEventsAction (store, VirodadStore::SetHarmonyScaleEventsAction{data.scales, recorded ("Edit harmony scale changes")});
    }
    if (! data.chords.empty())
        VirodadStore::dispatchSetHarmonyChordEventsAction (store, VirodadStore::SetHarmonyChordEventsAction{data.chords, recorded ("Edit harmony chords")});
}

const juce::String& AppShell::getLastMidiImportInfo() const noexcept { return clipFiles->lastMidiImportInfo; }

// Puts the file's notes on one track at a beat: into the notes clip that covers the beat if there
// is one, otherwise into a new clip. The file's tempo, meter, key and chords are applied on the
// way, as steps outside the clip's own transaction.
void AppShell::importMidiFileAsClip (const juce::File& file, int trackIndex, double beat)
{
    // Indexes outside 0 to 127 are dropped without a message. An index in that range but past the
    // last track is accepted and leads to a new track.
    if (trackIndex > 127 || trackIndex < 0)
        return;
    // The store decides whether the track exists: the engine's tracks follow it a sync later.
    if (trackIndex >= (int) store.getState().tracks.size())
    {
        // The new track goes at the end whatever index was asked for: with 3 tracks and a request
        // for index 5, the notes land on index 3. A result of -1 means no track could be made, and
        // the import stops before the file is read.
        trackIndex = addInstrumentTrackForImport();
        if (trackIndex < 0)
            return;
    }
    Virodad::MidiReadFailure failure;
    const auto midi = Virodad::readMidiFileFromDisk (file, failure);
    if (! midi.has_value())
    {
        ShellDialogOps::showShellMessage (*this, loadErrorTitle, (failure == Virodad::MidiReadFailure::open ? "Could not open MIDI file: "
                                                                                       : "Could not parse MIDI file: ")
                                              + file.getFileName());
        return;
    }
    applyMidiFileMusicalData (*midi);

    // The second argument is beats per second, so a tempo of 120 is passed as 2.0.
    const auto content = Virodad::midiFileClipNotes (*midi, engine.tempo.load() / 60.0);
    if (! content.hasNotes)
    {
        ShellDialogOps::showShellMessage (*this, loadErrorTitle, "No notes found in MIDI file: " + file.getFileName());
        return;
    }
    const auto name = file.getFileNameWithoutExtension();
    const auto& state = store.getState();
    // The two vectors are filled in step, so the position findClipCoveringBeat returns in ranges
    // also picks the clip's id. Clips of other types are left out and cannot be chosen as the one
    // to extend.
    std::vector<std::pair<double, double>> ranges;
    std::vector<juce::int64> ids;
    for (const auto* clip : state.trackContents (trackIndex))
        if (clip->type == S::Type::Notes)
        {
            ranges.emplace_back (clip->startBeat, clip->lengthBeats);
            ids.push_back (clip->id);
        }

    juce::int64 id = 0;
    if (const int covering = Virodad::findClipCoveringBeat (ranges, beat); covering >= 0)
    {
        id = ids[(size_t) covering];
        const auto* existing = state.findContent (id);
        // The start is taken from the gathered ranges as a plain number, and the kept notes are
        // settled before the first dispatch changes the state that existing points into.
        const auto start = ranges[(size_t) covering].first;
        // A clip the store keeps no note list for plays the engine's notes: those are kept.
        auto kept = existing->notesData;
        if (! kept.isArray())
            if (const auto* playing = findEngineClip (id))
                kept = Virodad::notesToJson (playing->notes, {});
        // The imported notes move by the distance from the clip's start to the requested beat. For
        // a clip starting at beat 8 and a request at beat 10, they shift by 2; the lower bound of
        // 0 keeps them from landing before the clip's start.
        const auto notes = Virodad::appendShiftedNotes (kept, content.notes, juce::jmax (beat - start, 0.0));
        // The transaction lives to the end of this block, so the notes, the new name and the
        // selection belong together under one label.
        const VirodadStore::StateStore::ScopedTransaction step (store, "Import MIDI clip");
        store.dispatch (VirodadStore::SetContentNotesAction{id, notes, VirodadStore::makeActionUndoInfo ("Edit notes", true, true)});
        store.dispatch (VirodadStore::RenameContentAction{id, name, VirodadStore::makeActionUndoInfo ("Rename clip", true, false)});
        store.dispatch (VirodadStore::SelectContentAction{id, false, VirodadStore::makeActionUndoInfo ("Select clip", false, false)});
    }
    else
    {
        const VirodadStore::StateStore::ScopedTransaction step (store, "Import MIDI clip");
        // A negative beat is raised to 0, so a request at -2 creates the clip at the project's
        // start. The clip takes its length from the file's content, and that same length is passed
        // again when the notes are set.
        id = ShellClipCreationOps::createClipAtBeat (*this, trackIndex, 0, juce::jmax (0.0, beat), content.lengthBeats, name);
        Virodad::setNotesKeepingLength (store, id, content.notes, content.lengthBeats);
    }
    // The clip is looked up in the engine by its store id, and the engine may not have it yet. In
    // that case the notes editor is opened without a clip to show.
    if (auto* clip = findEngineClip (id))
        ShellClipCreationOps::showCreatedClip (*this, trackIndex, *clip);
    else
        clipEditors->contentEditors.showPianoRoll(); // the notes editor all the same
    showContentTab();
}

// Appends an instrument track and returns its index, or -1 when none was added. Both the
// single-clip import and the dialog's import make their tracks through here.
int AppShell::addInstrumentTrackForImport()
{
    const int tracks = (int) store.getState().tracks.size();
    if (arrangementPanel == nullptr || tracks >= HostAudioProcessor::maxTracks)
        return -1;
    // Equal counts mean the lanes match the store, so the arrangement's own insert position is the
    // true end of the list.
    if (arrangementPanel->getTrackCount() == tracks)
    {
        // Through the arrangement, as a user's "Add track"; when it refuses
        // (the track limit) nothing is imported.
        if (! arrangementPanel->addTrack ((int) VirodadStore::TrackState::Type::Instrument))
            return -1;
    }
    else
    {
        // The lanes have not caught up with the state (a state listener
        // still to run): the arrangement would insert at its own count, in
        // the middle of the tracks, so the track is appended directly.
        VirodadStore::AddTrackAction add;
        add.trackType = (int) VirodadStore::TrackState::Type::Instrument;
        add.insertIndex = -1;
        add.colorIndex = -1;
        add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
        store.dispatch (add);
    }
    // The count is read again from the store, since either branch may have changed it. Starting
    // from 3 tracks, a successful add gives 4 rows and returns index 3; an unchanged count returns
    // -1.
    const int rows = (int) store.getState().tracks.size();
    // The lanes are laid out for the count the import left.
    arrangementPanel->setTrackCount (rows);
    if (rows <= tracks || rows > HostAudioProcessor::maxTracks)
        return -1;
    return rows - 1;
}

void AppShell::showMidiImportDialog (const juce::File& file)
{
    // Captures nothing and takes the shell as an argument, so the same code serves the immediate
    // read and the task's completion, where the shell has to be checked for existence first.
    const auto present = [] (AppShell& shell, const juce::File& chosen, const Virodad::MidiImportReading& reading)
    {
        if (! reading.midi.has_value())
        {
            ShellDialogOps::showShellMessage (shell, loadErrorTitle, (reading.failure == Virodad::MidiReadFailure::open ? "Could not open MIDI file: "
                                                                                                     : "Could not parse MIDI file: ")
                                                        + chosen.getFullPathName());
            return;
        }
        auto choices = Virodad::midiImportInstrumentChoices (InternalInstrumentRegistry::instance().listAvailable(),
                                                             Virodad::PluginCatalog::findEntries ("Instrument"));
        // Kept only after a successful read; getLastMidiImportInfo then returns this text until
        // the next file is read for the dialog.
        shell.clipFiles->lastMidiImportInfo = reading.infoText;
        auto dialog = std::make_unique<MidiImportDialog> (reading.candidates, std::move (choices), reading.tempoBpm);
        dialog->showInstrumentSelector = Virodad::showInstrumentSelector;
        // The dialog's answer can come long after this call, so the shell is held weakly and
        // checked before use. The file is kept by value and read again when the import runs.
        dialog->onImport = [safe = juce::WeakReference<AppShell> (&shell), chosen] (const MidiImportDialog::Result& result)
        {
            if (safe != nullptr && ! safe->shuttingDown)
                safe->importMidiWithOptions (chosen, result);
        };
        shell.launchDialog (std::move (dialog), "Import MIDI File", false, &shell);
    };

    // A missing file also takes this direct path, so its failure is shown at once and no task is
    // started. A file of exactly midiImportAtOnceBytes is still read here.
    if (! file.existsAsFile() || file.getSize() <= Virodad::midiImportAtOnceBytes)
    {
        present (*this, file, Virodad::readMidiFileForImport (file));
        return;
    }
    // Large files (or hostile ones naming thousands of tracks) are read on the
    // task's thread; the reading is handed back whole once the task has finished.
    auto reading = std::make_shared<Virodad::MidiImportReading>();
    // The shared reading keeps the result alive for both lambdas. The first writes it on the
    // task's thread and the second reads it only after the task has ended uncancelled, so the two
    // need no lock.
    new Virodad::BackgroundSpinnerTask (
        "Import MIDI File", "Reading MIDI file...", this, [file, reading] { *reading = Virodad::readMidiFileForImport (file); },
        [safe = juce::WeakReference<AppShell> (this), file, reading, present] (bool cancelled)
        {
            if (! cancelled && safe != nullptr && ! safe->shuttingDown)
                present (*safe, file, *reading);
        });
}

namespace
{
// Recorded for undo, like the track additions. The caller must release the track's clips from the
// editors before calling this.
void removeTrackForImport (VirodadStore::StateStore& store, int trackIndex)
{
    VirodadStore::RemoveTrackAction remove;
    remove.trackIndex = trackIndex;
    remove.undo = VirodadStore::makeActionUndoInfo ("Remove track", true, false);
    store.dispatch (remove);
}
} // namespace

// Carries out the dialog's answer. A new project is confirmed and emptied first, then this method
// is called again for the import itself; small files are converted here and large ones on a task's
// thread, and both end in the same placing step.
void AppShell::importMidiWithOptions (const juce::File& file, const MidiImportDialog::Result& result)
{
    if (result.createNewProject)
    {
        // The copy has the flag cleared, so the second call goes straight to the import and does
        // not ask for a new project again.
        auto fresh = result;
        fresh.createNewProject = false;
        confirmDiscardUnsavedChanges ("Import MIDI File", "This will create a new project. Any unsaved changes will be lost.",
                                      [safe = juce::WeakReference<AppShell> (this), file, fresh]
                                      {
                                          if (safe == nullptr)
                                              return;
                                          // Removal runs from the last track to the first because
                                          // each removal renumbers the tracks after it. With 3
                                          // tracks the order is 2, 1, 0, and each index still
                                          // names the intended track.
                                          safe->getProjectController().newProject();
                                          // As every track removal: the editors let go of its clips first.
                                          for (int i = (int) safe->store.getState().tracks.size() - 1; i >= 0; --i)
                                          {
                                              safe->releaseTrackClipsFromEditors (i);
                                              removeTrackForImport (safe->getStore(), i);
                                          }
                                          safe->importMidiWithOptions (file, fresh);
                                      });
        return;
    }
    // The file's tempo first (when asked), then the tracks its notes make.
    const auto place = [file, result] (AppShell& shell, const juce::MidiFile& midi,
                                       const std::vector<Virodad::MidiImportTrackPlan>* converted)
    {
        // Applied before the check for chosen tracks, so an answer with no tracks selected can
        // still bring in the file's tempo, meter, key and chords.
        if (result.useMidiTempo)
            shell.applyMidiFileMusicalData (midi);
        if (result.tracks.empty() || shell.browserDropController == nullptr)
            return;
        // A null pointer means the notes have not been converted yet and the work is done here;
        // the large-file path passes the plans its task prepared. The tempo is given in beats per
        // second, so 90 becomes 1.5.
        const auto specs = converted != nullptr ? *converted
                                                : Virodad::buildMidiTrackImportSpecs (
                                                      midi, shell.engine.getTempoMap().initialTempo() / 60.0, result,
                                                      file.getFileNameWithoutExtension(), availableBuiltInIds());
        Virodad::MidiImportOptions options;
        options.startBeat = 0.0;
        options.selectAndShow = true;
        options.createTrack = [&shell] { return shell.addInstrumentTrackForImport(); };
        shell.browserDropController->importMidiParts (specs, options, "Import MIDI File");
        shell.showContentTab();
    };

    if (! file.existsAsFile() || file.getSize() <= Virodad::midiImportAtOnceBytes)
    {
        Virodad::MidiReadFailure failure;
        if (const auto midi = Virodad::readMidiFileFromDisk (file, failure))
            place (*this, *midi, nullptr);
        return;
    }
    // A large file's notes are converted on the task's thread, at the tempo the
    // import will give the project; the tracks are made here once it has finished.
    struct Converted
    {
        // Stays empty when the read fails, which is how the completion step knows there is nothing
        // to place.
        std::optional<juce::MidiFile> midi;
        std::vector<Virodad::MidiImportTrackPlan> specs;
    };
    auto converted = std::make_shared<Converted>();
    // The instrument ids and the project's tempo are collected before the task starts. The task
    // then works only on captured values and the shared result, and does not reach into the shell,
    // the registry or the engine from its own thread.
    const auto builtIns = availableBuiltInIds();
    const auto projectBpm = engine.getTempoMap().initialTempo();
    new Virodad::BackgroundSpinnerTask (
        "Import MIDI File", "Converting MIDI tracks...", this,
        [file, result, converted, builtIns, projectBpm]
        {
            Virodad::MidiReadFailure failure;
            converted->midi = Virodad::readMidiFileFromDisk (file, failure);
            if (! converted->midi.has_value())
                return;
            // The file's tempo is not in the project yet while the task runs, because it is
            // applied only in the placing step. When it was asked for, the file's first tempo must
            // therefore be used here: with a project at 120 and a file at 90, the notes convert at
            // 1.5 beats per second and not 2.0.
            auto bpm = projectBpm;
            if (result.useMidiTempo)
                if (const auto tempo = Virodad::readMidiMusicalData (*converted->midi).tempo; ! tempo.empty())
                    bpm = Virodad::TempoMap (tempo.front().bpm).initialTempo();
            converted->specs = Virodad::buildMidiTrackImportSpecs (*converted->midi, bpm / 60.0, result,
                                                                    file.getFileNameWithoutExtension(), builtIns);
        },
        [safe = juce::WeakReference<AppShell> (this), converted, place] (bool cancelled)
        {
            // The shell may have gone or begun shutting down during the conversion, so both are
            // checked before any track is made.
            if (! cancelled && safe != nullptr && ! safe->shuttingDown && converted->midi.has_value())
                place (*safe, *converted->midi, &converted->specs);
        });
}

// Reads chords from the clicked clip, or from the whole selection when the clicked clip is part of
// it, and lays them into the harmony lane. Clips are filtered by track, turned into plain records,
// and the detected chords are merged with the existing ones in one recorded action.
void AppShell::detectChordsForClip (int trackIndex, TrackContent* clip)
{
    const auto& state = store.getState();
    if (clip == nullptr || trackIndex < 0 || trackIndex >= (int) state.tracks.size())
        return;
    // The engine's clip serves only to supply the id; type, notes and position all come from the
    // store's record.
    const auto* clicked = state.findContent (clip->uniqueId);
    if (clicked == nullptr || clicked->type != S::Type::Notes)
        return;

    std::vector<const S*> candidates;
    const auto& selected = state.editorView.selectedContentIds;
    // Clicking a clip outside the selection works on that clip alone, even while others are
    // selected.
    if (std::find (selected.begin(), selected.end(), clicked->id) != selected.end())
    {
        for (const auto id : selected)
            if (const auto* c = state.findContent (id))
                candidates.push_back (c);
    }
    else
        candidates.push_back (clicked);

    // Solo counts across all the project's tracks, not only those with candidate clips, so a solo
    // elsewhere excludes every candidate whose own track is not soloed.
    const bool soloInUse = std::any_of (state.tracks.begin(), state.tracks.end(), [] (const auto& t) { return t.solo; });
    std::vector<const S*> kept;
    for (const auto* c : candidates)
    {
        // The track index is checked here because it is used to index the track list just below.
        if (! c->notesData.isArray() || c->trackIndex < 0 || c->trackIndex >= (int) state.tracks.size())
            continue;
        const auto& track = state.tracks[(size_t) c->trackIndex];
        // Drum tracks are left out because their note numbers choose sounds and not harmony. Muted
        // tracks, and unsoloed ones while a solo is in use, are left out because they are not
        // heard.
        if (track.type == VirodadStore::TrackState::Type::Drums || isDrumInstrument (track.internalInstrumentId)
            || track.mute || (soloInUse && ! track.solo))
            continue;
        kept.push_back (c);
    }
    // When the filter leaves nothing, the clicked clip is read anyway, so asking for chords on a
    // single muted clip still works. It must have a note list.
    if (kept.empty() && clicked->notesData.isArray())
        kept.push_back (clicked);

    std::vector<Virodad::Harmony::DetectionClip> records;
    for (const auto* c : kept)
    {
        if (c->lengthBeats <= 0.0)
            continue;
        Virodad::Harmony::DetectionClip record;
        record.start = c->startBeat;
        record.length = c->lengthBeats;
        // The offset and loop length go along with the notes, whose starts are passed on as
        // stored; the detection has what it needs to relate them to the clip's place in the
        // project.
        record.contentOffset = c->contentStartOffset;
        record.loopLength = c->loopLengthBeats;
        if (const auto* notes = c->notesData.getArray())
            for (const auto& n : *notes)
            {
                // A note without a duration reads as 0 and is dropped. A missing pitch becomes 60,
                // and pitches are held to 0 to 127, so 130 is read as 127.
                const auto duration = Virodad::readJsonDouble (n, "duration", 0.0);
                if (duration > 0.0)
                    record.notes.push_back ({Virodad::readJsonDouble (n, "start", 0.0), duration,
                                             juce::jlimit (0, 127, Virodad::readJsonInt (n, "note", 60))});
            }
        records.push_back (std::move (record));
    }

    // The view keeps only a pointer to this timeline, so the timeline must stay alive until
    // detectChords returns.
    Virodad::Harmony::Timeline timeline;
    timeline.setEvents (state.project.harmonyScaleEvents, state.project.harmonyChordEvents);
    Virodad::Harmony::HarmonyView view;
    view.timeline = &timeline;
    view.keyRoot = state.project.scaleRoot;
    view.scaleTypeIndex = state.project.scaleType;
    const auto found = Virodad::Harmony::detectChords (records, {}, &view);
    // Having no notes and finding no chord in the notes are told apart, so that each gets its own
    // message. Both leave the lane unchanged.
    if (! found.hadNotes)
    {
        ShellDialogOps::showShellMessage (*this, "Detect chords", "No notes to read chords from.");
        return;
    }
    if (found.chords.empty())
    {
        ShellDialogOps::showShellMessage (*this, "Detect chords", "No chords could be read with enough confidence.");
        return;
    }
    std::vector<Virodad::HarmonyChordEvent> added;
    for (const auto& chord : found.chords)
    {
        Virodad::HarmonyChordEvent event;
        event.beat = chord.start;
        event.length = chord.length;
        event.root = chord.root;
        event.qualityId = chord.qualityId;
        event.bass = chord.bass;
        added.push_back (event);
    }
    // The ids already in the lane are noted before the next one is asked for, so this order has to
    // stay. The merge takes that id along with the clip ranges the detection covered.
    Virodad::Harmony::noteChordEventIds (state.project.harmonyChordEvents);
    auto nextId = Virodad::Harmony::nextChordEventId();
    auto merged = Virodad::Harmony::overlayChordEvents (state.project.harmonyChordEvents, std::move (added),
                                                        found.clipRanges, nextId);
    VirodadStore::dispatchSetHarmonyChordEventsAction (store, VirodadStore::SetHarmonyChordEventsAction{std::move (merged),
                                                              VirodadStore::makeActionUndoInfo ("Edit harmony chords", true, false)});
    // The chords just read are not left in a lane the user cannot see.
    if (!isLaneVisible (4))
        setLaneVisible (4, true);
}
