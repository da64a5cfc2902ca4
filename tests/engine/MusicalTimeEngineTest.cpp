/*
 * Checks how HostAudioProcessor publishes tempo and meter together as one set of maps, and what
 * depends on them. The setters update the published maps and a matching atomic, so several tests
 * read both. Comparing the address of the published maps shows whether a call published anything
 * at all. Further tests turn beats into seconds for playback notes, follow replaced maps until
 * they are freed, and check the clear request for a track's delay line.
 */
#include "engine/EngineTestHelpers.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::renderOnAudioThread;

// Longer than the retire drain's interval, so a drain has run in between.
constexpr int longerThanOneDrainMs = 350;

class MusicalTimeEngine : public ::testing::Test
{
protected:
    HostAudioProcessor engine;

    void SetUp() override { engine.prepareToPlay (48000.0, 256); }

    // Returns the maps the audio side would read now. Each publication puts a new object in place,
    // so call this again after a change instead of keeping the reference.
    const Virodad::MusicalTimeMaps& published() const
    {
        const auto* maps = engine.musicalTime.readForAudio();
        EXPECT_NE (maps, nullptr);
        return *maps;
    }

    void publishMeterPoints (std::vector<Virodad::MeterPoint> points)
    {
        Virodad::MeterMap meter;
        meter.setPoints (std::move (points));
        // Tempo and meter are published as a pair, so the current tempo map is passed along
        // unchanged.
        engine.publishMusicalTime (engine.getTempoMap(), meter);
    }
};

TEST_F (MusicalTimeEngine, ConstructionPublishesOneHundredTwentyInFourFour)
{
    const auto& maps = published();
    EXPECT_DOUBLE_EQ (maps.tempo.initialTempo(), 120.0);
    EXPECT_EQ (maps.meter.meterAtBar (0).numerator, 4);
    EXPECT_EQ (maps.meter.meterAtBar (0).denominator, 4);
}

TEST_F (MusicalTimeEngine, SetTempoPublishesASinglePointMapAndTheAtomicFollows)
{
    engine.setTempo (90.0);

    const auto& maps = published();
    ASSERT_EQ (maps.tempo.getPoints().size(), 1u);
    EXPECT_DOUBLE_EQ (maps.tempo.initialTempo(), 90.0);
    // 3 beats * 60 / 90 = 2 seconds.
    EXPECT_DOUBLE_EQ (maps.tempo.beatToSeconds (3.0), 2.0);
    EXPECT_DOUBLE_EQ (engine.tempo.load(), 90.0);
    EXPECT_DOUBLE_EQ (engine.getTempoMap().initialTempo(), 90.0);
    EXPECT_DOUBLE_EQ (engine.beatsToSeconds (3.0), 2.0);
}

TEST_F (MusicalTimeEngine, SetTempoReplacesOnlyTheFirstPointOfAMultiPointMap)
{
    Virodad::TempoMap map;
    map.setPoints ({{0.0, 120.0}, {8.0, 60.0}});
    engine.publishMusicalTime (map, engine.getMeterMap());

    engine.setTempo (100.0);

    const auto& maps = published();
    ASSERT_EQ (maps.tempo.getPoints().size(), 2u);
    EXPECT_DOUBLE_EQ (maps.tempo.initialTempo(), 100.0);
    EXPECT_DOUBLE_EQ (maps.tempo.getPoints()[1].bpm, 60.0);
    // 8 beats at 100 bpm last 8 * 0.6 = 4.8 s. The point at beat 8 keeps its 60 bpm, which adds
    // one second per beat after it.
    EXPECT_DOUBLE_EQ (maps.tempo.beatToSeconds (8.0), 4.8);
    EXPECT_DOUBLE_EQ (maps.tempo.beatToSeconds (10.0), 6.8); // 2 beats at 60 after the point
    EXPECT_DOUBLE_EQ (engine.tempo.load(), 100.0);
}

TEST_F (MusicalTimeEngine, SetTempoKeepsTheMeterAndSkipsAnUnchangedTempo)
{
    engine.setTimeSignatureNumerator (3);
    engine.setTempo (140.0);
    // Only the address is compared later, so this shows whether a new object was published, not
    // merely whether the values are equal.
    const auto* before = engine.musicalTime.readForAudio();
    EXPECT_EQ (before->meter.meterAtBar (0).numerator, 3);

    engine.setTempo (140.0);
    EXPECT_EQ (engine.musicalTime.readForAudio(), before) << "an unchanged tempo is not republished";
}

