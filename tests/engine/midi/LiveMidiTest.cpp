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

// The cast picks JUCE's overload that takes a velocity of 0 to 127; the other one takes a float
// from 0 to 1. Channels count from 1 here.
juce::MidiMessage on (int channel, int note, int velocity)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity);
}
juce::MidiMessage off (int channel, int note)
{
    return juce::MidiMessage::noteOff (channel, note);
}

// One slot per note number in each array. A velocity of 0 means that the note is not held.
struct HeldNotes
{
    std::array<float, 128> velocity{};
    std::array<int32_t, 128> channel{};
    std::array<float, 128> loudest{};
};

// Sources numbered above highestSource are left out; the default of 1000 lies above every source
// number used in these tests.
HeldNotes readHeld (const HostAudioProcessor& engine, int track, int highestSource = 1000)
{
    HeldNotes h;
    engine.getHeldNotes (track, highestSource, h.velocity.data(), h.channel.data(), h.loudest.data());
    return h;
}

// The builder is constructed with the engine, so engine has to be declared first: members are
// built in declaration order and destroyed in reverse.
struct LiveMidiFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    // The builder takes ownership of the instrument; the returned reference is for reading its
    // note counters after a render.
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
    // Note 60 has two entries now, 96 from source 1 and 32 from source 2, and the reading gives
    // 96. The earlier 64 was replaced, not added, so one note-off from source 1 is enough to end
    // its entry.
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
    // No key repeats: i / 128 and i % 128 give tracks 0 and 1 with 128 notes each, which fills the
    // 256 entries. The last step, i = 256, adds track 2 note 0 and forces one out. Entries stay in
    // order of arrival, so the oldest is at the front.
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

    // Source 1 holds nothing itself, yet its message ends the notes of sources 0 and 7. The source
    // is ignored, while track and channel must both match: channel 4 on track 5 and channel 3 on
    // track 6 stay held.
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
    // The pair is dropped as a whole. Were only the note-on removed, the instrument would count a
    // stray note-off.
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
    engine.setCurrentTrack (2); // what selecting a track in the shell calls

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
    // Holding the locks on this thread would prove nothing, because the render runs here too and
    // could take them again.
    std::thread holder (
        [&]
        {
            const juce::ScopedLock live (engine.liveMidiLock);
            const juce::ScopedLock notes (engine.trackNoteQueue.lock);
            held.store (true);
            while (!release.load())
                std::this_thread::yield();
        });
    // Rendering before the holder has both locks would make the result depend on thread timing.
    while (!held.load())
        std::this_thread::yield();
    // The render must give up on a busy lock instead of waiting: release is set only after it
    // returns, so a waiting render would hang the test.
    renderBlocks (engine, 1, block);
    EXPECT_EQ (dc.noteOns, 0);
    release.store (true);
    holder.join();

    renderBlocks (engine, 1, block);
    // One note from each queue, both kept through the block that could not take them.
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
    // Of the three notes only the one matching both device and channel gets through. liveHeldNotes
    // counts channels from 0, so channel 3 is row 2.
    EXPECT_EQ (dc.noteOns, 1);
    EXPECT_EQ (dc.held[60], 127);
    EXPECT_EQ (track.liveHeldNotes[2][60], 1);

    // The track no longer takes device A's channel 3, but its note-off still ends the live count.
    track.midiInputFilters.clearQuick();
    track.midiInputFilters.add ({"Keys B", 0});
    engine.queueDeviceMidi (off (3, 60), "Keys A");
    renderBlocks (engine, 1, block);
    // The filter keeps the note-off from the instrument, but the live count still falls to 0. If
    // the count obeyed the filter as well, a filter changed while a key is down would leave the
    // note counted as held.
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

    // The three entry points use separate note ranges (40 to 47, 60 to 67, 80 to 87), so no
    // message replaces or cancels another, and each route can be checked by its own note.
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
    // While this flag is set a render counts as offline and leaves the live queues alone. The test
    // calls renderBlock itself, under the engine lock, and the note is still waiting for the live
    // block afterwards.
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
    // A stamp equal to now is kept; later ones, zero and negative ones become now. NaN is in the
    // list because every comparison with it is false, so a check for "later than now" alone would
    // let it through.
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
    // Slots run from 0 to 127, so these two calls sit just outside either end and must not even
    // log.
    engine.stopTrackNotes (128);
    engine.stopTrackNotes (-1);
    EXPECT_TRUE (log.linesContaining ("[Notes]").isEmpty());

    engine.stopTrackNotes (7);
    EXPECT_TRUE (engine.getTrack (7)->flushRequested.load());
    const auto lines = log.linesContaining ("[Notes] stopTrackNotes track=7 (isPlaying=0)");
    EXPECT_EQ (lines.size(), 1);
}

