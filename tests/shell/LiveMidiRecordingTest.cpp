/*
 * Checks how notes from a MIDI keyboard end up in a recording clip. The fixture tests render the
 * engine block by block: a queued device message enters the track's record ring at a block,
 * drainTrackMidiInputRecording turns it into a held note, and the note goes into the clip once a
 * note-off, a stop or a disarm gives it an end. No audio device sets the pace, so the sample
 * positions follow from the number of blocks rendered. The later tests feed the note pairing by
 * hand, without an engine, and check how MIDI inputs are opened, kept, reported and closed.
 */
#include "shell/LiveMidiRecording.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"
#include "shell/MidiController.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

using namespace VirodadTest;

namespace
{
// At this rate and 120 BPM a beat is 24000 samples and 10 ms are 480. The expected values below
// have both numbers written in, so a new rate means working them out again.
constexpr double rate = 48000.0;
constexpr int block = 128;

// An armed instrument track 0 with an empty recording clip at beat 0, and
// the intake with a 10 ms offset on no output latency: 480 samples earlier.
struct LiveMidiRecordingFixture : ::testing::Test
{
    // Declared before build and recording, which are constructed with a reference to it: members
    // are built in this order and destroyed in reverse.
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};
    Virodad::LiveMidiRecording recording{engine};
    Track* track = nullptr;
    TrackContent* clip = nullptr;
    DcInstrument* instrument = nullptr;

    LiveMidiRecordingFixture()
    {
        // The builder takes over the instrument and hands back a reference. The fixture keeps a
        // plain pointer to it, so the tests can read held, the velocity per note number, with 0
        // for a note that is not down.
        instrument = &build.instrument (0, std::make_unique<DcInstrument>());
        track = engine.getTrack (0);
        track->recordArmed = true;
        {
            // The contents are edited under this modifier, and the bare block ends its life as
            // soon as the clip is set up.
            const Track::ContentsLockedModifier edit (track);
            clip = track->contents.add (new TrackContent());
            clip->lengthBeats = 1.0;
            clip->isRecording = true;
        }
        // With a latency of 0 the user offset alone sets the shift, which keeps the sums in the
        // tests short.
        recording.outputLatencySamples = [] { return 0; };
        recording.setMidiRecordOffsetMs (10);
    }

    void start()
    {
        // One block is rendered with the transport running before the recording starts. The next
        // block in each test therefore begins at sample 128, and that first block has to be
        // counted in every position.
        build.play (0);
        renderBlocks (engine, 1, block);
        // The last value is the beat at which the clip starts; it is taken off the song position
        // of each note. Here it is 0, so clip beats equal song beats.
        recording.start ({{0, track, clip, 0.0}});
    }

    // Arrived half a second ago: too far from any block, so placed at the
    // beat of the block that took it.
    void playLate (const juce::MidiMessage& m)
    {
        // The stamp is in seconds on the high-resolution millisecond counter, hence the factor
        // 0.001.
        engine.queueDeviceMidi (m.withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001 - 0.5), "Keys");
    }

    struct Note
    {
        int note;
        double start, end;
    };
    // Lists finished notes, with start and end in beats from the clip's start. A note-on without
    // its note-off is left out, so an empty list can also mean that a note is still held.
    std::vector<Note> clipNotes() const
    {
        std::vector<Note> list;
        for (const auto* holder : clip->notes)
            if (holder->message.isNoteOn() && holder->noteOffObject != nullptr)
                list.push_back ({holder->message.getNoteNumber(), holder->message.getTimeStamp(),
                                 holder->noteOffObject->message.getTimeStamp()});
        return list;
    }
};
} // namespace