TEST_F (MusicalTimeEngine, InvalidTempoBecomesTheSanitisedValueInTheMapAndTheAtomic)
{
    struct Case
    {
        double bpm;
        double expected;
    };
    // Zero, negative and NaN tempi fall back to 120, while positive ones are held within 1..999.
    const Case cases[] = {
        {0.0, 120.0}, {-5.0, 120.0}, {std::numeric_limits<double>::quiet_NaN(), 120.0}, {5000.0, 999.0}, {0.5, 1.0}};

    for (const auto& c : cases)
    {
        // From a map that already says 120, so the map alone would not move the atomic.
        engine.setTempo (120.0);
        engine.setTempo (c.bpm);
        EXPECT_DOUBLE_EQ (engine.tempo.load(), c.expected) << c.bpm;
        EXPECT_DOUBLE_EQ (published().tempo.initialTempo(), c.expected) << c.bpm;
    }
}

//==============================================================================
struct SignatureCase
{
    int32_t given;
    int32_t expected;
};

// The fixture plus a parameter: each value runs as its own test with a new engine, so no case
// starts from the signature another one left.
class NumeratorClamp : public MusicalTimeEngine, public ::testing::WithParamInterface<SignatureCase>
{
};

TEST_P (NumeratorClamp, BelowTwoBecomesOneAndReachesTheSinglePointMeter)
{
    // Lowered first, because only then does finding it raised prove that the setter did it.
    engine.meterChanged.store (false);
    engine.setTimeSignatureNumerator (GetParam().given);

    EXPECT_EQ (engine.timeSigNumerator.load(), GetParam().expected);
    EXPECT_TRUE (engine.meterChanged.load());
    const auto meter = published().meter.meterAtBar (0);
    EXPECT_EQ (meter.numerator, GetParam().expected);
    EXPECT_EQ (meter.denominator, 4);
}

INSTANTIATE_TEST_SUITE_P (Values, NumeratorClamp,
                          ::testing::Values (SignatureCase{0, 1}, SignatureCase{1, 1}, SignatureCase{-3, 1},
                                             SignatureCase{2, 2}, SignatureCase{7, 7}));

class DenominatorClamp : public MusicalTimeEngine, public ::testing::WithParamInterface<SignatureCase>
{
};

TEST_P (DenominatorClamp, EveryNoteValueStaysAnythingElseBecomesFour)
{
    // A numerator other than the default 4, to show that publishing a new denominator keeps the
    // other half of the signature.
    engine.setTimeSignatureNumerator (6);
    engine.setTimeSignatureDenominator (8); // start away from 4
    engine.meterChanged.store (false);

    engine.setTimeSignatureDenominator (GetParam().given);

    EXPECT_EQ (engine.timeSigDenominator.load(), GetParam().expected);
    EXPECT_TRUE (engine.meterChanged.load());
    const auto meter = published().meter.meterAtBar (0);
    EXPECT_EQ (meter.denominator, GetParam().expected);
    EXPECT_EQ (meter.numerator, 6);
}

// The values kept are the powers of two from 1 to 32; 12 is no note value and becomes 4. The case
// 8 matches the denominator already set and still has to raise meterChanged.
INSTANTIATE_TEST_SUITE_P (Values, DenominatorClamp,
                          ::testing::Values (SignatureCase{8, 8}, SignatureCase{16, 16}, SignatureCase{2, 2},
                                             SignatureCase{32, 32}, SignatureCase{1, 1}, SignatureCase{4, 4},
                                             SignatureCase{0, 4}, SignatureCase{3, 4}, SignatureCase{12, 4},
                                             SignatureCase{-8, 4}));

