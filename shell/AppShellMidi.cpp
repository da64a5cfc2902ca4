// The shell's MIDI input: what a device sends reaches the channel mapping,
// the mapped controls and the engine; steps for the interface are posted.

#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/state/MidiState.h"
#include "shell/ShellMidiInput.h"
#include "editors/PianoRollContainer.h"

#include "Common/AppLog.h"
#include "shell/BuiltInPresetLoad.h"
#include "shell/MidiController.h"
#include "rack/ControllerTarget.h"
#include "remote/ControlStateTopics.h"
#include "shell/ShellControlHost.h"
#include "widgets/ControllerLinkDialog.h"
#include "widgets/MappedControlHelpers.h"
#include "widgets/MidiCCCoalescer.h"
#include "shell/state/MidiOps.h"

// The MIDI input's own steps, which only this file calls.
namespace
{
struct MidiInputTag;
}
template <>
struct AppShell::Steps<MidiInputTag>
{
    static void postPianoRollKeyHighlight (AppShell& shell, const juce::MidiMessage& message);
    // MIDI input thread: an open controller-link dialog's preview and learn.
    static bool offerControllerToLinkDialog (AppShell& shell, const juce::MidiMessage& message, const juce::String& sourceName, int sourcePort);
};

void ShellMidiOps::rebuildClaimedControllers (AppShell& shell)
{
    std::array<std::uint64_t, 32> next{};
    for (const auto* control : MappedControlHelpers::mappedControls())
        if (control != nullptr)
            for (const auto& link : control->getLinks())
                for (int channel = 1; channel <= 16; ++channel)
                    for (int cc = 0; cc < 128; ++cc)
                        if (MappedControlHelpers::linkTakesMidiCc (link, channel, cc))
                        {
                            const int i = Virodad::ClaimedControllerTable::bitIndex (channel, cc);
                            next[(size_t)(i / 64)] |= std::uint64_t (1) << (i % 64);
                        }
    shell.claimedControllers.replaceAll (next);
}

// MIDI input thread: an open controller-link dialog's preview and learn;
// true when the dialog captured the controller.
// MIDI input thread. The dialog and the shell are looked up on the message
// thread only: the preview posts, and learning takes the dialog's armed flag
// here (so the answer is known before the CC goes on) and captures there.
bool AppShell::Steps<MidiInputTag>::offerControllerToLinkDialog (AppShell& shell, const juce::MidiMessage& message, const juce::String& sourceName,
                                            int sourcePort)
{
    const int cc = message.getControllerNumber(), value = message.getControllerValue();
    MappedControlHelpers::ControllerLinkDialogMockup::feedPreviewFromMidiThread (cc, value);
    auto label = [alive = shell.midiPostsAlive, safe = juce::WeakReference<AppShell> (&shell), sourceName, sourcePort]
    {
        if (sourceName.isNotEmpty())
            return sourceName + " [P" + juce::String (sourcePort) + "]";
        // Message thread: the open inputs' list may be read here.
        if (!alive->load() || safe == nullptr || safe->midiState->midiController == nullptr)
            return juce::String();
        const auto open = safe->midiState->midiController->snapshotMidiInputEntries();
        return open.empty() ? juce::String() : open.front().name;
    };
    return MappedControlHelpers::ControllerLinkDialogMockup::offerLearnCcFromMidiThread (message.getChannel(), cc,
                                                                                      value, std::move (label));
}

