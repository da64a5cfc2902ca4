#include "engine/midi/LiveMidiDelivery.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"
#include "support/CapturingLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

juce::MidiMessage on (int channel, int note, int velocity)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity);
}
juce::MidiMessage off (int channel, int note)
{
    return juce::MidiMessage::noteOff (channel, note);
}

struct HeldNotes
{
    std::array<float, 128> velocity{};
    std::array<int32_t, 128> channel{};
    std::array<float, 128> loudest{};
};

HeldNotes readHeld (const HostAudioProcessor& engine, int track, int highestSource = 1000)
{
    HeldNotes h;
    engine.getHeldNotes (track, highestSource, h.velocity.data(), h.channel.data(), h.loudest.data());
    return h;
}

struct LiveMidiFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    DcInstrument& instrument (int t) { return build.instrument (t, std::make_unique<DcInstrument>()); }
};
} // namespace

//==============================================================================
TEST (HeldNoteList, NoteOnsAndOffsKeepOneEntryPerTrackSourceChannelAndNote)
{
    HostAudioProcessor engine;
    engine.sendTrackNote (2, 1, on (1, 60, 64));
    engine.sendTrackNote (2, 1, on (1, 60, 96)); // the newer velocity wins
    engine.sendTrackNote (2, 2, on (1, 60, 32)); // another source
    engine.sendTrackNote (2, 1, on (2, 64, 127));
    engine.sendTrackNote (2, 1, off (2, 64));

    auto held = readHeld (engine, 2);
    EXPECT_NEAR (held.velocity[60], 96.0f / 127.0f, 1e-6f);
    EXPECT_EQ (held.channel[60], 1);
    EXPECT_FLOAT_EQ (held.velocity[64], 0.0f);

    // Only sources up to 1 are read.
    held = readHeld (engine, 2, 1);
    EXPECT_NEAR (held.velocity[60], 96.0f / 127.0f, 1e-6f);
    engine.sendTrackNote (2, 1, off (1, 60));
    held = readHeld (engine, 2, 1);
    EXPECT_FLOAT_EQ (held.velocity[60], 0.0f);
    held = readHeld (engine, 2);
    EXPECT_NEAR (held.velocity[60], 32.0f / 127.0f, 1e-6f) << "source 2 still holds it";
}

TEST (HeldNoteList, TheTwoHundredFiftySeventhNotePushesOutTheOldest)
{
    Virodad::HeldNoteList list;
    for (int i = 0; i < 257; ++i)
        list.update (i / 128, 0, on (1, i % 128, 64));

    const auto entries = list.copy();
    ASSERT_EQ (entries.size(), 256u);
    EXPECT_EQ (entries.front().trackIndex, 0);
    EXPECT_EQ (entries.front().noteNumber, 1) << "note 0 of track 0 went first";
    EXPECT_EQ (entries.back().trackIndex, 2);
    EXPECT_EQ (entries.back().noteNumber, 0);
}

TEST (HeldNoteList, AllNotesOffClearsOneTrackAndChannelFromEverySource)
{
    HostAudioProcessor engine;
    engine.sendTrackNote (5, 0, on (3, 60, 64));
    engine.sendTrackNote (5, 7, on (3, 62, 64));
    engine.sendTrackNote (5, 0, on (4, 64, 64));
    engine.sendTrackNote (6, 0, on (3, 65, 64));

    engine.sendTrackNote (5, 1, juce::MidiMessage::allNotesOff (3));

    const auto five = readHeld (engine, 5);
    EXPECT_FLOAT_EQ (five.velocity[60], 0.0f);
    EXPECT_FLOAT_EQ (five.velocity[62], 0.0f);
    EXPECT_NEAR (five.velocity[64], 64.0f / 127.0f, 1e-6f);
    EXPECT_NEAR (readHeld (engine, 6).velocity[65], 64.0f / 127.0f, 1e-6f);
}

//==============================================================================
TEST_F (LiveMidiFixture, NoteOnCancelledByItsNoteOffBeforeTheBlockNeverSounds)
{
    auto& dc = instrument (3);
    engine.sendTrackNote (3, 1, on (1, 60, 127));
    engine.sendTrackNote (3, 1, off (1, 60));

    const auto out = renderBlocks (engine, 2, block);
    EXPECT_EQ (dc.noteOns, 0);
    EXPECT_EQ (dc.noteOffs, 0);
    EXPECT_LT (out.getMagnitude (0, 0, 2 * block), 1e-9f);
    EXPECT_FLOAT_EQ (readHeld (engine, 3).velocity[60], 0.0f);
}

