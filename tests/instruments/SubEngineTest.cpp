/*
 * Checks a bass synthesiser through its saved state, its readable voice data and the sound it
 * renders. The fixture prepares a new engine at 48 kHz for each test, and play feeds it timed MIDI
 * in blocks of up to 256 samples, then joins the blocks into one buffer. Held notes, pedal and
 * envelope carry over from one play call to the next, and several tests depend on that. Parameters
 * are synced before a block is rendered, so a state set between two calls takes effect in the
 * second.
 */
#include "SfzPlayerHelpers.h"
#include "support/realtime/RealtimeChecker.h"

#include "instruments/SubEngine.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
juce::var json (const juce::String& text) { return juce::JSON::parse (text); }

struct Sub : ::testing::Test
{
    SubEngine sub;
    void SetUp() override { sub.prepare (48000.0, 256); }

    // Event times count from the start of this call, not from the life of the engine. A total of
    // 2400 gives nine blocks of 256 and one of 96; an event at sample 4800 of a longer run falls
    // in the block starting at 4608, at offset 192. Events at or beyond total are never sent.
    juce::AudioBuffer<float> play (int total, const std::vector<TimedEvent>& events)
    {
        juce::AudioBuffer<float> out (2, total);
        out.clear();
        for (int start = 0; start < total; start += 256)
        {
            const int n = std::min (256, total - start);
            juce::AudioBuffer<float> block (2, n);
            block.clear();
            juce::MidiBuffer midi;
            for (auto& e : events)
                if (e.sample >= start && e.sample < start + n)
                    midi.addEvent (e.message, e.sample - start);
            sub.syncParameters();
            sub.render (block, midi);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, start, block, c, 0, n);
        }
        return out;
    }
};
} // namespace

TEST_F (Sub, StateMigrationAndClamps)
{
    // State without a version is taken as the older form, and its decay is converted by a factor
    // of about 9.21. With version 2 the same 0.1 is kept as it is.
    sub.setState (json ("{\"decay\": 0.1}"));
    EXPECT_NEAR ((float)sub.getState()["decay"], 0.921f, 0.001f);
    sub.setState (json ("{\"decay\": 0.1, \"stateVersion\": 2}"));
    EXPECT_FLOAT_EQ ((float)sub.getState()["decay"], 0.1f);
    // Volume may be stored above 1, although modulation stops there. Waveform 7 is clamped to 4,
    // and the cutoff given as text is parsed first and then clamped from 5000 to 2000.
    sub.setState (json ("{\"volume\": 1.5, \"waveform\": 7, \"filterCutoff\": \"5000\", \"stateVersion\": 2}"));
    auto s = sub.getState();
    EXPECT_EQ ((float)s["volume"], 1.5f);
    EXPECT_EQ ((int)s["waveform"], 4);
    EXPECT_EQ ((float)s["filterCutoff"], 2000.0f);
    EXPECT_FALSE (s.hasProperty ("filterBypass"));
    EXPECT_EQ ((int)s["stateVersion"], 2);
    sub.setState (json ("{\"waveform\": -1, \"ampEnvBypass\": true, \"presetName\": \"Deep\"}"));
    s = sub.getState();
    EXPECT_EQ ((int)s["waveform"], 0);
    EXPECT_TRUE ((bool)s["ampEnvBypass"]);
    EXPECT_EQ (s["presetName"].toString(), "Deep");
    // These texts overflow to infinity, and the value falls back to its default instead of being
    // clamped to the nearest limit.
    sub.setState (json ("{\"attack\": \"1e999\", \"volume\": \"-1e999\", \"stateVersion\": 2}"));
    EXPECT_EQ ((float)sub.getState()["attack"], 0.005f); // not a usable number: the default
    EXPECT_EQ ((float)sub.getState()["volume"], 0.8f);
    const auto& targets = sub.getModulationTargets();
    ASSERT_EQ (targets.size(), 13u);
    EXPECT_EQ (targets[7].id, "volume");
    EXPECT_EQ (targets[7].maximum, 1.0f); // modulation stays within 0..1
    EXPECT_EQ (targets[4].mapping, 1);
    EXPECT_EQ (sub.getName(), "Sub");
}

TEST_F (Sub, RetriggerMakesATailAndLegatoWithoutRetriggerGlides)
{
    play (2400, {{0, on (36)}});
    play (256, {{0, on (38)}});
    EXPECT_EQ (sub.getActiveTails(), 1); // the C2 tail fades over 480 samples
    // Another 256 samples bring the tail to 512, past its length of 480, so it must be gone.
    play (256, {});
    EXPECT_EQ (sub.getActiveTails(), 0);

    SubEngine glide;
    glide.prepare (48000.0, 256);
    glide.setState (json ("{\"phaseRetrigger\": false, \"portamentoTime\": 0.1, \"stateVersion\": 2}"));
    juce::AudioBuffer<float> b (2, 2400);
    juce::MidiBuffer m;
    m.addEvent (on (36), 0);
    glide.syncParameters();
    glide.render (b, m);
    m.clear();
    // Note 36 is still held, so with retrigger off this note must glide instead of leaving a tail.
    // The portamento lasts 0.1 s, or 4800 samples, and the next render covers only half of it.
    m.addEvent (on (38), 0);
    b.clear();
    glide.render (b, m);
    EXPECT_EQ (glide.getActiveTails(), 0);
    // Equal temperament from 440 Hz at note 69 gives about 65.4 Hz for note 36 and 73.4 Hz for
    // note 38.
    const double c2 = 440.0 * std::pow (2.0, (36 - 69) / 12.0), d2 = 440.0 * std::pow (2.0, (38 - 69) / 12.0);
    EXPECT_GT (glide.getCurrentFrequency(), c2);
    EXPECT_LT (glide.getCurrentFrequency(), d2); // still on its way after 50 ms
}

