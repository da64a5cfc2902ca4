// The shell's side of the typing piano: typed notes into the engine's live
// MIDI queue, held notes let go when the focus leaves the shell, and the
// piano roll's hold-B pencil. Message thread.

#include "app/settings/SettingsFile.h"
#include "editors/PianoRollContainer.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/MainToolbar.h"
#include "shell/ops/TypingPianoKeys.h"
#include "shell/state/ClipEditorsState.h"

#include "editors/PianoRollComponent.h"
#include "shell/HeldKeys.h"
#include "shell/PianoRollQuickTool.h"

// Typed notes (AppShellTypingPiano.cpp): a note-on only while keys go to
// the piano, clamped to 0..127; a note-off always.
void AppShell::sendTypingNoteOn (int note, int velocity)
{
    if (tutorialRunning.load() || !shouldRouteKeysToTypingPiano (nullptr))
        return;
    note = juce::jlimit (0, 127, note);
    const auto snapshot = engine.readStateSnapshot();
    juce::Logger::writeToLog ("[MIDI_TRACE][UI typing noteOn] note=" + juce::String (note) + " vel=" +
                              juce::String (velocity) + " currentTrack=" + juce::String (snapshot.selectedTrackIndex));
    if (toolbar.midiActivity != nullptr)
        toolbar.midiActivity->flashIn();
    pianoRoll.getRoll().setKeyActive (note, true);
    engine.queueLiveMidi (juce::MidiMessage::noteOn (1, note, (juce::uint8)juce::jlimit (1, 127, velocity)));
}

void AppShell::sendTypingNoteOff (int note)
{
    // Not gated: a note begun while keys went to the piano always ends.
    note = juce::jlimit (0, 127, note);
    const auto snapshot = engine.readStateSnapshot();
    juce::Logger::writeToLog ("[MIDI_TRACE][UI typing noteOff] note=" + juce::String (note) +
                              " currentTrack=" + juce::String (snapshot.selectedTrackIndex));
    pianoRoll.getRoll().setKeyActive (note, false);
    engine.queueLiveMidi (juce::MidiMessage::noteOff (1, note));
}

// Held typed notes go when the focus leaves the shell (an all-notes-off
// too when another program took over, outside test mode).
void AppShell::focusLost (FocusChangeType)
{
    auto* now = juce::Component::getCurrentlyFocusedComponent();
    if (now == this || (now != nullptr && isParentOf (now)))
    {
        // Inside the shell the notes go only where keys no longer play the piano.
        if (now != this && !shouldRouteKeysToTypingPiano (now))
            typingPiano.releaseAllHeldKeys();
        return;
    }
    typingPiano.releaseAllHeldKeys();
    clearPianoRollActiveKeys();
    if (!testMode && !juce::Process::isForegroundProcess())
        engine.queueLiveMidi (juce::MidiMessage::allNotesOff (1));
}

void AppShell::focusOfChildComponentChanged (FocusChangeType)
{
    // Focus moved to where keys no longer play the piano (a text field): their
    // releases would go there, so the held notes end now. Another window of the
    // shell (a plug-in editor, a popped-out tab) is the focus loss's business.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
        focused != nullptr && isParentOf (focused) && !shouldRouteKeysToTypingPiano (focused))
        typingPiano.releaseAllHeldKeys();
    updatePianoRollQuickTool();
}

// Holding B over the piano roll switches it to the pencil while the
// preference asks for it; letting go brings the last tool back.
void AppShell::updatePianoRollQuickTool()
{
    auto& roll = pianoRoll.getRoll();
    const bool bHeld = Virodad::HeldKeys::isDown ('b') || Virodad::HeldKeys::isDown ('B');
    // A click in the roll focuses its container, so the focus is looked for there.
    const bool wanted = isTypingPianoPollingWanted() && !shouldRouteKeysToTypingPiano (nullptr) &&
                        !isTextInputEventContext (nullptr) && pianoRoll.hasKeyboardFocus (true) && bHeld;
    if (wanted && !clipEditors->pianoRollQuickToolOn)
    {
        if (engine.pianoRollInteraction.momentaryPencilB == 0 ||
            roll.getTool() == Virodad::PianoRollComponent::pencilTool)
            return;
        clipEditors->pianoRollQuickToolRestore = roll.getTool();
        clipEditors->pianoRollQuickToolOn = true;
        roll.setTool (Virodad::PianoRollComponent::pencilTool);
    }
    else if (!wanted)
        Virodad::returnLentPianoRollTool (roll, clipEditors->pianoRollQuickToolOn,
                                          clipEditors->pianoRollQuickToolRestore);
}
