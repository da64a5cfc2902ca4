#pragma once

#include "editors/sample/SampleEditorContainer.h"
#include "widgets/UiFrameClock.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// The sample editor's meter beside the waveform: the RMS and peak of the
// 100 ms of the shown audio before the play position, with a held peak that
// waits 45 clock ticks and then falls 0.5 dB a tick. It reads the editor's
// own buffer on the message thread (never the engine's meters). Repaints only
// when a shown value changes.
class SampleEditorContainer::SampleLevelMeter : public juce::Component, private UiClockedTimer
{
public:
    static constexpr float restDb = -60.0f;
    static constexpr int holdTicks = 45;
    static constexpr int clockHz = 60; // every UI clock tick

    SampleLevelMeter();

    // The window ending at `seconds`; at rest without audio or before the start.
    void feed (const juce::AudioBuffer<float>* audio, double sampleRate, double seconds, float gain);
    // One clock tick: the hold counts down, then the held peak falls.
    void tick();
    void reset();

    float getRmsDb() const noexcept { return rmsDb; }
    float getPeakDb() const noexcept { return peakDb; }
    int getHoldTicksLeft() const noexcept { return holdLeft; }
    bool isAtRest() const noexcept { return rmsDb == restDb && peakDb == restDb && holdLeft == 0; }
    int getPaintCount() const noexcept { return paints; }

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { tick(); }

    float rmsDb = restDb, peakDb = restDb;
    int holdLeft = 0;
    int paints = 0;
};
} // namespace Virodad