TEST (MidiRecordRing, TimestampedEntriesCarryPackedMessageBeatAndBlockAnchor)
{
    Track track;
    // A leftover rate in the slot shows that writing without an anchor really resets it to 0, and
    // does not merely leave a fresh slot at its default.
    track.midiRecordRing[0].anchorSampleRate.store (44100.0);

    const uint8_t noteOn[] = {0x92, 60, 100};
    HostAudioProcessor::writeTimestampedMidiRecord (track, noteOn, 3, 8.5, 12.25, nullptr);
    const uint8_t bend[] = {0xD0, 64};
    const Track::MidiInputAnchor anchor{1.0, 48000, 48000.0, 512};
    HostAudioProcessor::writeTimestampedMidiRecord (track, bend, 2, 9.0, 13.0, &anchor);

    EXPECT_EQ (track.midiRecordWriteCount.load(), 2);
    const auto& first = track.midiRecordRing[0];
    EXPECT_EQ (first.sequence.load(), 0);
    // The lowest byte is the status, then the two data bytes, with the length on top: 0x92, 60 =
    // 0x3C, 100 = 0x64 and 3 bytes give 0x03643C92.
    EXPECT_EQ (first.packedMessage.load(), 0x03643C92u);
    EXPECT_DOUBLE_EQ (first.beat.load(), 8.5);
    EXPECT_DOUBLE_EQ (first.deviceTimestampSeconds.load(), 12.25);
    EXPECT_DOUBLE_EQ (first.anchorSampleRate.load(), 0.0); // says: no anchor

    const auto& second = track.midiRecordRing[1];
    EXPECT_EQ (second.sequence.load(), 1);
    // A two-byte message has length 2 on top and 0 in place of the second data byte.
    EXPECT_EQ (second.packedMessage.load(), 0x020040D0u);
    EXPECT_EQ (second.anchorPositionSamples.load(), 48000);
    EXPECT_DOUBLE_EQ (second.anchorSampleRate.load(), 48000.0);
    EXPECT_EQ (second.anchorNumSamples.load(), 512);

    // Without an anchor only its rate is reset; the slot's other values stay.
    track.midiRecordWriteCount.store (257);
    HostAudioProcessor::writeTimestampedMidiRecord (track, noteOn, 3, 1.0, 1.0, nullptr);
    EXPECT_EQ (second.sequence.load(), 257);
    EXPECT_DOUBLE_EQ (second.anchorSampleRate.load(), 0.0);
    EXPECT_EQ (second.anchorPositionSamples.load(), 48000);
}

//==============================================================================
TEST_F (LiveMidiFixture, CaptureWritesArmedTracksLiveAndDeviceMidiIntoTheirRingsWithoutBlocking)
{
    instrument (0);
    instrument (1);
    auto& armed = *engine.getTrack (0);
    armed.recordArmed = true;
    auto& other = *engine.getTrack (1); // not armed: records nothing
    build.play (48000);                 // beat 2 at 120 BPM
    renderBlocks (engine, 2, block);
    // Taken as a baseline, so the later checks count only what this test queues.
    const int32_t before = armed.midiRecordWriteCount.load();

    // The capture switch off: nothing is recorded.
    engine.queueDeviceMidi (on (1, 60, 100), "Keys A");
    renderBlocks (engine, 1, block);
    EXPECT_EQ (armed.midiRecordWriteCount.load(), before);

    engine.setMidiCaptureEnabled (true);
    // Milliseconds to seconds, the unit of the message stamp. It is read before queuing, so the
    // block's wall time cannot be earlier.
    const double stamp = juce::Time::getMillisecondCounterHiRes() * 0.001;
    engine.queueDeviceMidi (on (2, 62, 90).withTimeStamp (stamp), "Keys A");
    engine.queueDeviceMidi (juce::MidiMessage::programChange (1, 5), "Keys A"); // not recordable
    engine.queueDeviceMidi (juce::MidiMessage::allNotesOff (1), "Keys A");      // not recordable
    engine.queueLiveMidi (off (3, 64));
    const auto counts = renderArmed (engine, 1, block, 2);
    EXPECT_TRUE (counts.clean()) << describe (counts);

    // Four messages were queued and two are recordable. The live one comes first in the ring
    // although it was queued last, so the order between the two queues is fixed and not that of
    // arrival.
    ASSERT_EQ (armed.midiRecordWriteCount.load(), before + 2);
    EXPECT_EQ (other.midiRecordWriteCount.load(), 0);
    // The block started at sample 48000 + 3 x 128 = 48384: beat 2.016.
    const auto& live = armed.midiRecordRing[(size_t)before];
    // Status 0x82 is a note-off on channel 3, note 64 is 0x40, velocity 0 and length 3. Live
    // messages carry no device time, hence the zero stamp and zero anchor rate below.
    EXPECT_EQ (live.packedMessage.load(), 0x03004082u);
    EXPECT_NEAR (live.beat.load(), 2.016, 1e-9);
    EXPECT_DOUBLE_EQ (live.deviceTimestampSeconds.load(), 0.0);
    EXPECT_DOUBLE_EQ (live.anchorSampleRate.load(), 0.0);

    const auto& device = armed.midiRecordRing[(size_t)before + 1];
    EXPECT_EQ (device.sequence.load(), before + 1);
    // Status 0x91 is a note-on on channel 2, with note 62 = 0x3E and velocity 90 = 0x5A.
    EXPECT_EQ (device.packedMessage.load(), 0x035A3E91u);
    EXPECT_NEAR (device.beat.load(), 2.016, 1e-9);
    EXPECT_DOUBLE_EQ (device.deviceTimestampSeconds.load(), stamp);
    // The block that took it: its position, rate and length.
    EXPECT_EQ (device.anchorPositionSamples.load(), 48384);
    EXPECT_DOUBLE_EQ (device.anchorSampleRate.load(), rate);
    EXPECT_EQ (device.anchorNumSamples.load(), block);
    EXPECT_GE (device.anchorWallTimeSeconds.load(), stamp);
}