TEST_F (LiveMidiFixture, TrackNotesPlayOnTheirTrackFromSampleZeroAndNoteOffsMatch)
{
    auto& dc = instrument (3);
    auto& other = instrument (4);
    engine.sendTrackNote (3, 1, on (1, 60, 127));

    auto out = renderBlocks (engine, 1, block);
    EXPECT_EQ (dc.noteOns, 1);
    EXPECT_EQ (other.noteOns, 0);
    EXPECT_GT (out.getSample (0, 0), 0.5f) << "sounds from the block's first sample";
    EXPECT_FLOAT_EQ (readHeld (engine, 3).velocity[60], 1.0f);

    // Delivered once: the next block brings nothing new.
    renderBlocks (engine, 1, block);
    EXPECT_EQ (dc.noteOns, 1);

    engine.sendTrackNote (3, 1, off (1, 60));
    out = renderBlocks (engine, 1, block);
    EXPECT_EQ (dc.noteOffs, 1);
    EXPECT_LT (out.getMagnitude (0, 0, block), 1e-9f);
    EXPECT_FLOAT_EQ (readHeld (engine, 3).velocity[60], 0.0f);
}

TEST_F (LiveMidiFixture, LiveMidiPlaysOnTheSelectedTrackOnly)
{
    auto& zero = instrument (0);
    auto& two = instrument (2);
    engine.selectedTrackIndex.store (2);

    engine.queueLiveMidi (on (1, 60, 127));
    renderBlocks (engine, 1, block);
    EXPECT_EQ (two.noteOns, 1);
    EXPECT_EQ (zero.noteOns, 0);
    EXPECT_GE (engine.getTrack (0)->ignoredLiveNotes.load(), 0);
}

TEST_F (LiveMidiFixture, BusyLockLeavesTheMessagesForALaterBlock)
{
    auto& dc = instrument (0);
    engine.queueLiveMidi (on (1, 60, 127));
    engine.sendTrackNote (0, 1, on (1, 62, 127));

    // The locks are re-entrant, so another thread holds them.
    std::atomic<bool> held{false}, release{false};
    std::thread holder (
        [&]
        {
            const juce::ScopedLock live (engine.liveMidiLock);
            const juce::ScopedLock notes (engine.trackNoteQueue.lock);
            held.store (true);
            while (!release.load())
                std::this_thread::yield();
        });
    while (!held.load())
        std::this_thread::yield();
    renderBlocks (engine, 1, block);
    EXPECT_EQ (dc.noteOns, 0);
    release.store (true);
    holder.join();

    renderBlocks (engine, 1, block);
    EXPECT_EQ (dc.noteOns, 2);
}

TEST_F (LiveMidiFixture, DeviceFilterTakesOnlyItsDeviceAndChannelButStillLowersHeldNotes)
{
    auto& dc = instrument (1);
    auto& track = *engine.getTrack (1);
    track.recordArmed = true;
    track.midiInputFilters.add ({"Keys A", 3});

    engine.queueDeviceMidi (on (3, 60, 127), "Keys A");
    engine.queueDeviceMidi (on (4, 61, 127), "Keys A");
    engine.queueDeviceMidi (on (3, 62, 127), "Keys B");
    renderBlocks (engine, 1, block);
    EXPECT_EQ (dc.noteOns, 1);
    EXPECT_EQ (dc.held[60], 127);
    EXPECT_EQ (track.liveHeldNotes[2][60], 1);

    // The track no longer takes device A's channel 3, but its note-off still ends the live count.
    track.midiInputFilters.clearQuick();
    track.midiInputFilters.add ({"Keys B", 0});
    engine.queueDeviceMidi (off (3, 60), "Keys A");
    renderBlocks (engine, 1, block);
    EXPECT_EQ (dc.noteOffs, 0);
    EXPECT_EQ (track.liveHeldNotes[2][60], 0);
}

TEST_F (LiveMidiFixture, UnarmedTrackIgnoresDeviceMidi)
{
    auto& dc = instrument (1);
    engine.queueDeviceMidi (on (1, 60, 127), "Keys A");
    renderBlocks (engine, 1, block);
    EXPECT_EQ (dc.noteOns, 0);
}

