/*
 * Joins the recorder effects in the racks to the store, to MIDI files and to the arrangement.
 * makeMidiRecorderService builds the backup service out of callbacks into the shell, and the
 * periodic pass and the shutdown do nothing with backups until it exists. Opening and saving run
 * in two stages: one method starts an asynchronous file chooser, and its callback calls a second
 * method that looks the recorder up again by track and slot. Recorder state and new tracks reach
 * the project as store actions. The placing methods at the end find an audio recorder and pass it
 * to the recorderTakes service.
 */
#include "app/settings/SettingsFile.h"
#include "effects/midirecorder/MidiTakeNotes.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/RackIntentActions.h"
#include "shell/ops/MidiRecorderService.h"
#include "shell/state/ClipFilesState.h"
#include "shell/state/TransportState.h"
#include "shell/state/WindowOps.h"
#include "store/StateStore.h"

#include "arrangement/view/TracksArrangementPanel.h"
#include "effecteditors/RecorderRollSettings.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "rack/RackTabComponent.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTitleBar.h"
#include "shell/editors/PianoRollEngineAccessFactory.h"
#include "shell/ops/ImportExportFormatRegistry.h"
#include "shell/ops/RecorderTakeService.h"
#include "shell/state/DialogOps.h"
#include "shell/state/MidiOps.h"
#include "store/actions/ClipActions.h"
#include "widgets/ThemedDialog.h"

// The MIDI recorders' project side: the service pass, the backups, and the
// editor's open, save and send-to-track requests. Message thread.

namespace
{
constexpr const char* nothingRecorded = "There is nothing recorded in this slot.";
// Used twice on the way to opening a file: when the recorder is armed before the chooser appears,
// and when loadTake refuses the notes afterwards.
constexpr const char* stopFirst = "Stop the recording before opening a file.";

// The refusals are the shell's own messages (tests read them through its hook).
void tell (AppShell& shell, const juce::String& title, const juce::String& text)
{
    // Translation happens here, so callers pass the plain English text. A text without a
    // translation, such as an error from saveTake, is shown as it came.
    ShellDialogOps::showShellMessage (shell, TRANS (title), TRANS (text));
}
} // namespace

void ShellWindowOps::makeMidiRecorderService (AppShell& shell)
{
    // The callbacks hold the shell by reference and read its state when they are called, so they
    // follow later edits but must not run after the shell is gone.
    Virodad::MidiRecorderHost host;
    // The storage is made on demand. An empty File tells the service that no folder could be had.
    host.projectFolder = [&shell]
    { return shell.ensureProjectStorage() ? shell.clipFiles->projectStorage.getProjectFolder() : juce::File(); };
    host.trackName = [&shell] (int trackIndex)
    {
        // An index outside the track list gives an empty name instead of reading past the vector.
        const auto& tracks = shell.store.getState().tracks;
        return trackIndex >= 0 && trackIndex < (int)tracks.size() ? tracks[(size_t)trackIndex].name : juce::String();
    };
    host.pushState = [&shell] (int track, int slot, const juce::var& state)
    { shell.dispatchMidiRecorderState (track, slot, state); };
    // Saved and backed-up takes carry the project's own tempo and meter, as a saved clip does,
    // not those wherever the playhead happens to stand.
    host.tempo = [&shell] { return shell.store.getState().project.buildTempoMap().initialTempo(); };
    host.timeSignature = [&shell]
    {
        // The meter of the first bar counts: a project that starts in 3/4 and changes to 4/4 later
        // still gives {3, 4}.
        const auto meter = shell.store.getState().project.buildMeterMap().meterAtBar (0);
        return std::pair<int, int>{meter.numerator, meter.denominator};
    };
    shell.transportState->midiRecorderBackups = std::make_unique<Virodad::MidiRecorderService> (std::move (host));
    // Called through the stored pointer, since host has been moved from and the service now lives
    // in transportState.
    shell.transportState->midiRecorderBackups->installMidiRecorderBackups();
    // The recorder note views follow the user's piano-roll settings while the shell exists.
    Virodad::installRecorderRollSettingsProvider ([&shell] { return shell.engine.pianoRollInteraction; });
}

// The MIDI recorders (AppShellMidiRecorders.cpp): the 50 ms service pass,
// backups, and the editor's open, save and send-to-track requests.
void AppShell::forEachMidiRecorder (const Virodad::MidiRecorderVisitor& visit)
{
    Virodad::forEachMidiRecorder (engine, visit);
}

void AppShell::serviceMidiRecorderEffects()
{
    if (transportState->midiRecorderBackups != nullptr)
        transportState->midiRecorderBackups->service ([this] (const Virodad::MidiRecorderVisitor& visit)
                                                      { forEachMidiRecorder (visit); });
}