TEST_F (Sub, LastNotePriorityWithoutNewAttack)
{
    play (9600, {{0, on (48)}, {4800, on (52)}});
    // The envelope must have settled first; otherwise finding it in sustain later would not show
    // that no new attack took place.
    ASSERT_EQ (sub.getEnvelope().getStage(), AdsrEnvelope::sustain);
    // Note 48 is still held from the previous call, so releasing 52 hands the voice back to it.
    play (2400, {{0, off (52)}});
    EXPECT_EQ (sub.getCurrentNote(), 48);
    EXPECT_EQ (sub.getEnvelope().getStage(), AdsrEnvelope::sustain);
    EXPECT_NEAR (sub.getCurrentFrequency(), 440.0 * std::pow (2.0, (48 - 69) / 12.0), 1e-6);
}

TEST_F (Sub, PedalHoldsNoteOffs)
{
    // The pedal goes down before the key is struck, so the note-off at sample 100 must leave the
    // envelope in sustain until the pedal is raised.
    play (4800, {{0, cc (64, 127)}, {0, on (40)}, {100, off (40)}});
    EXPECT_EQ (sub.getEnvelope().getStage(), AdsrEnvelope::sustain);
    play (256, {{0, cc (64, 0)}});
    EXPECT_EQ (sub.getEnvelope().getStage(), AdsrEnvelope::release);
}

TEST_F (Sub, PitchBendMeasuredOnTheSine)
{
    sub.setState (json ("{\"filterBypass\": true, \"stateVersion\": 2}"));
    // The wheel's centre is 8192, so its top value of 16383 is 8191/8192 of the range. With a
    // range of 200 cents that gives 199.98, not a full 200.
    const auto out = play (48000, {{0, juce::MidiMessage::pitchWheel (1, 16383)}, {0, on (57)}});
    EXPECT_NEAR (centsBetween (measureFrequency (out, 4800, 47000, 48000.0), 220.0), 199.98, 0.5);
}

TEST_F (Sub, PitchEnvelopeStartsAnOctaveUp)
{
    sub.setState (json ("{\"filterBypass\": true, \"pitchEnvAmount\": 12, \"pitchEnvDecay\": 2, \"stateVersion\": 2}"));
    auto out = play (2400, {{0, on (57)}});
    // Twelve semitones above 220 Hz is 440 Hz. With a decay of 2 s the pitch has hardly moved in
    // the first 480 samples, which are 10 ms.
    EXPECT_NEAR (centsBetween (measureFrequency (out, 0, 480, 48000.0), 440.0), 0.0, 10.0);
    sub.setState (json ("{\"filterBypass\": true, \"pitchEnvAmount\": 12, \"pitchEnvDecay\": 0.05, \"stateVersion\": 2}"));
    out = play (48000, {{0, on (57)}});
    // With a decay of 0.05 s the envelope is long over when the window opens after 0.83 s, which
    // leaves the note's own 220 Hz.
    EXPECT_NEAR (centsBetween (measureFrequency (out, 40000, 47000, 48000.0), 220.0), 0.0, 1.0);
}

TEST_F (Sub, AmpEnvelopeBypassIsFullWithinTwoMilliseconds)
{
    sub.setState (json ("{\"ampEnvBypass\": true, \"filterBypass\": true, \"volume\": 1, \"stateVersion\": 2}"));
    sub.reset();
    const auto out = play (4800, {{0, on (69)}, {2400, off (69)}});
    // Sample 96 is 2 ms at 48 kHz. The 200 samples after it hold nearly two cycles of 440 Hz, so
    // the window is sure to contain a peak.
    EXPECT_GT (out.getMagnitude (0, 96, 200), 0.9f);
    EXPECT_LT (out.getMagnitude (0, 2400 + 200, 2000), 0.001f);
}

TEST_F (Sub, RenderNeitherAllocatesNorBlocks)
{
    juce::MidiBuffer midi[4];
    for (int b = 0; b < 4; ++b)
    {
        // The buffers are sized and filled before the checker exists, because adding events may
        // allocate memory.
        midi[b].ensureSize (256);
        midi[b].addEvent (on (36 + b), 10);
        midi[b].addEvent (cc (1, 64), 20);
    }
    juce::AudioBuffer<float> block (2, 256);
    RealtimeCounts counts;
    {
        RealtimeChecker checker;
        for (auto& m : midi)
        {
            block.clear();
            sub.syncParameters();
            sub.render (block, m);
        }
        // The counts are copied out while the checker is alive, so the expectations run after it
        // has ended and cannot add to them.
        counts = checker.counts();
    }
    EXPECT_TRUE (counts.clean());
    EXPECT_FALSE (block.hasBeenCleared());
}

TEST_F (Sub, ABlockWithoutANoteStillMarksTheBufferAsWritten)
{
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    juce::MidiBuffer none;
    sub.syncParameters();
    sub.render (block, none);
    // JUCE's clear sets a flag that lets later code skip the buffer as silent. Render must drop
    // that flag even when the samples it leaves are all zero.
    EXPECT_FALSE (block.hasBeenCleared());
    EXPECT_EQ (block.getMagnitude (0, 256), 0.0f);
}
