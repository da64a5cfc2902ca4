/*
 * Tests pitch detection with made-up tones, noise and silence at three levels: the difference
 * function alone, the tracker fed in hops, and the converter that turns audio into MIDI notes.
 * Tones are continued from block to block by phase or sample index, so no click at a joint
 * disturbs the detector. Noise comes from fixed seeds and is the same on each run. The tracker and
 * the converter remember earlier audio, so the order of process() calls within a test is part of
 * what it checks.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/dsp/PitchToMidiConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 44100.0;

// A sine in 128-sample hops, so each call makes exactly one analysis.
struct SineFeed
{
    double frequency;
    float amplitude;
    // Carried over from call to call so blocks join smoothly. A second feed can start with the
    // phase of a first one, which changes the frequency without a jump in the waveform.
    double phase = 0.0;

    std::vector<float> next (int n = 128)
    {
        std::vector<float> x ((size_t)n);
        for (auto& v : x)
        {
            v = amplitude * (float)std::sin (phase);
            phase += 2.0 * juce::MathConstants<double>::pi * frequency / rate;
        }
        return x;
    }
};

double cents (double f, double reference)
{
    // A semitone is 100 cents, and a sharp f gives a positive result: 441 against 440 Hz is about
    // 3.9. A missed pitch of 0 gives minus infinity, which fails any nearness check.
    return 1200.0 * std::log2 (f / reference);
}

struct NoteEvent
{
    bool on;
    int note, channel, velocity, position;
};

std::vector<NoteEvent> notesOf (const juce::MidiBuffer& midi)
{
    // Messages other than notes are dropped and the buffer's order is kept, so a test can tell
    // whether a note-off came before a note-on at the same position.
    std::vector<NoteEvent> out;
    for (const auto m : midi)
    {
        const auto msg = m.getMessage();
        if (msg.isNoteOnOrOff())
            out.push_back (
                {msg.isNoteOn(), msg.getNoteNumber(), msg.getChannel(), msg.getVelocity(), m.samplePosition});
    }
    return out;
}
} // namespace

TEST (YinPitchTracker, DetectsThePeriodOfAFrame)
{
    // Periods of 100.0, 44.1 and 600 lags: 441, 1000 and 73.5 Hz. A clean
    // tone dips as deep at twice its period, and must not read an octave low.
    for (const double hz : {441.0, 1000.0, 73.5})
    {
        YinPitchTracker t;
        t.prepare (rate);
        // detectPitch() reads a whole frame of ringSize samples. Calling it directly leaves out
        // the history that process() builds up.
        std::vector<float> frame (YinPitchTracker::ringSize);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = 0.3f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double)i / rate);
        const float f = t.detectPitch (frame.data());
        EXPECT_NEAR (cents (f, hz), 0.0, 1.0) << hz;
        EXPECT_LT (t.getAperiodicity(), 0.05f) << hz;
    }
    // Noise has no period.
    YinPitchTracker t;
    t.prepare (rate);
    juce::Random random (5);
    std::vector<float> noise (YinPitchTracker::ringSize);
    for (auto& v : noise)
        v = random.nextFloat() - 0.5f;
    EXPECT_EQ (t.detectPitch (noise.data()), 0.0f);
    // Low values mean a clear period. The tones above must stay under 0.05 and noise must exceed
    // 0.3, which leaves a wide gap between the two.
    EXPECT_GT (t.getAperiodicity(), 0.3f);
}

// The transform form of the difference function against the sums it
// replaces, in double: a tone, noise, a tone at the level gate and frames
// that fill from silence (the newest samples last), where the window is
// exact silence or holds only the first samples of the sound.
TEST (YinDifference, MatchesTheDirectSumsAtEveryLag)
{
    // The direct sum reads up to index w - 1 + 882, so the frame has to be longer than the window
    // by at least the largest lag.
    constexpr int frameSize = YinPitchTracker::ringSize, w = YinPitchTracker::windowSize, lags = 882;
    YinDifference fast;
    // compute() depends on this having worked, so a failure ends the test here.
    ASSERT_TRUE (fast.prepare (frameSize, w));

    struct Case
    {
        const char* name;
        int soundStart; // samples before it are silence
        float amplitude;
        bool noise;
    };
    const Case cases[] = {{"tone", 0, 0.5f, false},          {"noise", 0, 0.5f, true},
                          {"quiet tone", 0, 0.0014f, false}, {"tail of a tone", 3000, 0.5f, false},
                          {"half a frame", 2048, 0.5f, false}, {"window's last samples", 2040, 0.5f, false},
                          {"tail of noise", 2500, 0.3f, true}};
    juce::Random random (11);
    for (const auto& c : cases)
    {
        std::vector<float> x ((size_t)frameSize, 0.0f);
        for (int i = c.soundStart; i < frameSize; ++i)
            x[(size_t)i] = c.noise ? c.amplitude * (random.nextFloat() * 2.0f - 1.0f)
                                   : c.amplitude * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 196.0 * i / rate);
        // One entry more than the number of lags, since lag 0 counts too. The fill of -1 cannot be
        // a sum of squares, so an entry that is never written fails the check against zero below.
        std::vector<float> d ((size_t)lags + 1, -1.0f);
        fast.compute (x.data(), lags, d.data());
        for (int tau = 0; tau <= lags; ++tau)
        {
            double exact = 0.0, energies = 0.0;
            for (int j = 0; j < w; ++j)
            {
                const double diff = (double)x[(size_t)j] - x[(size_t)(j + tau)];
                exact += diff * diff;
                energies += (double)x[(size_t)j] * x[(size_t)j] + (double)x[(size_t)(j + tau)] * x[(size_t)(j + tau)];
            }
            // Silent window: no correlation at all, so the energy alone, to float rounding.
            const double tolerance = c.soundStart >= w ? 1.0e-6 * exact : 2.0e-6 * energies + 1.0e-30;
            ASSERT_NEAR (d[(size_t)tau], exact, tolerance) << c.name << " lag " << tau;
            // Subtracting nearly equal numbers can round to slightly below zero, which must not
            // reach the caller.
            ASSERT_GE (d[(size_t)tau], 0.0f) << c.name << " lag " << tau;
        }
    }
}

// Noise that starts after silence never locks, while the frame fills and after.
TEST (YinPitchTracker, NoiseAfterSilenceNeverLocks)
{
    // The quiet noise has an RMS of about 0.0017 before any filtering, more than the 0.001 of the
    // 0.0014 sine that other cases place at the level gate.
    for (const float amplitude : {0.5f, 0.003f})
    {
        YinPitchTracker t;
        t.prepare (rate);
        juce::Random random (3);
        std::vector<float> x (128, 0.0f);
        // Fills 2048 samples with silence, so that the noise then enters a quiet frame hop by hop.
        for (int hopIndex = 0; hopIndex < 16; ++hopIndex)
            t.process (x.data(), 128);
        for (int hopIndex = 0; hopIndex < 64; ++hopIndex)
        {
            for (auto& v : x)
                v = amplitude * (random.nextFloat() * 2.0f - 1.0f);
            t.process (x.data(), 128);
            // Checked after every hop, because a false lock could appear while the frame is part
            // silence and be gone again at the end.
            ASSERT_FALSE (t.isLocked()) << amplitude << " hop " << hopIndex;
        }
    }
}

// The pitch the tracker follows, hop by hop, with the transform and with the
// direct sums it replaced: a tracker never prepared has no plans and sums
// every lag itself, as it did before. Lock, output and note stay the same.
TEST (YinPitchTracker, TransformGivesTheSamePitchesAsTheDirectSums)
{
    constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;
    struct Case
    {
        const char* name;
        // Takes the absolute sample index, so a signal can start or stop at any point within a
        // hop. The generator comes by reference so that its noise moves on with each draw.
        std::function<float (int, juce::Random&)> sample;
    };
    // The inner lambda outlives this call, so it has to copy hz and amplitude.
    const auto tone = [twoPi] (double hz, float amplitude)
    { return [=] (int i, juce::Random&) { return amplitude * (float)std::sin (twoPi * hz * i / rate); }; };
    const Case cases[] = {
        {"82 Hz", tone (82.4, 0.5f)},
        {"220 Hz", tone (220.0, 0.5f)},
        {"1500 Hz", tone (1500.0, 0.3f)},
        {"quiet 440 Hz", tone (440.0, 0.01f)},
        {"at the level gate", tone (196.0, 0.0014f)},
        {"strong second harmonic",
         [twoPi] (int i, juce::Random&)
         { return 0.3f * (float)(std::sin (twoPi * 150.0 * i / rate) + 0.9 * std::sin (twoPi * 300.0 * i / rate)); }},
        {"glide 110 to 440 Hz",
         [twoPi] (int i, juce::Random&)
         {
             const double t = i / rate;
             // The frequency is 110 x 4^(t/2), which doubles every second: 220 Hz at 1 s, 440 Hz
             // at 2 s. The phase must be the integral of that, hence the division by log (4);
             // multiplying the current frequency by t would sweep too fast.
             return 0.4f * (float)std::sin (twoPi * 110.0 * (std::pow (4.0, t / 2.0) - 1.0) * 2.0 / std::log (4.0));
         }},
        {"vibrato", [twoPi] (int i, juce::Random&)
         {
             const double t = i / rate;
             // The wobble is added to the phase. Its slope moves the frequency by 0.9 x 5 = 4.5 Hz
             // to either side of 330, about 23 cents.
             return 0.4f * (float)std::sin (twoPi * 330.0 * t + 0.9 * std::sin (twoPi * 5.0 * t));
         }},
        {"tone in noise",
         [twoPi] (int i, juce::Random& r)
         { return 0.4f * (float)std::sin (twoPi * 261.6 * i / rate) + 0.05f * (r.nextFloat() * 2.0f - 1.0f); }},
        {"noise", [] (int, juce::Random& r) { return 0.3f * (r.nextFloat() * 2.0f - 1.0f); }},
        {"tone after silence",
         [twoPi] (int i, juce::Random&) { return i < 40 * 128 + 77 ? 0.0f : 0.5f * (float)std::sin (twoPi * 311.1 * i / rate); }},
        // Starts from silence at other points of a hop, low, high and quiet.
        {"low tone after silence",
         [twoPi] (int i, juce::Random&) { return i < 17 * 128 + 127 ? 0.0f : 0.5f * (float)std::sin (twoPi * 82.4 * i / rate); }},
        {"high tone after silence",
         [twoPi] (int i, juce::Random&) { return i < 33 * 128 + 64 ? 0.0f : 0.3f * (float)std::sin (twoPi * 1318.5 * i / rate); }},
        {"quiet tone after silence",
         [twoPi] (int i, juce::Random&) { return i < 23 * 128 + 1 ? 0.0f : 0.01f * (float)std::sin (twoPi * 523.3 * i / rate); }},
        {"tone then silence",
         [twoPi] (int i, juce::Random&) { return i >= 60 * 128 + 5 ? 0.0f : 0.5f * (float)std::sin (twoPi * 98.0 * i / rate); }},
    };

    for (const auto& c : cases)
    {
        YinPitchTracker transform, direct;
        transform.prepare (rate);
        juce::Random random (7);
        std::vector<float> x (128);
        int lockedHops = 0;
        for (int hopIndex = 0; hopIndex < 160; ++hopIndex)
        {
            // Each sample is made once and given to both trackers. Two separate draws would feed
            // them different noise.
            for (int i = 0; i < 128; ++i)
                x[(size_t)i] = c.sample (hopIndex * 128 + i, random);
            const float a = transform.process (x.data(), 128);
            const float b = direct.process (x.data(), 128);
            ASSERT_EQ (transform.isLocked(), direct.isLocked()) << c.name << " hop " << hopIndex;
            ASSERT_EQ (a > 0.0f, b > 0.0f) << c.name << " hop " << hopIndex;
            // Both outputs are above zero here, as the line before has made sure, so the
            // logarithms are defined.
            if (a > 0.0f)
            {
                ASSERT_NEAR (cents (a, b), 0.0, 0.01) << c.name << " hop " << hopIndex;
                // Two pitches within 0.01 cent could still fall on either side of the border
                // between two notes, so the rounded note is compared as well.
                ASSERT_EQ (std::lround (12.0 * std::log2 (a / 440.0)), std::lround (12.0 * std::log2 (b / 440.0)))
                    << c.name << " hop " << hopIndex;
            }
            ASSERT_NEAR (transform.getAperiodicity(), direct.getAperiodicity(), 1.0e-4f) << c.name << " hop " << hopIndex;
            lockedHops += transform.isLocked() ? 1 : 0;
        }
        // Two trackers that never lock would agree on everything, so a case must lock at least
        // once to prove something. Noise and the tone at the gate are exempt, as a lock is not
        // required of them.
        if (std::string (c.name) != "noise" && std::string (c.name) != "at the level gate")
        {
            EXPECT_GT (lockedHops, 0) << c.name;
        }
    }
}

TEST (YinPitchTracker, LocksAfterTheMedianHasTwoValuesAndHoldsThroughSilence)
{
    YinPitchTracker t;
    t.prepare (rate);
    SineFeed tone{220.0, 0.5f};
    int lockedAt = -1;
    for (int hopIndex = 0; hopIndex < 200 && lockedAt < 0; ++hopIndex)
    {
        const auto x = tone.next();
        const float f = t.process (x.data(), 128);
        if (t.isLocked())
        {
            lockedAt = hopIndex;
            // The median of {f, 0, 0} is 0: nothing yet.
            EXPECT_EQ (f, 0.0f);
        }
    }
    ASSERT_GE (lockedAt, 0);
    {
        const auto x = tone.next();
        // With a second value the median of {f, f, 0} is f, so output starts one hop after the
        // lock.
        EXPECT_GT (t.process (x.data(), 128), 0.0f);
    }
    for (int hopIndex = 0; hopIndex < 100; ++hopIndex)
    {
        const auto x = tone.next();
        t.process (x.data(), 128);
    }
    // The hundred hops before this give the smoothing time to settle on the tone.
    EXPECT_NEAR (cents (t.getOutput(), 220.0), 0.0, 1.0);

    // Silence: the last raw pitch is held for 8 analyses (1024 samples) after
    // the last clear one, then released.
    const std::vector<float> zeros (128, 0.0f);
    std::vector<float> outputs;
    for (int hopIndex = 0; hopIndex < 80; ++hopIndex)
        outputs.push_back (t.process (zeros.data(), 128));
    EXPECT_FALSE (t.isLocked());
    // Index of the first silent hop whose output is 0. The check below needs at least 9, because
    // released - 9 is read further down.
    const auto released = std::find (outputs.begin(), outputs.end(), 0.0f) - outputs.begin();
    ASSERT_GE (released, 9);
    const float held = t.getLastRawPitch();
    // While tone and silence share the frame the last raw pitch may drift, so it is only held to
    // half a semitone.
    EXPECT_NEAR (cents (held, 220.0), 0.0, 50.0);
    // Exact equality is meant: the held hops repeat the raw pitch without smoothing. The hop
    // before them must differ, which fixes the hold at eight and no more.
    for (auto k = released - 8; k < released; ++k)
        EXPECT_EQ (outputs[(size_t)k], held) << k;
    EXPECT_NE (outputs[(size_t)(released - 9)], held);
}

TEST (YinPitchTracker, NothingBelowTheLevelGate)
{
    // Amplitude 0.001: an RMS of 0.0007 after the band limits.
    YinPitchTracker t;
    t.prepare (rate);
    SineFeed quiet{220.0, 0.001f};
    for (int hopIndex = 0; hopIndex < 300; ++hopIndex)
    {
        const auto x = quiet.next();
        ASSERT_EQ (t.process (x.data(), 128), 0.0f) << hopIndex;
    }
    EXPECT_FALSE (t.isLocked());
    // Below the gate the aperiodicity reads 1, the value for no period at all.
    EXPECT_EQ (t.getAperiodicity(), 1.0f);
}

TEST (YinPitchTracker, AnUnclearJumpMovesAtMostASemitoneBeforeSmoothing)
{
    YinPitchTracker t;
    t.prepare (rate);
    SineFeed low{220.0, 0.5f};
    for (int i = 0; i < 120; ++i)
    {
        const auto x = low.next();
        t.process (x.data(), 128);
    }
    ASSERT_TRUE (t.isLocked());
    // Up a whole tone: while the frame mixes both tones, each step is limited
    // to 0.3 x 1/12 octave (a semitone, then the smoother's share).
    const double target = 220.0 * std::pow (2.0, 2.0 / 12.0);
    SineFeed high{target, 0.5f, low.phase};
    float previous = t.getOutput();
    int limitedSteps = 0;
    for (int i = 0; i < 120; ++i)
    {
        const auto x = high.next();
        const float f = t.process (x.data(), 128);
        // Only hops between these two aperiodicity bounds are counted as unclear; at 0.05 or less
        // a jump is not held to this limit. The limit, 0.3 / 12 = 0.025 octave, is 30 cents per
        // hop, with a little room for float rounding.
        if (f > 0.0f && previous > 0.0f && t.getAperiodicity() > 0.05f && t.getAperiodicity() <= 0.2f)
        {
            EXPECT_LE (std::abs (std::log2 (f / previous)), 0.3f / 12.0f + 1.0e-5f) << i;
            ++limitedSteps;
        }
        // A hop without output keeps the earlier pitch, so the next step is measured from the last
        // real value and not from 0.
        previous = f > 0.0f ? f : previous;
    }
    // Without this the test would pass even if no hop had ever been in the unclear range.
    EXPECT_GT (limitedSteps, 0);
    EXPECT_NEAR (cents (t.getOutput(), target), 0.0, 1.0);
}

TEST (PitchToMidiConverter, SteadyToneGivesOneNoteAndASemitoneChangesIt)
{
    PitchToMidiConverter converter;
    converter.prepare (rate, 512);
    juce::MidiBuffer midi;
    SineFeed tone{220.0, 0.5f};
    // Disabled by default: nothing happens.
    {
        const auto x = tone.next (512);
        converter.process (x.data(), 512, midi);
        EXPECT_TRUE (midi.isEmpty());
        EXPECT_EQ (converter.getCurrentNote(), -1);
    }
    converter.setEnabled (true);
    std::vector<NoteEvent> events;
    for (int block = 0; block < 80; ++block)
    {
        // The buffer is emptied for each block, so every event collected was added by the call
        // that follows.
        midi.clear();
        const auto x = tone.next (512);
        converter.process (x.data(), 512, midi);
        for (const auto& e : notesOf (midi))
            events.push_back (e);
    }
    // One event in 80 blocks means that the held note is neither repeated nor released. The number
    // follows from 69 + 12 log2 (220 / 440) = 57.
    ASSERT_EQ (events.size(), 1u);
    EXPECT_TRUE (events[0].on);
    EXPECT_EQ (events[0].note, 57);
    EXPECT_EQ (events[0].channel, 1);
    EXPECT_EQ (events[0].velocity, 100);
    EXPECT_NEAR (cents (converter.getCurrentFrequency(), 220.0), 0.0, 1.0);
    EXPECT_TRUE (converter.isNoteSounding());

    // A#3, 233.08 Hz: note 58. The off and the on come in one buffer at 0.
    SineFeed up{220.0 * std::pow (2.0, 1.0 / 12.0), 0.5f, tone.phase};
    std::vector<std::vector<NoteEvent>> changes;
    for (int block = 0; block < 80; ++block)
    {
        midi.clear();
        const auto x = up.next (512);
        converter.process (x.data(), 512, midi);
        if (!midi.isEmpty())
            changes.push_back (notesOf (midi));
    }
    ASSERT_EQ (changes.size(), 1u);
    ASSERT_EQ (changes[0].size(), 2u);
    // Both events share position 0, so their order in the buffer is all that ends the old note
    // before the new one begins.
    EXPECT_FALSE (changes[0][0].on);
    EXPECT_EQ (changes[0][0].note, 57);
    EXPECT_TRUE (changes[0][1].on);
    EXPECT_EQ (changes[0][1].note, 58);
    EXPECT_EQ (changes[0][0].position, 0);
    EXPECT_EQ (changes[0][1].position, 0);
    EXPECT_EQ (converter.getCurrentNote(), 58);
}

TEST (PitchToMidiConverter, ProcessingIsRealtimeSafe)
{
    PitchToMidiConverter converter;
    converter.prepare (rate, 256);
    converter.setEnabled (true);
    juce::MidiBuffer midi;
    // Space is reserved in advance, so that adding the note event during the watched part need not
    // grow the buffer.
    midi.ensureSize (1024);
    SineFeed tone{330.0, 0.4f};
    // next() allocates a vector, so all the audio is made before the checker is armed.
    std::vector<std::vector<float>> blocks;
    for (int b = 0; b < 40; ++b)
        blocks.push_back (tone.next (256));
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (const auto& x : blocks)
        {
            midi.clear();
            converter.process (x.data(), 256, midi);
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    // Shows that the watched run did real work: 330 Hz is 64.02 on the note scale, so note 64 must
    // be sounding.
    EXPECT_EQ (converter.getCurrentNote(), 64);
}