void AppShell::shutdownMidiRecorderBackups()
{
    // The provider's callback holds a reference to this shell, so an empty one replaces it before
    // the shell goes away. This happens even when there is no backup service.
    Virodad::installRecorderRollSettingsProvider ({});
    if (transportState->midiRecorderBackups != nullptr)
        transportState->midiRecorderBackups->shutdownMidiRecorderBackups (
            [this] (const Virodad::MidiRecorderVisitor& visit) { forEachMidiRecorder (visit); });
}

void AppShell::dispatchMidiRecorderState (int trackIndex, int slotIndex, const juce::var& state)
{
    // A negative track is dropped here. The audio recorders' pushState differs: it takes a
    // negative track as the master.
    if (trackIndex < 0 || slotIndex < 0)
        return;
    store.dispatch (VirodadStore::SetMidiEffectStateAction{
        trackIndex, slotIndex, state, VirodadStore::makeActionUndoInfo ("Update MIDI effect", true, true)});
}

int ShellMidiOps::midiRecorderTrack (const AppShell& shell, const Virodad::Rack::RackOwner& owner)
{
    return Virodad::resolveRackTrack (shell.store.getState(), owner, shell.currentTrackIndex);
}

void AppShell::openMidiRecorderTake (int trackIndex, int slotIndex)
{
    const juce::String title ("Open MIDI File");
    auto* recorder = Virodad::findMidiRecorderProcessor (engine, trackIndex, slotIndex);
    // The shell has a single fileChooser member, and a second dialog would destroy the chooser of
    // the one still open.
    if (recorder == nullptr || nativeDialogOpen)
        return;
    // Refused before the user picks a file. Recording can still begin while the dialog is open, so
    // loadMidiRecorderTakeFile also heeds the result of loadTake.
    if (recorder->isArmed())
        return tell (*this, title, stopFirst);

    const auto patterns =
        Virodad::makeFileChooserPattern (Virodad::ImportExportFormatRegistry::instance().importExtensions (
            Virodad::ImportExportFormatRegistry::importMidi));
    // Kept in a member because launchAsync returns at once and the chooser has to outlive this
    // method.
    fileChooser = std::make_unique<juce::FileChooser> (
        TRANS (title) + "...", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), patterns);
    nativeDialogOpen = true;
    // The callback captures track and slot, not the recorder pointer, because the effect may be
    // removed while the dialog is open. The weak reference covers the shell in the same way.
    fileChooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [safe = juce::WeakReference<AppShell> (this), trackIndex, slotIndex, title] (const juce::FileChooser& chooser)
        {
            if (safe == nullptr)
                return;
            // Comes before the cancel check, so a cancelled dialog is marked closed too.
            ShellDialogOps::setFileChooserOpen (*safe, false);
            const auto file = chooser.getResult();
            if (file == juce::File())
                return;
            safe->loadMidiRecorderTakeFile (trackIndex, slotIndex, file);
        });
}

void AppShell::loadMidiRecorderTakeFile (int trackIndex, int slotIndex, const juce::File& file)
{
    const juce::String title ("Open MIDI File");
    juce::MidiFile midi;
    juce::FileInputStream in (file);
    if (!in.openedOk() || !midi.readFrom (in, true))
        return tell (*this, title, "Could not read the MIDI file.");
    // The tempo at the playhead is used, with a position before the start clamped to beat 0. At
    // 120 BPM the reader gets 120 / 60 = 2 beats per second.
    const double bpm = engine.getTempoMap().tempoAtBeat (std::max (0.0, store.getState().transport.positionBeats));
    auto notes = Virodad::MidiRecorder::readMidiFileNotes (midi, bpm / 60.0);
    if (notes.empty())
        return tell (*this, title, "The file contains no notes.");
    // Looked up only now, after the file has been read. If the slot no longer holds a recorder,
    // the notes are dropped without a message.
    auto* recorder = Virodad::findMidiRecorderProcessor (engine, trackIndex, slotIndex);
    if (recorder == nullptr)
        return;
    if (!recorder->loadTake (std::move (notes), file.getFileNameWithoutExtension()))
        return tell (*this, title, stopFirst);
    // The new state is dispatched right below, so the recorder no longer counts as having a change
    // to pass on.
    recorder->setStateDirty (false);
    dispatchMidiRecorderState (trackIndex, slotIndex, recorder->getState());
    showStatusMessage (TRANS ("Opened") + " " + file.getFileName(), 3000);
}

