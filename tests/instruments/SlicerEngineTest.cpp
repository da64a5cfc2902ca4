/*
 * Drives the slicer through loading, marker editing, playback, lock contention and saved states.
 * The fixture writes a loop of eight tone bursts to a temporary WAV file, connects the callbacks
 * and prepares the engine; loading is left to the tests. Slice i answers to note 36 + i, either by
 * MIDI passed to render or by starting a voice directly while the slice lock is held. Pitch and
 * length are measured from the rendered audio, so the known 1 kHz tone and burst spacing are what
 * the expected numbers rest on.
 */
#include "EngineRenderHelpers.h"

#include "instruments/slicer/SlicerEngine.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;

// A loop of eight tone bursts, each 32000 samples apart, of a 1 kHz sine fading to silence.
juce::AudioBuffer<float> burstLoop()
{
    juce::AudioBuffer<float> b (2, 8 * 32000);
    b.clear();
    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 25000; ++i)
        {
            // Full level for 24000 samples, then a straight fade: sample 24500 is at half level.
            // The remaining 7000 samples before the next burst are silent.
            const float v = 0.8f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float)i / (float)rate)
                            * (i < 24000 ? 1.0f : (25000 - i) / 1000.0f);
            b.setSample (0, k * 32000 + i, v);
            b.setSample (1, k * 32000 + i, v);
        }
    return b;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer)
{
    // The output stream appends to an existing file, and the zero-crossing test writes to the same
    // path a second time.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream created here and completes the file when it is destroyed at
    // the end of the function, so the file can be read as soon as the call returns.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned)buffer.getNumChannels(), 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

struct Slicer : ::testing::Test
{
    // Declared before the engine so that it is destroyed after it, and the file outlives whatever
    // the engine keeps open.
    juce::TemporaryFile temp {".wav"};
    SlicerEngine engine;
    int changes = 0;
    juce::String loaded;

    void SetUp() override
    {
        writeWav (temp.getFile(), burstLoop());
        // Connected before any load, so that the change counts in the tests include the first one.
        engine.onSlicesChanged = [this] { ++changes; };
        engine.onSampleLoaded = [this] (const juce::String& p) { loaded = p; };
        engine.prepare (rate, 128);
    }

    juce::AudioBuffer<float> play (int total, const std::vector<TimedEvent>& events)
    {
        return renderBlocks (engine, total, events);
    }

    // First and last sample above a tenth of the peak.
    static std::pair<int, int> extent (const juce::AudioBuffer<float>& b)
    {
        // Relative to the peak, so the result does not depend on gain. For a silent buffer the
        // threshold is 0, nothing exceeds it and the result is -1, -1.
        const float threshold = 0.1f * b.getMagnitude (0, 0, b.getNumSamples());
        int first = -1, last = -1;
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (std::abs (b.getSample (0, i)) > threshold)
            {
                if (first < 0)
                    first = i;
                last = i;
            }
        return {first, last};
    }

    static double zeroCrossingRate (const juce::AudioBuffer<float>& b, int from, int to)
    {
        int crossings = 0;
        for (int i = from + 1; i < to; ++i)
            if ((b.getSample (0, i - 1) < 0.0f) != (b.getSample (0, i) < 0.0f))
                ++crossings;
        // A cycle has two crossings. Over 2000 samples one crossing more or less shifts the result
        // by 12 Hz, so the tolerances of the callers cannot be much tighter.
        return crossings / 2.0 / ((to - from) / rate);
    }
};
} // namespace

TEST_F (Slicer, LoadsAndCutsAtTheBursts)
{
    ASSERT_TRUE (engine.loadSample (temp.getFile()));
    EXPECT_EQ (loaded, temp.getFile().getFullPathName());
    EXPECT_EQ (changes, 1);
    ASSERT_EQ (engine.getSliceCount(), 8);
    // Starts at 1 because the first burst coincides with the fixed slice at 0. The tolerance of 48
    // samples is one millisecond.
    for (int k = 1; k < 8; ++k)
        EXPECT_NEAR (engine.getSliceStart (k), k * 32000, 48) << k;
    const auto markers = engine.getNormalisedMarkers();
    // Eight starts and a closing marker at 1.0 for the end of the sample.
    ASSERT_EQ (markers.size(), 9u);
    EXPECT_EQ (markers.back(), 1.0f);

    engine.sliceMode = 1;
    engine.fixedDivision = 2;
    // A new mode and division are put into effect by this call, with one notification for the
    // whole new cut.
    engine.reslice();
    EXPECT_EQ (changes, 2);
    EXPECT_GT (engine.getSliceCount(), 1);

    juce::TemporaryFile bad {".wav"};
    bad.getFile().replaceWithText ("not audio");
    EXPECT_FALSE (engine.loadSample (bad.getFile()));
    // A load that fails must not announce a change.
    EXPECT_EQ (changes, 2);
}

