// The toolbar's indicators: the song position, the master output view and
// the MIDI lights, fed on the shell's clock.

#include "shell/AppShell.h"
#include "shell/MidiController.h"

void AppShell::wireToolbarIndicators()
{
    outputFeed.read = [this] (int64_t& position, float* left, float* right, int capacity)
    { return engine.readOutputTap (position, left, right, capacity); };
    outputFeed.sampleRate = [this] { return engine.getEngineSampleRate(); };
    auto& view = *toolbar.outputVisualizer;
    view.sampleRateProvider = outputFeed.sampleRate;
    view.onAnalysisTick = [this] (OutputVisualizer& v) { outputFeed.tick (v); };
    toolbar.playbackTime->setFontChoice (values.playbackTimeFont);
    // The clock's digits follow the transport on every frame while shown; a
    // position that did not move repaints nothing.
    playbackTimeTask = frameClock.addEntry (1, toolbar.playbackTime.get(), false, [this] { updatePlaybackTime(); },
                                            "playbackTime");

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
        if (midiController != nullptr)
            midiController->sendToOutput (device, buffer);
    };
}

void AppShell::updatePlaybackTime()
{
    const double rate = juce::jmax (1.0, engine.getEngineSampleRate());
    const auto where = Virodad::toolbarTimePosition ((double)engine.positionSamples.load() / rate,
                                                     engine.getTempoMap(), engine.getMeterMap());
    toolbar.playbackTime->setPosition (where.seconds, where.bar, where.step);
}

void AppShell::updateToolbarIndicators()
{
    if (midiInSeen.exchange (false))
        toolbar.midiActivity->flashIn();
    if (midiOutSeen.exchange (false))
        toolbar.midiActivity->flashOut();
}

void AppShell::clearPianoRollActiveKeys() { pianoRoll.getRoll().clearActiveKeys(); }