// A message from a MIDI input (MIDI input thread): the channel mapping,
// an open controller-link dialog, the mapped controls' coalescer and the
// engine's live input (AppShellMidi.cpp).
void AppShell::handleIncomingMidi (const juce::MidiMessage& message, const juce::String& sourceName, int sourcePort)
{
    if (tutorialRunning.load())
    {
        // Only what ends notes gets through, so a key held when the lesson began
        // neither sounds on nor stays lit.
        if (Virodad::passesDuringTutorial (message))
        {
            engine.queueDeviceMidi (message, sourceName);
            Steps<MidiInputTag>::postPianoRollKeyHighlight (*this, message);
        }
        return;
    }
    midiInSeen.store (true);
    Steps<MidiInputTag>::postPianoRollKeyHighlight (*this, message);
    const auto targets = [this] (int track) -> Virodad::MidiChannelTargets
    {
        // The engine's tracks exist for the engine's whole life.
        auto* t = engine.getTrack (track);
        if (t == nullptr)
            return {};
        return {&t->midiChannelVolume, &t->midiChannelPan, &t->midiExpression};
    };
    const auto programChange = [alive = midiPostsAlive, safe = juce::WeakReference<AppShell> (this)] (int track,
                                                                                                       int program)
    {
        juce::MessageManager::callAsync (
            [alive, safe, track, program]
            {
                if (alive->load() && safe != nullptr && !safe->shuttingDown)
                    safe->applyProgramChangePreset (track, program);
            });
    };
    const auto route = Virodad::applyStandardChannelMapping (message, targets, claimedControllers, programChange);
    // A controller a mapped control takes, or one the link dialog captures,
    // is handled: it is not recorded as instrument automation as well.
    bool handled = false;
    if (message.isController())
    {
        handled = claimedControllers.isClaimed (juce::jlimit (1, 16, message.getChannel()),
                                                juce::jlimit (0, 127, message.getControllerNumber()));
        handled = Steps<MidiInputTag>::offerControllerToLinkDialog (*this, message, sourceName, sourcePort) || handled;
        if (!route.consumed)
            MappedControlHelpers::MidiCCCoalescer::instance().enqueue (
                message.getChannel(), message.getControllerNumber(), message.getControllerValue());
    }
    if (route.passOn)
        engine.queueDeviceMidi (message, sourceName);
    // Volume, pan and expression the channel mapping took are recorded too.
    if (!handled && Virodad::hasControllerTarget (message))
        juce::MessageManager::callAsync (
            [alive = midiPostsAlive, safe = juce::WeakReference<AppShell> (this), message]
            {
                if (alive->load() && safe != nullptr && !safe->shuttingDown)
                    safe->recordControllerAsParameterAutomation (message);
            });
}

// MIDI input thread: each message to the control clients that asked for them.
// Published on the message thread, which owns the server.
void ShellMidiOps::postMidiInputTopic (AppShell& shell, const juce::MidiMessage& message, const juce::String& source, int port)
{
    if (!shell.midiInputTopicWanted.load())
        return;
    juce::MessageManager::callAsync (
        [alive = shell.midiPostsAlive, safe = juce::WeakReference<AppShell> (&shell), message, source, port]
        {
            if (alive->load() && safe != nullptr && !safe->shuttingDown && safe->controlHost != nullptr)
                safe->controlHost->publishControlTopic ("midi.input", [&]
                                                        { return Virodad::midiInputTopicValue (message, source, port); });
        });
}

// MIDI input thread: the piano roll's keyboard strip follows the device's keys.
void AppShell::Steps<MidiInputTag>::postPianoRollKeyHighlight (AppShell& shell, const juce::MidiMessage& message)
{
    const bool clearAll = message.isAllNotesOff() || message.isAllSoundOff();
    if (!clearAll && !message.isNoteOnOrOff())
        return;
    const int note = message.isNoteOnOrOff() ? message.getNoteNumber() : -1;
    const bool on = message.isNoteOn();
    juce::MessageManager::callAsync (
        [alive = shell.midiPostsAlive, safe = juce::WeakReference<AppShell> (&shell), note, on]
        {
            if (!alive->load() || safe == nullptr || safe->shuttingDown)
                return;
            if (note < 0)
                safe->clearPianoRollActiveKeys();
            else
                safe->pianoRoll.getRoll().setKeyActive (note, on);
        });
}

void AppShell::applyProgramChangePreset (int trackIndex, int program)
{
    auto* track = trackIndex >= 0 && trackIndex < 128 ? engine.getTrack (trackIndex) : nullptr;
    if (track == nullptr || track->builtInInstrument == nullptr || track->hostedInstrument != nullptr)
        return;
    // Through the store, so the preset is saved with the project and undone as one step.
    const auto name = Virodad::loadBuiltInInstrumentPreset (store, trackIndex, program);
    if (name.isNotEmpty())
        Virodad::AppLog::write ("[StandardMidi] Program Change " + juce::String (program) + " -> preset '" + name
                                  + "' for instrument '" + store.getState().tracks[(size_t)trackIndex].internalInstrumentId
                                  + "'");
}
