// The shell's MIDI input: what a device sends reaches the channel mapping,
// the mapped controls and the engine; steps for the interface are posted.

#include "shell/AppShell.h"

#include "Common/AppLog.h"
#include "rack/ControllerTarget.h"
#include "remote/ControlStateTopics.h"
#include "shell/ShellControlHost.h"
#include "widgets/MappedControlHelpers.h"
#include "widgets/MidiCCCoalescer.h"

void AppShell::rebuildClaimedControllers()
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
    claimedControllers.replaceAll (next);
}

void AppShell::handleIncomingMidi (const juce::MidiMessage& message, const juce::String& sourceName)
{
    midiInSeen.store (true);
    postPianoRollKeyHighlight (message);
    if (tutorialRunning.load())
    {
        if (Virodad::passesDuringTutorial (message))
            engine.queueDeviceMidi (message, sourceName);
        return;
    }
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
    if (message.isController() && !route.consumed)
        MappedControlHelpers::MidiCCCoalescer::instance().enqueue (message.getChannel(), message.getControllerNumber(),
                                                                  message.getControllerValue());
    if (route.passOn)
        engine.queueDeviceMidi (message, sourceName);
    if (!route.consumed && Virodad::hasControllerTarget (message))
        juce::MessageManager::callAsync (
            [alive = midiPostsAlive, safe = juce::WeakReference<AppShell> (this), message]
            {
                if (alive->load() && safe != nullptr && !safe->shuttingDown)
                    safe->recordControllerAsParameterAutomation (message);
            });
}

// MIDI input thread: each message to the control clients that asked for them.
// Published on the message thread, which owns the server.
void AppShell::postMidiInputTopic (const juce::MidiMessage& message, const juce::String& source, int port)
{
    if (!midiInputTopicWanted.load())
        return;
    juce::MessageManager::callAsync (
        [alive = midiPostsAlive, safe = juce::WeakReference<AppShell> (this), message, source, port]
        {
            if (alive->load() && safe != nullptr && !safe->shuttingDown && safe->controlHost != nullptr)
                safe->controlHost->publishControlTopic ("midi.input", [&]
                                                        { return Virodad::midiInputTopicValue (message, source, port); });
        });
}

// MIDI input thread: the piano roll's keyboard strip follows the device's keys.
void AppShell::postPianoRollKeyHighlight (const juce::MidiMessage& message)
{
    const bool clearAll = message.isAllNotesOff() || message.isAllSoundOff();
    if (!clearAll && !message.isNoteOnOrOff())
        return;
    const int note = message.isNoteOnOrOff() ? message.getNoteNumber() : -1;
    const bool on = message.isNoteOn();
    juce::MessageManager::callAsync (
        [alive = midiPostsAlive, safe = juce::WeakReference<AppShell> (this), note, on]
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
    auto* track = engine.getTrack (trackIndex);
    if (track == nullptr || track->builtInInstrument == nullptr || track->hostedInstrument != nullptr)
        return;
    // The preset listing of built-in instruments comes with the rack layer.
    Virodad::AppLog::verbose ("[StandardMidi] Program Change " + juce::String (program) + " for track "
                              + juce::String (trackIndex + 1) + ": no preset list yet");
}