TEST_F (Slicer, StoreOperations)
{
    ASSERT_TRUE (engine.loadSample (temp.getFile()));
    const int length = engine.getSampleLength();
    const int before = engine.getSliceCount();
    // 0.01 of 256000 samples is 2560, between slice 0 and the one near 32000, so the new slice
    // gets index 1.
    const int added = engine.addSliceAt (0.01f);
    ASSERT_EQ (added, 1);
    EXPECT_EQ (engine.getSliceCount(), before + 1);
    EXPECT_EQ (engine.addSliceAt (0.01f), -1); // exactly at an existing marker
    // Slice 0 stays at the beginning of the sample: it can be neither deleted nor moved.
    EXPECT_FALSE (engine.deleteSlice (0));
    EXPECT_FALSE (engine.moveSlice (0, 0.5f));
    engine.sliceGain[2] = 1.5f;
    ASSERT_TRUE (engine.deleteSlice (1));
    EXPECT_EQ (engine.sliceGain[1], 1.5f); // later settings move down

    // Moving onto the neighbour keeps 64 samples after it.
    ASSERT_GE (engine.getSliceCount(), 3);
    const int previous = engine.getSliceStart (1);
    ASSERT_TRUE (engine.moveSlice (2, (float)previous / (float)length));
    EXPECT_GE (engine.getSliceStart (2), previous + 64);

    EXPECT_TRUE (engine.toggleSliceReversed (1));
    EXPECT_FALSE (engine.toggleSliceReversed (1));
    // The return value is the new state, so false also stands for an index that does not exist.
    EXPECT_FALSE (engine.toggleSliceReversed (200));
    // Position 1.0 still belongs to the last slice; anything beyond it belongs to none.
    EXPECT_EQ (engine.sliceIndexAt (1.0f), engine.getSliceCount() - 1);
    EXPECT_EQ (engine.sliceIndexAt (1.01f), -1);
    EXPECT_EQ (engine.findMarkerNear ((float)engine.getSliceStart (1) / (float)length - 0.001f, 0.01f), 1);
    // The marker at 0 is not reported even for an exact hit.
    EXPECT_EQ (engine.findMarkerNear (0.0f, 0.001f), -1);

    // Tries more positions than there is room for and ignores refusals, so the store ends up full
    // at 128 and the next attempt returns -1.
    for (int i = 0; i < 200; ++i)
        engine.addSliceAt ((float)(i + 1) / 201.0f);
    EXPECT_EQ (engine.getSliceCount(), 128);
    EXPECT_EQ (engine.addSliceAt (0.5003f), -1);

    // Voices: reversed starts at end - 1, pitch sets the rate, play-to-end runs to the sample's end.
    engine.slicePitch[3] = 12.0f;
    engine.toggleSliceReversed (3);
    {
        // Voices are started with the lock held by the caller. JUCE's spin lock is not re-entrant,
        // so a function that takes it itself would hang if called inside this scope.
        const juce::SpinLock::ScopedLockType guard (engine.sliceLock);
        engine.startSliceVoice (36 + 3, 1.0f);
        engine.playToEnd = true;
        engine.startSliceVoice (36 + 4, 1.0f);
        // Note 536 has no slice and must not occupy a voice, which is why voice 2 still reads -1
        // below.
        engine.startSliceVoice (36 + 500, 1.0f);
    }
    EXPECT_EQ (engine.getVoice (0).position, engine.getSliceStart (4) - 1.0);
    // Twelve semitones double the rate, and the file's sample rate equals the engine's, so no
    // further factor enters.
    EXPECT_EQ (engine.getVoice (0).rate, 2.0);
    EXPECT_EQ (engine.getVoice (1).end, length);
    EXPECT_EQ (engine.getVoice (2).note, -1);
}

TEST_F (Slicer, ZeroCrossingSnapPrefersTheOneBefore)
{
    juce::AudioBuffer<float> b (1, 4000);
    for (int i = 0; i < 4000; ++i)
        b.setSample (0, i, 0.5f);
    // Crossings upward at 997 (3 before 1000) and at 1001 (1 after).
    b.setSample (0, 996, -0.5f);
    b.setSample (0, 1000, -0.5f);
    writeWav (temp.getFile(), b);
    ASSERT_TRUE (engine.loadSample (temp.getFile()));
    // Distance alone would choose 1001, one sample away.
    EXPECT_EQ (engine.snapToZeroCrossing (1000), 997);
}

