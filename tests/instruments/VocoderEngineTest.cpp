/*
 * Checks a vocoder's saved state, its filter bands, its handling of held notes and its plain
 * carrier sound. The carrier is played by MIDI notes, while the modulator is a separate buffer
 * handed over before a block is rendered. Known sine tones serve as modulator, so the band that
 * should respond can be worked out beforehand. Each engine is prepared and its parameters synced
 * before its first render.
 */
#include "instruments/VocoderEngine.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "support/realtime/RealtimeChecker.h"

#include "StateObject.h"

#include <gtest/gtest.h>

#include <cmath>

void registerAllInternalInstruments();

namespace
{
// One block of a continuous sine, so block edges add no clicks to its spectrum.
void sineBlock (juce::AudioBuffer<float>& b, double hz, int firstSample, float level = 0.5f)
{
    // Fills channel 0 only and assumes 44.1 kHz, so the engine under test must be prepared at that
    // rate.
    for (int i = 0; i < b.getNumSamples(); ++i)
        b.setSample (0, i,
                     level * static_cast<float> (
                                 std::sin (juce::MathConstants<double>::twoPi * hz * (firstSample + i) / 44100.0)));
}

// Expects n of at least 1 and no more than the engine's band count. On a tie the lowest band wins,
// so a silent display gives band 0.
int loudestBand (const VocoderEngine& v, int n)
{
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (v.getBandDisplay()[i] > v.getBandDisplay()[best])
            best = i;
    return best;
}
} // namespace

TEST (VocoderEngine, BandCountIsQuantisedAndStateRoundTrips)
{
    // Counts are rounded up to the next of 8, 16, 24 and 32, not to the nearest: 25 gives 32
    // although 24 is closer. Above the top, 64 is held at 32.
    const std::pair<int, int> cases[] = {{5, 8}, {12, 16}, {20, 24}, {25, 32}, {64, 32}};
    for (const auto& [given, expected] : cases)
    {
        VocoderEngine v;
        v.setState (stateWith ({{"bandCount", given}, {"mix", 0.25}, {"presetName", "Talk"}}));
        const auto state = v.getState();
        EXPECT_EQ (static_cast<int> (state["bandCount"]), expected) << given;
        EXPECT_FLOAT_EQ (static_cast<float> (state["mix"]), 0.25f);
        // The gate was not in the given state, so this is its default.
        EXPECT_FLOAT_EQ (static_cast<float> (state["gate"]), 0.12f);
        EXPECT_EQ (state["presetName"].toString(), "Talk");
    }
    // Registration has to come first, so that create can find the engine by its key.
    registerAllInternalInstruments();
    auto made = InternalInstrumentRegistry::instance().create ("vocoder");
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->getName(), "Vocoder");
    EXPECT_TRUE (made->usesModulatorInput());
}

TEST (VocoderEngine, BandsFollowAModulatorWithAKnownSpectrum)
{
    VocoderEngine v;
    v.prepare (44100.0, 512);
    v.syncParameters();
    // 16 bands: centres 80 x 100^((i + 0.5) / 16), so 92.4 Hz ... 6928 Hz.
    juce::AudioBuffer<float> out (2, 512);
    juce::MidiBuffer none;
    v.render (out, none);
    EXPECT_NEAR (v.bandCentreHz (0), 92.37, 0.05);
    EXPECT_NEAR (v.bandCentreHz (15), 6928.2, 0.5);
    // Neighbouring centres differ by a constant factor, 100^(1/16), which is about 1.3335.
    EXPECT_NEAR (v.bandCentreHz (1) / v.bandCentreHz (0), 1.3335, 1e-4);

    // A tone at a band's centre makes that band the loudest.
    for (const int band : {3, 8, 13})
    {
        // A new engine for each band keeps the levels of the previous tone out of the comparison.
        // The tones for bands 3, 8 and 13 are about 219, 924 and 3896 Hz.
        VocoderEngine e;
        e.prepare (44100.0, 512);
        e.syncParameters();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 48, 1.0f), 0);
        juce::AudioBuffer<float> mod (1, 512);
        float peak = 0.0f;
        // Starts after the engine and the buffers are set up, since those steps allocate and would
        // be counted.
        VirodadTest::RealtimeChecker checker;
        for (int block = 0; block < 40; ++block)
        {
            out.clear();
            sineBlock (mod, e.bandCentreHz (band), block * 512);
            e.setModulatorInput (&mod);
            e.render (out, midi);
            // The note-on is sent in the first block only; the note then stays held for the other
            // 39, about 0.46 s in all.
            midi.clear();
            peak = std::max (peak, out.getMagnitude (0, 512));
        }
        EXPECT_TRUE (checker.counts().clean()) << VirodadTest::describe (checker.counts());
        EXPECT_EQ (loudestBand (e, 16), band);
        EXPECT_GT (e.getBandDisplay()[band], 0.05f);
        EXPECT_GT (peak, 0.01f);
        EXPECT_TRUE (std::isfinite (peak));
    }
}

TEST (VocoderEngine, WithoutModulatorOrNotesItFadesToSilence)
{
    VocoderEngine v;
    v.prepare (44100.0, 100);
    v.syncParameters();
    juce::AudioBuffer<float> out (2, 100);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> tooShort (1, 50);
    // A hundred blocks of 100 samples give about 0.23 s for the output to settle, and it must then
    // be exactly zero.
    for (int i = 0; i < 100; ++i)
    {
        out.clear();
        v.setModulatorInput (&tooShort); // ignored: shorter than the block
        v.render (out, midi);
    }
    EXPECT_EQ (out.getMagnitude (0, 100), 0.0f);

    // Sustain holds a released note until the pedal goes up.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    // Events at the same sample keep the order in which they were added, so the pedal is already
    // down when this note-off arrives.
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    v.render (out, midi);
    EXPECT_TRUE (v.getVoice (0).active);
    midi.clear();
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
    v.render (out, midi);
    EXPECT_FALSE (v.getVoice (0).active);
}

TEST (VocoderEngine, MixZeroIsTheDryCarrierAndWidthSpreadsTheChannels)
{
    VocoderEngine v;
    // With mix at 0 the carrier is heard without a modulator, so the output can be compared with a
    // formula.
    v.setState (stateWith ({{"mix", 0.0}, {"width", 1.0}, {"masterLevel", 1.0}, {"carrierMode", 3}}));
    v.prepare (44100.0, 256);
    v.syncParameters();
    juce::AudioBuffer<float> out (2, 256);
    out.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
    v.render (out, midi);
    // One sine voice at 440 Hz: sample 1 is 0.35 x tanh ((1 + 1.1) x 0.48 x sin (2 pi 440 / 44100)).
    const double expected =
        0.35 * std::tanh (2.1 * 0.48 * std::sin (juce::MathConstants<double>::twoPi * 440.0 / 44100.0));
    // The sine of one step at 440 Hz is about 0.0626, which makes expected about 0.0221. Full
    // width scales the left side by 0.92 and the right by 1.08, giving about 0.0203 and 0.0238.
    EXPECT_NEAR (out.getSample (0, 1), expected * 0.92, 1e-5);
    EXPECT_NEAR (out.getSample (1, 1), expected * 1.08, 1e-5);
    // The voice starts at phase zero, so its first sample is exactly 0 and sample 1 is the first
    // that can show a level.
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
}
