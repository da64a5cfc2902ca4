/*
 * Checks that a panic silences a sounding synth note by the next block. Syncing the state gives
 * the track its built-in synth, a note-on starts it, and blocks rendered by hand give the peak
 * before and after.
 */
#include "shell/ops/EnginePanic.h"

#include "sync/StateStoreSync.h"

#include <gtest/gtest.h>

namespace
{
// Renders one block and returns its largest absolute sample over all channels. Clearing the buffer
// first keeps the previous block's audio out of the measurement.
float renderPeak (HostAudioProcessor& engine, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    engine.processBlock (buffer, midi);
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    return peak;
}
} // namespace

TEST (EnginePanic, AHeldSynthNoteIsSilentWithinOneBlock)
{
    HostAudioProcessor engine;
    VirodadStore::StateStoreSync sync (engine);
    auto state = VirodadStore::makeDefaultAppState (1);
    state.tracks[0].internalInstrumentId = "synth";
    engine.prepareToPlay (48000.0, 256);
    sync.syncToEngine (state);
    ASSERT_NE (engine.getTrack (0)->builtInInstrument, nullptr);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    engine.sendTrackNote (0, 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)110));
    float sounding = 0.0f;
    // 40 blocks of 256 samples are 10240 samples, about 213 ms at 48 kHz, and the loudest block
    // counts.
    for (int b = 0; b < 40; ++b)
        sounding = juce::jmax (sounding, renderPeak (engine, buffer, midi));
    ASSERT_GT (sounding, 0.01f) << "the note sounds before the panic";

    Virodad::silenceEverything (engine);
    EXPECT_LT (renderPeak (engine, buffer, midi), 1.0e-4f) << "the first block after the panic";
    EXPECT_LT (renderPeak (engine, buffer, midi), 1.0e-4f);
}
