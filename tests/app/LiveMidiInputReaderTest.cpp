/*
 * Checks how captured MIDI leaves a track's ring and gets its place in time. Events go into the
 * ring through one writer, come out through a cursor the caller keeps, and reach the context's
 * record callback, which gathers them in the fixture's vector. Tempo map, statistics and vector
 * are new for each test but carry over between reads inside one. The later tests pass the ring by
 * and call the event handler or the position function directly.
 */
#include "app/LiveMidiInputReader.h"
#include "engine/HostAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad;

struct Recorded
{
    int slot;
    juce::MidiMessage message;
    double beat;
};

struct ReaderFixture : ::testing::Test
{
    TempoMap tempo{120.0};
    MidiTimingStats stats;
    std::vector<Recorded> recorded;
    MidiReadContext context;

    ReaderFixture()
    {
        context.trackSlot = 3;
        context.engineSampleRate = 48000.0;
        context.tempoMap = &tempo;
        context.stats = &stats;
        context.record = [this] (int slot, const juce::MidiMessage& m, double beat) { recorded.push_back ({slot, m, beat}); };
    }
};

TEST_F (ReaderFixture, AReaderTooFarBehindResumesAtTheOldestKeptEvent)
{
    auto track = std::make_unique<Track>();
    // 300 writes into a ring that keeps 256: events 0 to 43 are gone, and the oldest left is 300 -
    // 256 = 44.
    for (int i = 0; i < 300; ++i)
    {
        // The note number wraps at 128, so events 44 and 172 share note 44; the beat, which is i
        // itself, tells them apart.
        const uint8_t bytes[] = {0x90, (uint8_t)(i % 128), 100};
        HostAudioProcessor::writeTimestampedMidiRecord (*track, bytes, 3, (double)i, 0.0, nullptr);
    }
    uint32_t cursor = 0;
    readTrackMidiInputRing (*track, cursor, context);
    EXPECT_EQ (cursor, 300u);
    ASSERT_EQ (recorded.size(), 256u);
    EXPECT_EQ (recorded.front().beat, 44.0); // arrival 0 keeps the captured beat
    EXPECT_EQ (recorded.front().slot, 3);
    EXPECT_EQ (recorded.front().message.getNoteNumber(), 44);
    EXPECT_EQ (stats.timestampEvents + stats.fallbackEvents, 0);

    const uint8_t program[] = {0xc0, 5};
    HostAudioProcessor::writeTimestampedMidiRecord (*track, program, 2, 1.0, 0.0, nullptr);
    readTrackMidiInputRing (*track, cursor, context);
    ASSERT_EQ (recorded.size(), 257u);
    EXPECT_EQ (recorded.back().message.getRawDataSize(), 2);
    EXPECT_TRUE (recorded.back().message.isProgramChange());
}

TEST_F (ReaderFixture, ACursorAheadOfTheCounterReadsNothing)
{
    auto track = std::make_unique<Track>();
    for (int i = 0; i < 5; ++i)
    {
        const uint8_t bytes[] = {0x90, (uint8_t)(60 + i), 100};
        HostAudioProcessor::writeTimestampedMidiRecord (*track, bytes, 3, (double)i, 0.0, nullptr);
    }
    // 5 - 10 in unsigned arithmetic is 4294967291, which must not pass for a reader far behind.
    uint32_t cursor = 10;
    readTrackMidiInputRing (*track, cursor, context);
    EXPECT_TRUE (recorded.empty());
    EXPECT_EQ (cursor, 10u);
}

TEST_F (ReaderFixture, ControllersOfMappedControlsAreDropped)
{
    // A link's channel field: 1 or less any channel, 2..17 channels 1..16.
    for (const auto& [field, dropped] : std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {4, true}, {3, false}})
    {
        recorded.clear();
        // Field 4 matches channel 3, as 3 + 1 = 4; field 3 means channel 2 and lets the event
        // through.
        context.consumedByMappedControl = [f = field] (int cc, int channel)
        { return cc == 74 && (juce::jlimit (1, 17, f) == 1 || juce::jlimit (1, 17, f) == channel + 1); };
        handleCapturedMidiEvent (context, juce::MidiMessage::controllerEvent (3, 74, 10), 0.0, 0.0, {});
        EXPECT_EQ (recorded.empty(), dropped) << field;
    }
}

TEST_F (ReaderFixture, ArrivalTimesPlaceEventsWithinTheirBlock)
{
    MidiBlockSnapshot block{10.0, 48000, 48000.0, 512};
    bool fallback = false;
    // 2 ms before the block's time: 96 samples before its start.
    EXPECT_DOUBLE_EQ (compensatedSamplePosition (block, 9.998, 0.0, 0.0, fallback), 48000.0 - 96.0);
    EXPECT_FALSE (fallback);
    // 47904 - 50000 is below zero, so the position stops at 0.
    EXPECT_DOUBLE_EQ (compensatedSamplePosition (block, 9.998, 0.0, 50000.0, fallback), 0.0);
    // Beyond the block's end: pulled back to it.
    EXPECT_DOUBLE_EQ (compensatedSamplePosition (block, 10.1, 0.0, 0.0, fallback), 48512.0);
    // 0.3 s away: the fallback.
    EXPECT_DOUBLE_EQ (compensatedSamplePosition (block, 10.3, 1000.0, 200.0, fallback), 800.0);
    // The flag is set, and the position is the given one less the compensation: 1000 - 200 = 800.
    EXPECT_TRUE (fallback);
    EXPECT_DOUBLE_EQ (compensatedSamplePosition (std::nullopt, 10.0, 1000.0, 0.0, fallback), 1000.0);

    // Through the reader: the block's start is beat 2 at 120 BPM; the event 10 ms into the block.
    handleCapturedMidiEvent (context, juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 7.0, 10.01, block);
    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_NEAR (recorded[0].beat, 2.0 + 0.01 * 2.0, 1e-9);
    EXPECT_EQ (stats.timestampEvents, 1);
    EXPECT_EQ (stats.agedEvents, 1);
    // Block time less arrival, in ms: negative, as the event came after the block's start.
    EXPECT_NEAR (stats.minDriverToBlockAgeMs, -10.0, 1e-6);
}
} // namespace