TEST_F (LiveMidiRecordingFixture, TheOutputLatencyAndTheUserOffsetAddUp)
{
    // Latency 256 with 10 ms gives 256 + 480 = 736. A negative latency counts as 0, so -64 gives
    // 480. An offset of 900 is held to 500 ms: 24000 + 256 = 24256. A negative offset gives a
    // negative result, which moves notes later.
    struct Case
    {
        int latency, offsetMs, expected;
    };
    // 10 ms at 48 kHz are 480 samples; the offset is held to -500..500 ms.
    for (const auto& c : std::vector<Case>{{256, 10, 736}, {-64, 10, 480}, {256, 900, 24256}, {0, -900, -24000}})
    {
        // The latency is copied into the callback because recording keeps the callback after this
        // pass of the loop has ended.
        recording.outputLatencySamples = [l = c.latency] { return l; };
        recording.setMidiRecordOffsetMs (c.offsetMs);
        EXPECT_EQ (recording.getEffectiveEarlierSamples(), c.expected) << c.latency << " " << c.offsetMs;
    }
}

TEST_F (LiveMidiRecordingFixture, ALateNoteLandsAtItsBlockMovedEarlierByTheOffset)
{
    EXPECT_EQ (recording.getEffectiveEarlierSamples(), 480);
    start();
    // start has rendered one block, so these make ten, and 10 x 128 = 1280 is where the next block
    // begins.
    renderBlocks (engine, 9, block);
    playLate (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100));
    renderBlocks (engine, 1, block); // block at sample 1280
    // The block has to come first: it puts the queued message into the ring, from which the drain
    // takes it.
    recording.drainTrackMidiInputRecording();
    EXPECT_TRUE (clipNotes().empty()) << "held until its note-off";
    ASSERT_EQ (recording.getRecorder().getHeldNotes().size(), 1u);

    // Eleven blocks are done; nine more make twenty, and 20 x 128 = 2560.
    renderBlocks (engine, 9, block);
    playLate (juce::MidiMessage::noteOff (1, 60));
    renderBlocks (engine, 1, block); // block at sample 2560
    recording.drainTrackMidiInputRecording();

    // (1280 - 480) and (2560 - 480) samples at 48 kHz and 120 BPM.
    const auto notes = clipNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].note, 60);
    EXPECT_NEAR (notes[0].start, 800.0 / 24000.0, 1e-9);
    EXPECT_NEAR (notes[0].end, 2080.0 / 24000.0, 1e-9);
    // The note-on and the note-off are counted separately, and both came too late for their own
    // time stamps to be used.
    EXPECT_EQ (recording.getTimingStats().fallbackEvents, 2);
    EXPECT_EQ (recording.getTimingStats().timestampEvents, 0);
    EXPECT_TRUE (recording.getRecorder().getHeldNotes().empty());
}

TEST_F (LiveMidiRecordingFixture, ATimelyNoteIsPlacedFromItsArrivalInsideItsBlock)
{
    start();
    renderBlocks (engine, 20, block);
    // Read before the message is queued, so that the age measured later covers the whole sleep.
    const double arrival = juce::Time::getMillisecondCounterHiRes() * 0.001;
    engine.queueDeviceMidi (juce::MidiMessage::noteOn (1, 64, (juce::uint8)90).withTimeStamp (arrival), "Keys");
    // 3 ms are 144 samples, more than one block of 128, so the arrival lies clearly before the
    // start of the block that takes the note.
    std::this_thread::sleep_for (std::chrono::milliseconds (3));
    renderBlocks (engine, 1, block); // block at sample 21 x 128 = 2688
    recording.drainTrackMidiInputRecording();
    // No note-off was played; the stop gives the note its end, without which clipNotes would not
    // list it.
    recording.stop (2.0);

    // The block began at least 3 ms after the note arrived, so the note lies
    // that much before the block's start, then 480 samples earlier still.
    const auto& entry = track->midiRecordRing[0];
    // Each ring entry carries the start of its block twice, as a song position and as a wall-clock
    // time. The pair lets an arrival time be turned into a position.
    ASSERT_EQ (entry.anchorPositionSamples.load(), 2688);
    const double age = entry.anchorWallTimeSeconds.load() - arrival;
    ASSERT_GE (age, 0.003);
    ASSERT_LT (age, 0.25) << "the machine stalled";
    // With an age of 4 ms, for example, this is 2688 - 192 - 480 = 2016 samples, or 0.084 beats.
    const double expectedSamples = 2688.0 - age * rate - 480.0;
    const auto notes = clipNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_NEAR (notes[0].start * 24000.0, expectedSamples, 1e-6);
    // This limit does not use the measured age: at least 144 samples for the sleep and 480 for the
    // offset put the note before sample 2064.
    EXPECT_LT (notes[0].start * 24000.0, 2688.0 - 144.0 - 480.0 + 1e-6);
    EXPECT_EQ (recording.getTimingStats().timestampEvents, 1);
    EXPECT_NEAR (recording.getTimingStats().minDriverToBlockAgeMs, age * 1000.0, 1e-6);
}