void AppShell::saveMidiRecorderTake (int trackIndex, int slotIndex)
{
    const juce::String title ("Save MIDI Take As");
    auto* recorder = Virodad::findMidiRecorderProcessor (engine, trackIndex, slotIndex);
    if (recorder == nullptr || transportState->midiRecorderBackups == nullptr || nativeDialogOpen)
        return;
    // Has to precede the emptiness check, so that a recording still waiting to be finished is
    // judged with its notes.
    recorder->finishRecordingIfPending();
    if (recorder->getTake()->empty())
        return tell (*this, title, nothingRecorded);

    // The name is fixed here and carried through both callbacks, so the saved take gets it even if
    // the user types another file name.
    const auto name = transportState->midiRecorderBackups->defaultTakeName (trackIndex, *recorder);
    // Only the file name loses characters that are not allowed in paths: a take called "Bass/1" is
    // offered as "Bass1.mid", while name itself stays "Bass/1".
    const auto initial = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                             .getChildFile (juce::File::createLegalFileName (name) + ".mid");
    const auto patterns =
        Virodad::makeFileChooserPattern (Virodad::ImportExportFormatRegistry::instance().exportExtensions (
            Virodad::ImportExportFormatRegistry::exportMidi));
    fileChooser = std::make_unique<juce::FileChooser> (TRANS (title) + "...", initial, patterns);
    nativeDialogOpen = true;
    fileChooser->launchAsync (
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
        [safe = juce::WeakReference<AppShell> (this), trackIndex, slotIndex, name] (const juce::FileChooser& chooser)
        {
            if (safe == nullptr)
                return;
            ShellDialogOps::setFileChooserOpen (*safe, false);
            if (chooser.getResult() == juce::File())
                return;
            // Worked out before the overwrite question, so the user is asked about the very file
            // that will be written.
            const auto target = Virodad::midiSaveTarget (chooser.getResult());
            Virodad::ThemedDialog::confirmOverwrite (
                target,
                [safe, trackIndex, slotIndex, name, target] (bool confirmed)
                {
                    // The confirmation is a second asynchronous step, so the shell may have gone
                    // since the check above.
                    if (safe != nullptr && confirmed)
                        safe->writeMidiRecorderTakeFile (trackIndex, slotIndex, name, target);
                },
                safe.get(), TRANS ("Overwrite"));
        });
}

void AppShell::writeMidiRecorderTakeFile (int trackIndex, int slotIndex, const juce::String& name,
                                          const juce::File& target)
{
    const juce::String title ("Save MIDI Take As");
    auto* recorder = Virodad::findMidiRecorderProcessor (engine, trackIndex, slotIndex);
    // The take may have been emptied or the recorder removed while the dialogs were open. Both
    // cases give the same message.
    if (recorder == nullptr || transportState->midiRecorderBackups == nullptr || recorder->getTake()->empty())
        return tell (*this, title, nothingRecorded);
    juce::String error;
    // saveTake may fail without giving a reason, and then the general text stands in.
    if (!transportState->midiRecorderBackups->saveTake (*recorder, name, target, error))
        return tell (*this, title, error.isNotEmpty() ? error : juce::String ("Could not save the MIDI file."));
    showStatusMessage (TRANS ("Saved") + " " + target.getFileName(), 3000);
}

