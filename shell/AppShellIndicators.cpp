// The toolbar's indicators: the song position, the master output view and
// the MIDI lights, fed on the shell's clock.

#include "shell/AppShell.h"
#include "Common/MidiTrafficLog.h"
#include "shell/state/TransportOps.h"
#include "shell/state/WindowOps.h"
#include "app/settings/SettingsFile.h"
#include "shell/state/ClockState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/state/MidiState.h"
#include "shell/ToolbarIndicators.h"
#include "editors/PianoRollContainer.h"
#include "shell/MainToolbar.h"
#include "widgets/OutputVisualizer.h"
#include "shell/MidiController.h"
#include "shell/OutputScopeView.h"
#include "shell/state/ViewOps.h"

// The indicators' own steps, which only this file calls.
namespace
{
struct IndicatorTag;
}
template <>
struct AppShell::Steps<IndicatorTag>
{
    // The song position into the time display (each frame while it shows).
    static void updatePlaybackTime (AppShell& shell);
};

void ShellWindowOps::wireToolbarIndicators (AppShell& shell)
{
    auto& view = *shell.toolbar.outputVisualizer;
    // Every frame read for the view also goes to its scope's FIFO; the scope
    // drains it on the same tick, in its own mode only.
    auto* scope = dynamic_cast<OutputScopeView*> (view.getScopeView());
    shell.outputFeed.read = [&shell, scope] (int64_t& position, float* left, float* right, int capacity)
    {
        const int n = shell.engine.readOutputTap (position, left, right, capacity);
        if (scope != nullptr && n > 0)
            scope->push (left, right, n);
        return n;
    };
    shell.outputFeed.sampleRate = [&shell] { return shell.engine.getEngineSampleRate(); };
    view.sampleRateProvider = shell.outputFeed.sampleRate;
    view.onAnalysisTick = [&shell, scope] (OutputVisualizer& v)
    {
        shell.outputFeed.tick (v);
        if (scope != nullptr)
        {
            scope->applyThemeColours();
            // The trace drains its backlog when it paints; a loaded interface paints every n-th tick.
            if (v.getMode() == OutputVisualizer::scopeMode && v.paintsThisTick())
                scope->step();
        }
        // Silence shown and nothing playing: the view rests until the meters task wakes it.
        if (shell.outputFeed.mayRest (shell.engine.playing.load (std::memory_order_relaxed)))
            v.rest();
    };
    shell.toolbar.playbackTime->setFontFamily (shell.values.playbackTimeFont);
    // The clock's digits follow the transport on every frame while shown; a
    // position that did not move repaints nothing.
    shell.clockState->playbackTimeTask = shell.clockState->frameClock.addEntry (1, shell.toolbar.playbackTime.get(), false, [&shell]
    {
        if (!ShellTransportOps::engineStateBeingLoaded (shell))
            AppShell::Steps<IndicatorTag>::updatePlaybackTime (shell);
    }, "playbackTime");

    // Called by drainMidiOutRing on the message thread.
    // MIDI without a device name (a hosted effect's output) goes to every open output.
    shell.engine.midiOutput = [&shell] (const juce::MidiBuffer& buffer)
    {
        if (buffer.isEmpty())
            return;
        for (const auto metadata : buffer)
            Virodad::TestHostIo::midiTrafficLog().recordOutput (metadata.getMessage(), {});
        shell.midiOutSeen.store (true);
        if (shell.midiState->midiController != nullptr)
            shell.midiState->midiController->sendToOpenOutputs (buffer);
    };
    // Named events go to that MIDI output device, if it is open.
    shell.engine.midiOutCallback = [&shell] (const juce::String& device, const juce::MidiBuffer& buffer)
    {
        if (buffer.isEmpty())
            return;
        // In the traffic under the device the engine named, sent or not.
        for (const auto metadata : buffer)
            Virodad::TestHostIo::midiTrafficLog().recordOutput (metadata.getMessage(), device);
        shell.midiOutSeen.store (true);
        if (shell.midiState->midiController != nullptr)
            shell.midiState->midiController->sendToOutput (device, buffer);
    };
}

void AppShell::Steps<IndicatorTag>::updatePlaybackTime (AppShell& shell)
{
    const double rate = juce::jmax (1.0, shell.engine.getEngineSampleRate());
    const auto where = Virodad::toolbarTimePosition ((double)shell.engine.positionSamples.load() / rate,
                                                     shell.engine.getTempoMap(), shell.engine.getMeterMap());
    shell.toolbar.playbackTime->setPosition (where.seconds, where.bar, where.step);
}

void ShellViewOps::updateToolbarIndicators (AppShell& shell)
{
    if (shell.midiInSeen.exchange (false))
        shell.toolbar.midiActivity->flashIn();
    if (shell.midiOutSeen.exchange (false))
        shell.toolbar.midiActivity->flashOut();
}

// Clears the piano roll keyboard's highlighted keys (all notes off).
void AppShell::clearPianoRollActiveKeys() { pianoRoll.getRoll().clearActiveKeys(); }