TEST_F (LiveMidiFixture, DeviceFiltersDecideWhatIsRecorded)
{
    instrument (0);
    auto& track = *engine.getTrack (0);
    track.recordArmed = true;
    track.midiInputFilters.add ({"Keys B", 2});
    engine.setMidiCaptureEnabled (true);
    engine.queueDeviceMidi (on (1, 60, 100), "Keys B"); // wrong channel
    engine.queueDeviceMidi (on (2, 61, 100), "Keys A"); // wrong device
    engine.queueDeviceMidi (on (2, 62, 100), "Keys B");
    renderBlocks (engine, 1, block);
    ASSERT_EQ (track.midiRecordWriteCount.load(), 1);
    // The note number is the second byte from the bottom, so a shift by 8 brings it down.
    EXPECT_EQ ((track.midiRecordRing[0].packedMessage.load() >> 8) & 0xff, 62u);
}

TEST (PitchToMidiInput, ASungToneReachesTheSelectedTrackOnlyWithBothFlagsSet)
{
    // A steady 220 Hz tone on the first input channel, as a device delivers it.
    struct Case
    {
        bool engineFlag, converterFlag;
        int noteOns;
    };
    for (const auto& c : {Case{false, false, 0}, Case{true, false, 0}, Case{false, true, 0}, Case{true, true, 1}})
    {
        SCOPED_TRACE (testing::Message() << "engine " << c.engineFlag << ", converter " << c.converterFlag);
        HostAudioProcessor engine;
        EngineBuilder build{engine, rate, block};
        auto& dc = build.instrument (2, std::make_unique<DcInstrument>());
        engine.setCurrentTrack (2);
        EXPECT_FALSE (engine.pitchToMidiActive.load());
        EXPECT_FALSE (engine.pitchToMidi.isEnabled());
        engine.pitchToMidiActive = c.engineFlag;
        engine.pitchToMidi.setEnabled (c.converterFlag);

        juce::AudioBuffer<float> io (2, block);
        juce::MidiBuffer midi;
        // The phase runs on across blocks. Starting it again at 0 each time would put a jump at
        // every block edge, and the tone would no longer be a steady 220 Hz.
        double phase = 0.0;
        // 150 blocks of 128 samples are 19200 samples, or 0.4 s of tone, in which the converter
        // must find its note once and not end it.
        for (int b = 0; b < 150; ++b)
        {
            // The same buffer carries the input in and the mix out, so it is cleared and refilled
            // for each block.
            io.clear();
            for (int i = 0; i < block; ++i, phase += juce::MathConstants<double>::twoPi * 220.0 / rate)
                io.setSample (0, i, 0.5f * (float)std::sin (phase));
            engine.processBlock (io, midi);
        }
        EXPECT_EQ (dc.noteOns, c.noteOns);
        EXPECT_EQ (dc.noteOffs, 0);
        if (c.noteOns > 0)
        {
            EXPECT_EQ (dc.held[57], 100) << "A3 at velocity 100";
            EXPECT_EQ (engine.pitchToMidi.getCurrentNote(), 57);
            // The tolerance is 0.132 Hz, about one cent (a cent is a factor of roughly 1.00058).
            EXPECT_NEAR (engine.pitchToMidi.getCurrentFrequency(), 220.0f, 220.0f * 0.0006f);
        }
    }
}