TEST_F (LiveMidiRecordingFixture, StoppingEndsEveryHeldNoteAndTheCapture)
{
    start();
    // The block that takes these notes starts at sample 128, so the offset puts them at -352,
    // about 0.015 beats before the clip. That is near enough to be kept. The two channels show
    // that the stop is not tied to one of them.
    playLate (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100));
    playLate (juce::MidiMessage::noteOn (2, 67, (juce::uint8)80));
    renderBlocks (engine, 1, block);
    EXPECT_EQ (instrument->held[60], 100) << "the armed track plays what it records";
    // The test has not drained the ring since the block, so the stop has to collect both notes
    // itself before it can end them.
    recording.stop (1.5);
    build.stop();
    // The instrument hears of the note-offs when a block is rendered, so its held notes can be
    // checked only after this one.
    renderBlocks (engine, 1, block);
    EXPECT_EQ (instrument->held[60], 0) << "the stop ends the sounding notes";
    EXPECT_EQ (instrument->held[67], 0);

    const auto notes = clipNotes();
    ASSERT_EQ (notes.size(), 2u);
    for (const auto& n : notes)
        EXPECT_DOUBLE_EQ (n.end, 1.5) << n.note;
    EXPECT_TRUE (recording.getRecorder().getHeldNotes().empty());
    EXPECT_FALSE (engine.isMidiCaptureEnabled());
    // The clip began with a length of 1 beat; notes that end at 1.5 make it grow to at least 2.
    EXPECT_GE (clip->lengthBeats, 2.0);

    // After the stop nothing reaches the ring any more.
    const auto written = track->midiRecordWriteCount.load();
    playLate (juce::MidiMessage::noteOff (1, 60));
    renderBlocks (engine, 1, block);
    EXPECT_EQ (track->midiRecordWriteCount.load(), written);
}

namespace
{
// Builds a state with one track per flag, which is all that the arm handling needs here.
VirodadStore::AppState armedState (std::initializer_list<bool> armed)
{
    VirodadStore::AppState state;
    auto& tracks = state.tracks.edit();
    for (const bool a : armed)
    {
        VirodadStore::TrackState t;
        // Taken before the push, so the first track gets index 0.
        t.index = (int)tracks.size();
        t.armed = a;
        tracks.push_back (t);
    }
    return state;
}
} // namespace