TEST_F (MusicalTimeEngine, TimeSignatureSettersNeverOverrideAMeterMapWithSeveralPoints)
{
    // Each point starts with its bar, numerator and denominator: 4/4 from bar 0 and 3/4 from bar
    // 4. With more than one point the map belongs to the song, and the setters only reach the
    // atomics and the flag.
    publishMeterPoints ({{0, 4, 4, 0}, {4, 3, 4, 0}});
    const auto* before = engine.musicalTime.readForAudio();

    engine.setTimeSignatureNumerator (7);
    engine.setTimeSignatureDenominator (8);

    EXPECT_EQ (engine.musicalTime.readForAudio(), before);
    ASSERT_EQ (engine.getMeterMap().getPoints().size(), 2u);
    EXPECT_EQ (engine.getMeterMap().meterAtBar (0).numerator, 4);
    EXPECT_EQ (engine.getMeterMap().meterAtBar (4).numerator, 3);
    EXPECT_EQ (engine.timeSigNumerator.load(), 7) << "the metronome still gets the value";
    EXPECT_EQ (engine.timeSigDenominator.load(), 8);
    EXPECT_TRUE (engine.meterChanged.load());
}

//==============================================================================
TEST_F (MusicalTimeEngine, RebuildAllPlaybackNotesRetimesNotesAfterATempoChange)
{
    auto* track = engine.getTrack (3);
    auto* clip = track->contents.add (new TrackContent());
    clip->type = TrackContent::notesKind;
    clip->startBeat = 0.0;
    clip->lengthBeats = 8.0;
    // Time stamps inside a clip are beats; the rebuild turns them into seconds with the current
    // tempo map.
    clip->notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100).withTimeStamp (4.0));
    clip->notes.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (5.0));
    // Links the note-on with its note-off, which the sequence does not do when events are added.
    clip->notes.updateMatchedPairs();

    // Reads the published notes anew on each call, since a rebuild replaces them. A result of -1
    // means no note-on was found, which no real time can equal.
    const auto noteOnSeconds = [track]
    {
        const auto* notes = track->playbackNotes.readForAudio();
        EXPECT_NE (notes, nullptr);
        for (const auto& e : notes->events)
            if (e.message.isNoteOn())
                return e.timeSeconds;
        return -1.0;
    };

    engine.rebuildAllPlaybackNotes();
    // Beat 4 at 120 bpm is 2 s; at 60 bpm the same beat falls on 4 s.
    EXPECT_DOUBLE_EQ (noteOnSeconds(), 2.0);

    engine.setTempo (60.0);
    engine.rebuildAllPlaybackNotes();
    EXPECT_DOUBLE_EQ (noteOnSeconds(), 4.0);
}

TEST_F (MusicalTimeEngine, ReplacedMapsAreFreedOnlyAfterTwoCompletedBlocks)
{
    renderOnAudioThread (engine, 3);

    // Weak pointers watch the maps without keeping them alive; a shared pointer held here would
    // stop them from ever being freed.
    std::weak_ptr<const Virodad::MusicalTimeMaps> original = engine.musicalTime.readForMessageThread();
    engine.setTempo (100.0); // the original is retired at block 3
    std::weak_ptr<const Virodad::MusicalTimeMaps> second = engine.musicalTime.readForMessageThread();

    renderOnAudioThread (engine, 1);
    engine.setTempo (90.0); // the second is retired at block 4
    pumpMessages (longerThanOneDrainMs);
    EXPECT_FALSE (original.expired()) << "one block is not enough";

    renderOnAudioThread (engine, 1);
    pumpMessages (longerThanOneDrainMs);
    EXPECT_FALSE (original.expired()) << "the engine's own slots are compacted by their next publication";

    // This publication clears out what is old enough. Five blocks have run by now: the original,
    // retired at block 3, has seen two since and goes, while the second, retired at block 4, has
    // seen only one and stays.
    engine.setTempo (80.0);
    EXPECT_TRUE (original.expired());
    EXPECT_FALSE (second.expired());
    EXPECT_DOUBLE_EQ (published().tempo.initialTempo(), 80.0);
}

//==============================================================================
TEST (HostAudioProcessorDelayLine, ClearRequestReachesOnlyTheTrackAtAValidIndex)
{
    HostAudioProcessor engine;

    // One below the first track, the first index past the last one, and one far outside: each has
    // to be ignored.
    for (const int index : {-1, HostAudioProcessor::maxTracks, 1000})
        engine.requestTrackDelayLineClear (index);
    engine.requestTrackDelayLineClear (5);

    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        EXPECT_EQ (engine.getTrack (i)->delayLineNeedsClear.load(), i == 5) << i;
}
} // namespace
