/*
 * Feeds sines of known pitch to the tuner and compares its reading with the note, cents and
 * frequency worked out by hand. feedTone pushes the audio through processBlock, which gathers and
 * analyses it, and getTunerReading then returns the latest result. A reading needs enough audio
 * first, so tones last half a second or more unless the test wants none. The remaining tests cover
 * state limits, the rate-dependent settings and unchanged audio.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/processors/TunerEffectProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using EffectTest::object;

namespace
{
// Feeds `seconds` of a sine in 512-sample blocks from sample `start`.
long long feedTone (TunerEffectProcessor& t, double hz, float amplitude, double seconds, double rate = 44100.0,
                    long long start = 0)
{
    // Whole blocks are fed, so the last one may run past the requested time: 0.05 s at 44100 Hz is
    // 2205 samples, which takes five blocks or 2560 samples.
    juce::AudioBuffer<float> b (2, 512);
    const auto total = (long long)(seconds * rate);
    for (long long s = 0; s < total; s += 512)
    {
        EffectTest::fillSine (b, hz, rate, amplitude, 0.0, start + s);
        t.processBlock (b);
    }
    return start + total;
}

// An octave is 1200 cents and a semitone 100; the result is negative when f lies below the
// reference.
double centsOff (double f, double reference)
{
    return 1200.0 * std::log2 (f / reference);
}
} // namespace

TEST (TunerEffect, ChromaticReadingOfGeneratedTones)
{
    struct Case
    {
        double hz;
        int note;
    };
    // Notes count semitones up from A and drop the octave: 261.6256 Hz is 9 semitones below 440,
    // and -9 + 12 = 3. Both 82.4069 and 659.2551 Hz are an E and give 7.
    for (const auto& c : {Case{440.0, 0}, Case{261.6256, 3}, Case{82.4069, 7}, Case{659.2551, 7}, Case{466.1638, 1}})
    {
        TunerEffectProcessor t;
        t.prepareToPlay (44100.0, 512);
        feedTone (t, c.hz, 0.1f, 1.0);
        const auto r = t.getTunerReading();
        ASSERT_TRUE (r.valid) << c.hz;
        EXPECT_LT (std::abs (centsOff (r.frequencyHz, c.hz)), 1.0) << c.hz << " read as " << r.frequencyHz;
        EXPECT_EQ (r.note, c.note) << c.hz;
        EXPECT_LT (std::abs (r.cents), 1.0f) << c.hz;
        EXPECT_GT (r.confidence, 0.95f);
    }
}

TEST (TunerEffect, ReferencePitchShiftsTheCents)
{
    TunerEffectProcessor t;
    t.setState (object ({{"referencePitchHz", 442.0}}));
    t.prepareToPlay (44100.0, 512);
    feedTone (t, 440.0, 0.1f, 2.0);
    const auto r = t.getTunerReading();
    // Nearly 8 cents flat is well inside the 50 cents either side of a note, so the note stays A
    // and only the cents move.
    EXPECT_EQ (r.note, 0);
    EXPECT_NEAR (r.cents, -7.85f, 1.0f); // 1200 log2(440 / 442)
}

TEST (TunerEffect, QuietInputClearsTheReadingAndTheRingMustFillFirst)
{
    TunerEffectProcessor t;
    t.prepareToPlay (44100.0, 512);
    // Even rounded up to five blocks this is 2560 samples, or 58 ms.
    feedTone (t, 440.0, 0.1f, 0.05); // under the 93 ms that fill the ring
    EXPECT_FALSE (t.getTunerReading().valid);
    const auto at = feedTone (t, 440.0, 0.1f, 0.5, 44100.0, 2205);
    EXPECT_TRUE (t.getTunerReading().valid);
    // The amplitude drops from 0.1 to 0.005, about -46 dB of full scale. The old reading has to be
    // withdrawn, not held, and the note goes back to -1.
    feedTone (t, 440.0, 0.005f, 0.5, 44100.0, at);
    const auto r = t.getTunerReading();
    EXPECT_FALSE (r.valid);
    EXPECT_EQ (r.note, -1);
}

TEST (TunerEffect, GuitarModePicksTheNearestString)
{
    TunerEffectProcessor t;
    t.setState (object ({{"tuningMode", 0}, {"guitarTuning", 1}}));
    t.prepareToPlay (48000.0, 512);
    feedTone (t, 73.4, 0.2f, 1.5, 48000.0);
    auto r = t.getTunerReading();
    ASSERT_TRUE (r.valid);
    // In guitar mode the note is the index of a string, counted from the lowest, not a semitone
    // above A.
    EXPECT_EQ (r.note, 0);
    EXPECT_NEAR (r.frequencyHz, 73.4f, 0.05f);
    EXPECT_NEAR (r.cents, (float)centsOff (73.4, 73.4162), 1.0f);

    TunerEffectProcessor standard;
    standard.setState (object ({{"tuningMode", 0}}));
    standard.prepareToPlay (48000.0, 512);
    // 200 Hz lies between strings, about 35 cents above G3, so the cents are measured to the
    // string's pitch and not to the tone itself.
    feedTone (standard, 200.0, 0.2f, 1.5, 48000.0);
    r = standard.getTunerReading();
    EXPECT_EQ (r.note, 3); // G3
    EXPECT_NEAR (r.cents, (float)centsOff (200.0, 195.998), 1.0f);
}

TEST (TunerEffect, AJumpRestartsTheSmoothing)
{
    TunerEffectProcessor t;
    t.prepareToPlay (44100.0, 512);
    const auto at = feedTone (t, 110.0, 0.2f, 1.0);
    ASSERT_NEAR (t.getTunerReading().frequencyHz, 110.0f, 0.1f);
    // The tone jumps a whole octave. An average still holding readings of 110 Hz would come out
    // low, so ending within 0.2 Hz of 220 needs the old values gone.
    feedTone (t, 220.0, 0.2f, 1.0, 44100.0, at);
    EXPECT_NEAR (t.getTunerReading().frequencyHz, 220.0f, 0.2f);
}

TEST (TunerEffect, RatesAndState)
{
    // One processor is prepared three times, so each call has to replace the factor of the call
    // before. The reduced rates are 12000, 11025 and 12000 Hz; the interval of 5333 samples at
    // 96000 Hz is about 56 ms.
    TunerEffectProcessor t;
    t.prepareToPlay (96000.0, 512);
    EXPECT_EQ (t.getDecimationFactor(), 8);
    EXPECT_EQ (t.getAnalysisInterval(), 5333);
    t.prepareToPlay (22050.0, 512);
    EXPECT_EQ (t.getDecimationFactor(), 2);
    t.prepareToPlay (48000.0, 512);
    EXPECT_EQ (t.getDecimationFactor(), 4);

    const auto s =
        TunerState::fromVar (object ({{"tuningMode", 5}, {"referencePitchHz", 500.0}, {"guitarTuning", -2}}));
    EXPECT_EQ (s.tuningMode, 1);
    EXPECT_FLOAT_EQ (s.referencePitchHz, 480.0f);
    EXPECT_EQ (s.guitarTuning, 0);
    // An infinite pitch gives the default 440, not the upper limit 480 that a large finite value
    // such as 500 gets.
    EXPECT_FLOAT_EQ (
        TunerState::fromVar (object ({{"referencePitchHz", std::numeric_limits<double>::infinity()}})).referencePitchHz,
        440.0f);
    const juce::StringArray keys{"enabled", "tuningMode", "guitarTuning", "referencePitchHz"};
    EXPECT_EQ (EffectTest::keysOf (s.toVar()), keys);
}

TEST (TunerEffect, AudioPassesAndBlocksNeitherAllocateNorLock)
{
    TunerEffectProcessor t;
    t.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> b (2, 512), original (2, 512);
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 200; ++block)
        {
            EffectTest::fillSine (b, 330.0, 48000.0, 0.3f, 0.0, block * 512LL);
            t.processBlock (b);
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    // Block 199 was the last one fed. Building it again with the same arguments gives the same
    // floats, so exact equality can be asked for.
    EffectTest::fillSine (original, 330.0, 48000.0, 0.3f, 0.0, 199 * 512LL);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (b.getSample (0, i), original.getSample (0, i));
    // A valid reading shows that the analysis did run while the checker was armed, so the counts
    // include its work.
    EXPECT_TRUE (t.getTunerReading().valid);
}