TEST_F (LiveMidiRecordingFixture, DisarmingTheRecordingTrackClosesItsHeldNotesAtThePlayhead)
{
    start();
    // Later calls are compared with the state given here, so both tracks start out armed.
    recording.handleArmedTracksChanged (armedState ({true, true})); // the first call only looks
    playLate (juce::MidiMessage::noteOn (3, 64, (juce::uint8)90));
    renderBlocks (engine, 4, block);
    recording.drainTrackMidiInputRecording();
    ASSERT_EQ (instrument->held[64], 90);
    ASSERT_EQ (recording.getRecorder().getHeldNotes().size(), 1u);
    int refreshes = 0;
    // Set once the note is already held, so the count covers nothing but the closing of notes.
    recording.onNoteCommitted = [&refreshes] { ++refreshes; };

    recording.handleArmedTracksChanged (armedState ({true, false}));
    EXPECT_EQ (recording.getRecorder().getHeldNotes().size(), 1u) << "another track lost its arm: the take goes on";
    EXPECT_TRUE (clipNotes().empty());

    renderBlocks (engine, 8, block);
    // Read right before the disarm with no block in between. The transport cannot move on, and the
    // end can be compared exactly.
    const double playhead = recording.getTransportBeat();
    recording.handleArmedTracksChanged (armedState ({false, false}));
    EXPECT_TRUE (recording.getRecorder().getHeldNotes().empty());
    const auto notes = clipNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].note, 64);
    EXPECT_DOUBLE_EQ (notes[0].end, playhead) << "closed at the transport position";
    EXPECT_EQ (refreshes, 1) << "the piano roll follows";

    renderBlocks (engine, 1, block);
    EXPECT_EQ (instrument->held[64], 0) << "the note-off reached the track";

    // Arming again first makes the next call a real disarm, this time with no held note.
    recording.handleArmedTracksChanged (armedState ({true, false}));
    recording.handleArmedTracksChanged (armedState ({false, false}));
    EXPECT_EQ (refreshes, 1) << "nothing held: nothing to close";
}

TEST (MidiRecordingController, NotesPairNewestFirstAndKeepToTheClip)
{
    Track track;
    TrackContent clip;
    Virodad::MidiRecordingController recorder;
    // Set by hand, since this test has neither a transport nor a ring to start the recorder.
    recorder.active = true;
    // Track 3 records into a clip that starts at beat 4, so a message at song beat 5.0 lands at
    // 1.0 in the clip.
    recorder.lanes = {{3, &track, &clip, 4.0}};

    const auto on = [] (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8)100); };
    const auto off = [] (int note) { return juce::MidiMessage::noteOff (1, note); };
    // Two notes of the same pitch are now held. The note-off at 6.0 ends the newer one, giving 1.5
    // to 2.0, and the one at 7.0 the older, giving 1.0 to 3.0.
    recorder.recordTrackInputMessage (3, on (60), 5.0, {});
    recorder.recordTrackInputMessage (3, on (60), 5.5, {});
    recorder.recordTrackInputMessage (3, off (60), 6.0, {}); // ends the 5.5 one
    recorder.recordTrackInputMessage (3, off (60), 7.0, {}); // then the 5.0 one
    recorder.recordTrackInputMessage (3, off (61), 7.0, {}); // nothing held: ignored
    recorder.recordTrackInputMessage (3, on (62), 3.9, {});  // 0.1 beat early: at 0
    recorder.recordTrackInputMessage (3, off (62), 4.25, {});
    recorder.recordTrackInputMessage (3, on (65), 5.0, {});
    recorder.recordTrackInputMessage (3, off (65), 5.0, {}); // zero length: 1/32 beat
    // Clip beat -0.3 is too early to be moved to 0 as -0.1 was. The note-off that follows finds
    // nothing held and adds nothing.
    recorder.recordTrackInputMessage (3, on (63), 3.7, {});  // 0.3 beat early: dropped
    recorder.recordTrackInputMessage (3, off (63), 4.5, {});
    // Without a lane the note has no clip to go to, but it is still tracked as held, as the last
    // two checks show.
    recorder.recordTrackInputMessage (2, on (64), 5.0, {}); // another track: no lane

    std::vector<std::tuple<int, double, double>> notes;
    for (const auto* holder : clip.notes)
        if (holder->message.isNoteOn())
            notes.emplace_back (holder->message.getNoteNumber(), holder->message.getTimeStamp(),
                                holder->noteOffObject->message.getTimeStamp());
    // Sorted by pitch and then start, so the comparison does not depend on the order in which the
    // notes were added.
    std::sort (notes.begin(), notes.end());
    const std::vector<std::tuple<int, double, double>> expected{
        {60, 1.0, 3.0}, {60, 1.5, 2.0}, {62, 0.0, 0.25}, {65, 1.0, 1.0 + 1.0 / 32.0}};
    EXPECT_EQ (notes, expected);
    EXPECT_DOUBLE_EQ (clip.lengthBeats, 4.0);
    ASSERT_EQ (recorder.getHeldNotes().size(), 1u);
    EXPECT_EQ (recorder.getHeldNotesForTrack (2).front().note, 64);
}

