// The toolbar's indicators: the song position, the master output view and
// the MIDI lights, fed on the shell's clock.

#include "shell/AppShell.h"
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

void AppShell::wireToolbarIndicators()
{
    auto& view = *toolbar.outputVisualizer;
    // Every frame read for the view also goes to its scope's FIFO; the scope
    // drains it on the same tick, in its own mode only.
    auto* scope = dynamic_cast<OutputScopeView*> (view.getScopeView());
    outputFeed.read = [this, scope] (int64_t& position, float* left, float* right, int capacity)
    {
        const int n = engine.readOutputTap (position, left, right, capacity);
        if (scope != nullptr && n > 0)
            scope->push (left, right, n);
        return n;
    };
    outputFeed.sampleRate = [this] { return engine.getEngineSampleRate(); };
    view.sampleRateProvider = outputFeed.sampleRate;
    view.onAnalysisTick = [this, scope] (OutputVisualizer& v)
    {
        outputFeed.tick (v);
        if (scope != nullptr)
        {
            scope->applyThemeColours();
            if (v.getMode() == OutputVisualizer::scopeMode)
                scope->step();
        }
        // Silence shown and nothing playing: the view rests until the meters task wakes it.
        if (outputFeed.mayRest (engine.playing.load (std::memory_order_relaxed)))
            v.rest();
    };
    toolbar.playbackTime->setFontFamily (values.playbackTimeFont);
    // The clock's digits follow the transport on every frame while shown; a
    // position that did not move repaints nothing.
    clockState->playbackTimeTask = clockState->frameClock.addEntry (1, toolbar.playbackTime.get(), false, [this]
    {
        if (!engineStateBeingLoaded())
            Steps<IndicatorTag>::updatePlaybackTime (*this);
    }, "playbackTime");

    // Called by drainMidiOutRing on the message thread.
    engine.midiOutput = [this] (const juce::MidiBuffer& buffer)
    {
        if (!buffer.isEmpty())
            midiOutSeen.store (true);
    };
    // Named events go to that MIDI output device, if it is open.
    engine.midiOutCallback = [this] (const juce::String& device, const juce::MidiBuffer& buffer)
    {
        if (buffer.isEmpty())
            return;
        midiOutSeen.store (true);
        if (midiState->midiController != nullptr)
            midiState->midiController->sendToOutput (device, buffer);
    };
}

void AppShell::Steps<IndicatorTag>::updatePlaybackTime (AppShell& shell)
{
    const double rate = juce::jmax (1.0, shell.engine.getEngineSampleRate());
    const auto where = Virodad::toolbarTimePosition ((double)shell.engine.positionSamples.load() / rate,
                                                     shell.engine.getTempoMap(), shell.engine.getMeterMap());
    shell.toolbar.playbackTime->setPosition (where.seconds, where.bar, where.step);
}

void AppShell::updateToolbarIndicators()
{
    if (midiInSeen.exchange (false))
        toolbar.midiActivity->flashIn();
    if (midiOutSeen.exchange (false))
        toolbar.midiActivity->flashOut();
}

// Clears the piano roll keyboard's highlighted keys (all notes off).
void AppShell::clearPianoRollActiveKeys() { pianoRoll.getRoll().clearActiveKeys(); }
