// The piano roll's reports that the shell answers: a note auditioned from
// its keyboard or by editing plays on the clip's track; its side panels
// show in the content host.

#include "shell/AppShell.h"
#include "shell/state/WindowOps.h"
#include "shell/state/ClipEditorsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/BottomBarButtons.h"
#include "editors/PianoRollContainer.h"
#include "shell/MainToolbar.h"

#include "Common/AppLog.h"
#include "shell/ops/MidiFileImport.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"

void ShellWindowOps::wirePianoRollCallbacks (AppShell& shell)
{
    // A shown clip's notes are the project's, with their pan and mute, not the engine's copy.
    shell.pianoRoll.getContentProperties = [&shell] (juce::int64 id)
    {
        const auto* stored = shell.store.getState().findContent (id);
        return stored != nullptr ? stored->notesData : juce::var();
    };
    shell.pianoRoll.getRoll().onPreviewNote = [&shell] (int note, int velocity, bool on)
    { shell.previewPianoRollNote (note, velocity, on); };
    // A clip a collaborator holds is not edited here: the press is refused and the lock said.
    shell.pianoRoll.getRoll().canEditContent = [&shell] (juce::int64 id)
    { return id == 0 || shell.checkCollabEditScope ("content/" + juce::String (id)); };
    shell.pianoRoll.onShowSidePanel = [&shell] (juce::Component* panel, bool shown)
    {
        if (shell.clipEditors->sidePanels != nullptr)
            shell.clipEditors->sidePanels->showPianoRollPanel (panel, shown);
    };
    shell.pianoRoll.onSidePanelToggled = [&shell] (bool shown)
    {
        if (shell.clipEditors->sidePanels != nullptr)
            shell.clipEditors->sidePanels->setPianoRollPanelToggled (shown);
    };
    // Its quantize options and harmony guide are preferences: kept at once.
    shell.pianoRoll.onQuantizeSettingsChanged = [&shell] { shell.saveSettings(); };
    shell.pianoRoll.onHarmonyGuideChanged = [&shell] { shell.saveSettings(); };
    // The chord the selected notes make is named in the status line.
    Virodad::PianoRollContainer::chordLineListener() = [safe = juce::Component::SafePointer<AppShell> (&shell)] (const juce::String& line)
    {
        if (safe != nullptr)
            safe->showStatusMessage (line, 3000);
    };
    // A MIDI file dropped on the roll goes into the clip it was dropped on.
    shell.pianoRoll.onMidiFileDropped = [&shell] (juce::int64 id, const juce::File& file)
    { shell.replaceClipFromMidiFile (id, file); };
}

// The piano roll's audition (PianoRollCallbacks.cpp): the key lights, and
// a track that can sound plays the note (0..127, velocity 1..127).
void AppShell::previewPianoRollNote (int note, int velocity, bool on)
{
    note = juce::jlimit (0, 127, note);
    int track = findTrackIndexForContent (activeContent);
    if (track < 0 && activeContent == nullptr)
        track = currentTrackIndex;
    Virodad::AppLog::write ("[MIDI_TRACE][UI pianoRoll note] note=" + juce::String (note) + " velocity="
                            + juce::String (velocity) + " on=" + juce::String (on ? 1 : 0)
                            + " owningTrack=" + juce::String (track));
    pianoRoll.getRoll().setKeyActive (note, on);

    auto* t = track >= 0 && track < HostAudioProcessor::maxTracks ? engine.getTrack (track) : nullptr;
    if (t == nullptr)
        return;
    const bool sounds = (t->kind == 0 && (t->hostedInstrument != nullptr || t->builtInInstrument != nullptr))
                        || (t->kind == 2 && t->beatsEngine != nullptr);
    if (!sounds)
        return;
    toolbar.midiActivity->flashIn();
    engine.setAuditionTrack (track);
    const auto message = on ? juce::MidiMessage::noteOn (1, note, (juce::uint8)juce::jlimit (1, 127, velocity))
                            : juce::MidiMessage::noteOff (1, note);
    engine.sendTrackNote (track, 0, message);
}

// A MIDI file dropped on the roll replaces the clip's notes and names it; a
// file that cannot be read, or holds no notes, leaves the clip as it was.
void AppShell::replaceClipFromMidiFile (juce::int64 id, const juce::File& file)
{
    if (store.getState().findContent (id) == nullptr)
        return;
    Virodad::MidiReadFailure failure;
    const auto midi = Virodad::readMidiFileFromDisk (file, failure);
    if (!midi.has_value())
        return;
    const auto content = Virodad::midiFileClipNotes (*midi, engine.getTempoMap().initialTempo() / 60.0);
    if (!content.hasNotes)
        return;
    const VirodadStore::StateStore::ScopedTransaction step (store, "Replace clip from MIDI");
    store.dispatch (VirodadStore::SetContentNotesAction{id, content.notes,
                                                        VirodadStore::makeActionUndoInfo ("Edit notes", true, true)});
    store.dispatch (VirodadStore::RenameContentAction{
        id, file.getFileNameWithoutExtension(), VirodadStore::makeActionUndoInfo ("Rename clip", true, false)});
}