//==============================================================================
namespace
{
// JUCE delivers device messages on a thread of its own, so the list is read and written under the
// lock.
struct CollectedMidi
{
    juce::CriticalSection lock;
    std::vector<std::pair<juce::MidiMessage, juce::String>> messages;
};
} // namespace

TEST (MidiController, NoDevicesOpensNothingAndFailuresAreListedOnce)
{
    MidiController controller;
    juce::String failures;
    controller.onOpenFailed = [&] (const juce::String& text) { failures = text; };

    // Replaces the system's device list, so the result does not depend on what is plugged into the
    // machine.
    controller.availableInputs = [] { return juce::Array<juce::MidiDeviceInfo>(); };
    controller.openMidiInputs ({{"a", "Keys A", true, 1, {}}});
    EXPECT_TRUE (controller.snapshotMidiInputEntries().empty());
    EXPECT_TRUE (failures.isEmpty()) << "a device the system does not offer is not reported";

    // Offered but cannot be opened: both listed in one message, a duplicate once.
    controller.availableInputs = []
    {
        juce::Array<juce::MidiDeviceInfo> list;
        list.add ({"Ghost A", "ghost-a"});
        list.add ({"Ghost B", "ghost-b"});
        return list;
    };
    // The nameless port is reported by its identifier. The last one is switched off and is not
    // mentioned.
    controller.openMidiInputs ({{"ghost-a", "Ghost A", true, 1, {}},
                                {"ghost-a", "Ghost A", true, 1, {}},
                                {"ghost-b", "", true, 0, {}},
                                {"ghost-c", "Off", false, 1, {}}});
    EXPECT_EQ (failures, "Failed to open MIDI input(s):\nGhost A\nghost-b");
    EXPECT_TRUE (controller.snapshotMidiInputEntries().empty());
}

TEST (MidiController, AVirtualDeviceDeliversItsMessagesWithItsName)
{
    auto output = juce::MidiOutput::createNewDevice ("Virodad test keys");
    if (output == nullptr)
        GTEST_SKIP() << "no ALSA sequencer here";

    juce::String id;
    for (const auto& info : juce::MidiInput::getAvailableDevices())
        if (info.name.contains ("Virodad test keys"))
            id = info.identifier;
    if (id.isEmpty())
        GTEST_SKIP() << "the virtual device is not listed as an input";

    // Declared before the controller and so destroyed after it: the callback has a live list for
    // as long as the controller exists.
    CollectedMidi collected;
    MidiController controller;
    controller.onMessageFromDevice = [&] (const juce::MidiMessage& m, const juce::String& name, int)
    {
        const juce::ScopedLock sl (collected.lock);
        collected.messages.emplace_back (m, name);
    };
    const std::vector<Virodad::ConfiguredMidiPort> configured{{id, "Keys", true, 1, {}}};
    controller.openMidiInputs (configured);
    ASSERT_EQ (controller.snapshotMidiInputEntries().size(), 1u);
    controller.openMidiInputs (configured); // kept open, not reopened
    ASSERT_EQ (controller.snapshotMidiInputEntries().size(), 1u);

    output->sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100));
    // Waits up to 200 x 10 ms = 2 s. The lock is let go before each sleep, or the callback could
    // not add the message.
    for (int i = 0; i < 200; ++i)
    {
        {
            const juce::ScopedLock sl (collected.lock);
            if (!collected.messages.empty())
                break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    const juce::ScopedLock sl (collected.lock);
    ASSERT_EQ (collected.messages.size(), 1u);
    EXPECT_TRUE (collected.messages[0].first.isNoteOn());
    // The port is configured as "Keys", but the callback gets the name the system gives the
    // device.
    EXPECT_TRUE (collected.messages[0].second.contains ("Virodad test keys"));

    controller.openMidiInputs ({}); // closes it
    EXPECT_TRUE (controller.snapshotMidiInputEntries().empty());
}