namespace
{
// Notes in which render, and where inside it, each note-on arrives.
class NoteOnProbe : public InternalInstrumentProcessor
{
public:
    void prepare (double, int) override {}
    void render (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        // Counted before the notes are read, so the first render is number 1. Once the eight slots
        // are full, further note-ons are dropped and the count stays at 8.
        ++renders;
        for (const auto metadata : midi)
            if (metadata.getMessage().isNoteOn() && noteOnCount < (int)noteOns.size())
                noteOns[(size_t)noteOnCount++] = {renders, metadata.samplePosition};
    }
    void reset() override {}
    juce::String getName() override { return "Probe"; }
    void setState (const juce::var&) override {}
    juce::var getState() override { return {}; }

    struct NoteOn
    {
        int render = 0, sample = -1;
    };
    std::array<NoteOn, 8> noteOns{};
    int noteOnCount = 0, renders = 0;
};

struct PitchNote
{
    int block = -1;           // the block the converter's first note came in
    int sample = -1;          // where inside the render that took it
    bool firstRender = false; // whether that render was the block's first
    int count = 0;            // note-ons the instrument got up to then
    int runs = 0;             // renders of that block (two where the loop wraps inside it)
};

// Feeds a steady 220 Hz tone in blocks of `size` to the selected track's
// probe, playing over a loop ending at `loopEndSeconds` when that is positive,
// until the converter's first note reaches the instrument.
PitchNote firstPitchNote (int size, int blocks, double loopEndSeconds)
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, size};
    auto& probe = build.instrument (2, std::make_unique<NoteOnProbe>());
    engine.setCurrentTrack (2);
    engine.pitchToMidiActive = true;
    engine.pitchToMidi.setEnabled (true);
    // Without a positive loop end the transport is never started, so each block is rendered in a
    // single run.
    if (loopEndSeconds > 0.0)
    {
        engine.loopState.setLoopRange (0.0, loopEndSeconds);
        engine.loopEnabled.store (true);
        build.play();
    }
    juce::AudioBuffer<float> io (2, size);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        io.clear();
        for (int i = 0; i < size; ++i, phase += juce::MathConstants<double>::twoPi * 220.0 / rate)
            io.setSample (0, i, 0.5f * (float)std::sin (phase));
        // The difference from this count gives the renders of one block, and the block's first
        // render is the one numbered rendersBefore + 1.
        const int rendersBefore = probe.renders;
        engine.processBlock (io, midi);
        if (probe.noteOnCount > 0)
        {
            const auto& first = probe.noteOns[0];
            // processBlock has finished every run of the block by now, so a note delivered again
            // after the wrap would already show in noteOnCount.
            return {b, first.sample, first.render == rendersBefore + 1, probe.noteOnCount, probe.renders - rendersBefore};
        }
    }
    // No note came in time; block stays -1, which the caller's assertion rejects.
    return {};
}
} // namespace

// The block's incoming MIDI (the keyboard's and the converter's) is stamped at
// its first sample, so when a loop wrap splits the block it all belongs to the
// first run: the note reaches the instrument once, at the start, wherever the
// wrap falls.
TEST (PitchToMidiInput, ANoteInABlockTheLoopSplitsArrivesOnceAtTheBlockStart)
{
    constexpr int size = 1024;
    // A run without a loop finds the block in which the note arrives, so the loops below can be
    // made to end inside that very block. Forty blocks are 40960 samples, about 0.85 s.
    const auto stopped = firstPitchNote (size, 40, -1.0);
    ASSERT_GE (stopped.block, 1);
    EXPECT_EQ (stopped.sample, 0);
    EXPECT_EQ (stopped.runs, 1);

    // The earliest, middle and latest wraps that still leave at least one sample on both sides of
    // the split.
    for (const int wrap : {1, size / 2, size - 1})
    {
        SCOPED_TRACE (testing::Message() << "wrap at " << wrap);
        // The loop end in samples is the start of the note's block plus the wrap. If the note came
        // in block 10, a wrap at 512 would give 10 x 1024 + 512 = 10752 samples, or 0.224 s. One
        // block more than the index is rendered, since blocks count from 0.
        const auto looped = firstPitchNote (size, stopped.block + 1, (double)(stopped.block * size + wrap) / rate);
        EXPECT_EQ (looped.block, stopped.block);
        EXPECT_EQ (looped.count, 1);
        EXPECT_EQ (looped.sample, 0);
        EXPECT_TRUE (looped.firstRender);
        // Two runs prove that the loop really split this block; with one, the checks above would
        // say nothing about wrapping.
        EXPECT_EQ (looped.runs, 2);
    }
}