TEST_F (Slicer, PlaysSliceIOnNoteThirtySixPlusIAndATransposedSliceKeepsItsLength)
{
    ASSERT_TRUE (engine.loadSample (temp.getFile()));
    // A short release keeps the tail from stretching the measured extent.
    engine.release = 0.005f;
    const auto plain = play (34000, {{0, on (36 + 2)}});
    const auto [first, last] = extent (plain);
    const double length = last - first;
    EXPECT_LT (first, 20);
    // The fade reaches a tenth of the peak 24900 samples into the burst, since (25000 - 24900) /
    // 1000 = 0.1, so the measured length falls slightly short of that.
    EXPECT_NEAR (length, 24800, 100); // the burst of slice 2: a beat at 116 BPM
    EXPECT_NEAR (zeroCrossingRate (plain, 200, 2200), 1000.0, 20.0);

    engine.prepare (rate, 128);
    engine.pitchShift = 7.0f;
    const auto shifted = play (40000, {{0, on (36 + 2)}});
    const auto [sFirst, sLast] = extent (shifted);
    ASSERT_GE (sFirst, 0);
    // Seven semitones up by faster playback would shrink the burst to about 24800 / 1.498 = 16550
    // samples. Staying within one percent shows that pitch changes independently of length.
    EXPECT_NEAR (sLast - sFirst, length, 0.01 * length);
    // Measured from the detected onset because processing may delay it, and 400 samples in to skip
    // the start. The expected pitch is about 1498 Hz.
    EXPECT_NEAR (zeroCrossingRate (shifted, sFirst + 400, sFirst + 2200), 1000.0 * std::pow (2.0, 7.0 / 12.0), 40.0);
    EXPECT_GE (engine.playPosition.load(), -1.0f);

    // Nothing plays outside the slices.
    engine.prepare (rate, 128);
    engine.pitchShift = 0.0f;
    // Notes 35 and 44 lie directly on either side of the eight playable notes, 36 to 43.
    EXPECT_EQ (play (1280, {{0, on (35)}, {0, on (36 + 8)}}).getMagnitude (0, 0, 1280), 0.0f);
}

TEST_F (Slicer, ABusySliceLockKeepsTheMidiForTheNextBlock)
{
    ASSERT_TRUE (engine.loadSample (temp.getFile()));
    juce::AudioBuffer<float> block (2, 128);
    block.clear();
    juce::MidiBuffer midi;
    midi.addEvent (on (36), 0);
    {
        // The lock is held by the same thread that renders, so a render that waited for it would
        // never return; it has to give up and leave the block silent.
        const juce::SpinLock::ScopedLockType guard (engine.sliceLock);
        RealtimeChecker checker;
        engine.render (block, midi);
        EXPECT_TRUE (checker.counts().clean()) << describe (checker.counts());
    }
    EXPECT_EQ (block.getMagnitude (0, 0, 128), 0.0f);
    // With the buffer emptied, sound in the second block can only come from the note that was kept
    // from the first.
    midi.clear();
    engine.render (block, midi);
    EXPECT_GT (block.getMagnitude (0, 0, 128), 0.01f);
}

TEST_F (Slicer, StateRoundTripAndDamagedStates)
{
    ASSERT_TRUE (engine.loadSample (temp.getFile()));
    engine.sliceGain[1] = 0.5f;
    engine.slicePitch[2] = -3.0f;
    engine.toggleSliceReversed (3);
    engine.pitchShift = 4.0f;
    // Passing through text ensures that only what survives as JSON counts as saved.
    const auto state = juce::JSON::parse (juce::JSON::toString (engine.getState()));

    SlicerEngine restored;
    int restoredChanges = 0;
    restored.onSlicesChanged = [&] { ++restoredChanges; };
    // This engine has neither been prepared nor given a sample; the state alone must bring back
    // the file and its slices.
    restored.setState (state);
    EXPECT_GE (restoredChanges, 1);
    ASSERT_EQ (restored.getSliceCount(), engine.getSliceCount());
    EXPECT_EQ (restored.sliceGain[1], 0.5f);
    EXPECT_EQ (restored.slicePitch[2], -3.0f);
    EXPECT_TRUE (restored.isSliceReversed (3));
    EXPECT_EQ (restored.pitchShift.load(), 4.0f);
    EXPECT_EQ (restored.getSamplePath(), temp.getFile().getFullPathName());

    // Covers a value out of range, a relative path, a state that is no object, a slice list of the
    // wrong type, and a number that overflows to infinity when converted. None of them may load a
    // sample or leave a setting out of range or infinite.
    for (const char* damaged : {"{\"pitchShift\": 99, \"samplePath\": \"relative/x.wav\"}", "[]", "{\"slices\": 5}",
                                "{\"attack\": \"1e999\", \"sliceMode\": 9}"})
    {
        SlicerEngine e;
        e.setState (juce::JSON::parse (damaged));
        EXPECT_FALSE (e.hasSample()) << damaged;
        EXPECT_LE (e.pitchShift.load(), 12.0f);
        EXPECT_LE (e.sliceMode.load(), 1);
        EXPECT_TRUE (std::isfinite (e.attack.load()));
    }
    // A slice list that does not fit the sample keeps the load's own cut.
    auto bad = state;
    // Gives slice 1 the same start as slice 0, so the starts no longer increase. Copies of a JUCE
    // var share their objects, so this also alters state; keep it after the checks that use the
    // intact one.
    bad.getProperty ("slices", {})[1].getDynamicObject()->setProperty ("start", 0);
    SlicerEngine e;
    e.setState (bad);
    EXPECT_EQ (e.getSliceCount(), 8);
}