void AppShell::sendMidiRecorderTakeToTrack (int trackIndex, int slotIndex)
{
    using namespace VirodadStore;
    const juce::String title ("Create a pianoroll track");
    auto* recorder = Virodad::findMidiRecorderProcessor (engine, trackIndex, slotIndex);
    if (recorder == nullptr)
        return;
    recorder->finishRecordingIfPending();
    if (recorder->getTake()->empty())
        return tell (*this, title, nothingRecorded);
    // Checked before anything is dispatched, so a refusal leaves the project untouched. With 127
    // tracks the new one still fits and becomes the 128th.
    if (store.getState().tracks.size() >= 128)
        return tell (*this, title, "This project already has the maximum number of tracks.");

    // The plan and the notes are taken from the state as it is before the transaction. After the
    // dispatches below, the state is fetched from the store again.
    const auto& state = store.getState();
    const auto plan =
        Virodad::planPianoRollTrack (*recorder, state.project.buildMeterMap(), state.transport.positionBeats);
    const auto& instruments = InternalInstrumentRegistry::instance();
    // Falls back to the synth when no piano is registered.
    const juce::String instrument = instruments.find ("piano") != instruments.end() ? "piano" : "synth";
    const auto notes = Virodad::MidiRecorder::notesToVar (*recorder->getTake(), 0.0);
    // Both ids are drawn in advance, so the later actions can name the track and the clip without
    // searching for them.
    const auto trackId = store.nextEntityId();
    const auto clipId = store.nextEntityId();
    {
        // Groups the dispatches below under one title. The enclosing braces end it before the
        // views are refreshed, and the early return ends it as well.
        StateStore::ScopedTransaction step (store, title);
        AddTrackAction add;
        add.trackType = 0;
        // Asks for the place right below the recorder's own track: a recorder on track index 2
        // requests index 3.
        add.insertIndex = trackIndex + 1;
        add.trackId = trackId;
        add.undo = makeActionUndoInfo ("Add track", true, false);
        store.dispatch (add);
        // The index is read back by id instead of trusting the requested one, since the following
        // actions address the track by index. Without the track, nothing more is dispatched.
        const int index = store.getState().findTrackIndex (trackId);
        if (index < 0)
            return;
        store.dispatch (SetTrackNameAction{index, plan.name, makeActionUndoInfo ("Rename track", true, false)});
        store.dispatch (LoadInternalInstrumentAction{
            index, instrument, {}, makeActionUndoInfo ("Load internal instrument", true, false)});
        CreateContentAction clip;
        clip.trackIndex = index;
        clip.type = (int)ContentState::Type::Notes;
        clip.startBeat = plan.startBeat;
        clip.lengthBeats = plan.lengthBeats;
        clip.name = plan.name;
        clip.contentId = clipId;
        clip.targetTrackId = trackId;
        clip.undo = makeActionUndoInfo ("Create clip", true, false);
        store.dispatch (clip);
        // Needs the clip to exist already, as the notes are addressed to it by clipId.
        store.dispatch (SetContentNotesAction{clipId, notes, makeActionUndoInfo ("Edit notes", true, true)});
        // The notes fit the clip to whole beats; the take's whole bars are kept as set by hand.
        if (const auto* made = store.getState().findContent (clipId);
            made != nullptr && made->lengthBeats != plan.lengthBeats)
        {
            // For example, a plan of 8 beats whose last note ends at 5.5 can leave a clip of 6
            // beats, which is set back to 8 here. When the lengths already agree, no resize is
            // dispatched.
            ResizeContentAction keep;
            keep.contentId = clipId;
            keep.newStartBeat = made->startBeat;
            keep.newLengthBeats = plan.lengthBeats;
            keep.newLoopLengthBeats = -1.0;
            keep.undo = makeActionUndoInfo ("Resize clip", true, true);
            store.dispatch (keep);
        }
    }
    // The new track needs both an arrangement lane and a mixer strip.
    refreshArrangementAndMixerViews();
    showStatusMessage (TRANS ("Created") + " " + plan.name, 3000);
}

namespace
{
// Visits the engine's recorder effects and keeps the first match, as the visit itself is not cut
// short. The result is null when the slot holds no recorder, and the pointer stays the engine's
// own, so it should be used at once and not stored.
RecorderEffectProcessor* findRecorderEffect (HostAudioProcessor& engine, int trackIndex, int slotIndex)
{
    RecorderEffectProcessor* found = nullptr;
    Virodad::forEachRecorderEffect (engine,
                                    [&] (RecorderEffectProcessor& r, int t, int s)
                                    {
                                        if (found == nullptr && t == trackIndex && s == slotIndex)
                                            found = &r;
                                    });
    return found;
}
} // namespace

void AppShell::placeRecorderTakeOnTrack (int trackIndex, int slotIndex)
{
    if (auto* recorder = findRecorderEffect (engine, trackIndex, slotIndex);
        recorder != nullptr && transportState->recorderTakes != nullptr)
        transportState->recorderTakes->sendTakeToTrack (*recorder, trackIndex, slotIndex);
}

// Finds the recorder by its take id instead of by slot, so the take is still found after its
// effect has moved in the rack. The visit also yields the track and slot it has now, while
// trackIndex is the destination.
void AppShell::placeRecorderTake (int64_t documentId, int trackIndex, double beat, double selStart, double selEnd)
{
    RecorderEffectProcessor* found = nullptr;
    // Placeholders only: placeTake is called just when a recorder was found, and then both have
    // been set.
    int ownTrack = -1, ownSlot = -1;
    Virodad::forEachRecorderEffect (engine,
                                    [&] (RecorderEffectProcessor& r, int t, int s)
                                    {
                                        if (found == nullptr && r.getTakeId() == documentId)
                                        {
                                            found = &r;
                                            ownTrack = t;
                                            ownSlot = s;
                                        }
                                    });
    if (found != nullptr && transportState->recorderTakes != nullptr) // a stale id (recorder removed) finds none
        transportState->recorderTakes->placeTake (*found, ownTrack, ownSlot, trackIndex, beat, selStart, selEnd);
}

void AppShell::placeRecorderExcerptOnTrack (int trackIndex, int slotIndex)
{
    // The slot serves only to find the recorder. Unlike sendTakeToTrack, the excerpt call is given
    // the track alone.
    if (auto* recorder = findRecorderEffect (engine, trackIndex, slotIndex);
        recorder != nullptr && transportState->recorderTakes != nullptr)
        transportState->recorderTakes->sendExcerptToTrack (*recorder, trackIndex);
}