TEST_F (LiveMidiFixture, TakingQueuedMidiIsRealtimeSafe)
{
    instrument (0);
    auto& track = *engine.getTrack (0);
    track.recordArmed = true;
    track.midiInputFilters.add ({"Keys A", 0});
    renderBlocks (engine, 2, block);

    for (int i = 0; i < 8; ++i)
    {
        engine.queueLiveMidi (on (1, 40 + i, 127));
        engine.queueDeviceMidi (on (1, 60 + i, 127), "Keys A");
        engine.sendTrackNote (0, 1, on (1, 80 + i, 127));
    }
    // A long SysEx message owns memory, which the audio thread must not free
    // when it is done with the queue (no track takes this device).
    const uint8_t sysex[] = {0x7D, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    engine.queueDeviceMidi (juce::MidiMessage::createSysExMessage (sysex, (int)sizeof (sysex)), "Keys Z");

    const auto counts = renderArmed (engine, 4, block, 2);
    EXPECT_TRUE (counts.clean()) << describe (counts);
    EXPECT_EQ (track.liveHeldNotes[0][60], 1);
    EXPECT_EQ (track.liveHeldNotes[0][80], 1);

    // The next writer frees what the audio thread read.
    engine.queueDeviceMidi (off (1, 60), "Keys A");
    renderBlocks (engine, 1, block);
    EXPECT_EQ (track.liveHeldNotes[0][60], 0);
}

TEST_F (LiveMidiFixture, OfflineRenderLeavesLiveInputForTheNextLiveBlock)
{
    auto& dc = instrument (0);
    engine.queueLiveMidi (on (1, 60, 127));
    engine.liveCallbackSuspended.store (true);
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        juce::AudioBuffer<float> buffer (2, block);
        engine.renderBlock (buffer);
    }
    EXPECT_EQ (dc.noteOns, 0);
    engine.liveCallbackSuspended.store (false);
    renderBlocks (engine, 1, block);
    EXPECT_EQ (dc.noteOns, 1);
}

//==============================================================================
TEST (DeviceMidiTimestamp, OnlyAPastPositiveFiniteStampIsKept)
{
    const double now = 100.0;
    struct Case
    {
        double stamp, expected;
    };
    const Case cases[] = {{50.0, 50.0},
                          {100.0, 100.0},
                          {100.5, now},
                          {0.0, now},
                          {-3.0, now},
                          {std::numeric_limits<double>::quiet_NaN(), now},
                          {std::numeric_limits<double>::infinity(), now}};
    for (const auto& c : cases)
    {
        auto m = on (1, 60, 127);
        m.setTimeStamp (c.stamp);
        EXPECT_DOUBLE_EQ (Virodad::deviceMidiTimestamp (m, now), c.expected) << c.stamp;
    }
}

TEST (StopTrackNotes, RaisesTheFlushOnlyForTrackSlots)
{
    HostAudioProcessor engine;
    CapturingLogger log;
    engine.stopTrackNotes (128);
    engine.stopTrackNotes (-1);
    EXPECT_TRUE (log.linesContaining ("[Notes]").isEmpty());

    engine.stopTrackNotes (7);
    EXPECT_TRUE (engine.getTrack (7)->flushRequested.load());
    const auto lines = log.linesContaining ("[Notes] stopTrackNotes track=7 (isPlaying=0)");
    EXPECT_EQ (lines.size(), 1);
}

TEST (MidiRecordRing, TimestampedEntriesCarryPackedMessageBeatAndCountIn)
{
    Track track;
    track.midiRecordRing[1].countIn = {4.0, 99, 2.0, 3};

    const uint8_t noteOn[] = {0x92, 60, 100};
    HostAudioProcessor::writeTimestampedMidiRecord (track, noteOn, 3, 8.5, 12.25, nullptr);
    const uint8_t bend[] = {0xD0, 64};
    const Track::MidiCountInRecord countIn{1.0, 48000, 4.0, 2};
    HostAudioProcessor::writeTimestampedMidiRecord (track, bend, 2, 9.0, 13.0, &countIn);

    EXPECT_EQ (track.midiRecordWriteCount.load(), 2);
    const auto& first = track.midiRecordRing[0];
    EXPECT_EQ (first.sequence.load(), 0);
    EXPECT_EQ (first.packedMessage, 0x03643C92u);
    EXPECT_DOUBLE_EQ (first.beat, 8.5);
    EXPECT_DOUBLE_EQ (first.deviceTimestampSeconds, 12.25);
    EXPECT_DOUBLE_EQ (first.countIn.countInMarker, 0.0);

    const auto& second = track.midiRecordRing[1];
    EXPECT_EQ (second.sequence.load(), 1);
    EXPECT_EQ (second.packedMessage, 0x020040D0u);
    EXPECT_EQ (second.countIn.anchorSample, 48000);
    EXPECT_DOUBLE_EQ (second.countIn.countInMarker, 4.0);

    // Without a record only the marker is reset; the slot's other values stay.
    track.midiRecordWriteCount.store (257);
    HostAudioProcessor::writeTimestampedMidiRecord (track, noteOn, 3, 1.0, 1.0, nullptr);
    EXPECT_EQ (second.sequence.load(), 257);
    EXPECT_DOUBLE_EQ (second.countIn.countInMarker, 0.0);
    EXPECT_EQ (second.countIn.anchorSample, 48000);
}
