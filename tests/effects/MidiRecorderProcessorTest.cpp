/*
 * Drives the MIDI recorder block by block and checks what it captures, plays back, stores in its
 * state and sends as backups. Render feeds timed events into blocks of 480 samples, moves the
 * transport on while it plays, and keeps both the output and a count of the blocks that broke the
 * real-time rules. Control calls such as beginRecording, setPlaying and finishRecording go between
 * those blocks on the same thread; the last test instead makes them while a second thread renders.
 * Clearing the state-dirty flag tells the recorder that its take has been stored, which decides
 * whether a later setState may replace that take.
 */
#include "effects/midirecorder/MidiRecorderMidiProcessor.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using Virodad::MidiRecorder::Take;
using Virodad::MidiRecorder::TakeNote;

constexpr double rate = 48000.0;
constexpr int block = 480; // 10 ms

juce::var stateWith (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The returned var holds a counted reference to this object, so the object is freed with the
    // last var that refers to it and needs no delete.
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        o->setProperty (key, value);
    return juce::var (o);
}

// Used for input and output alike. The block number counts from the start of the Render, so the
// absolute position is block * 480 + sample: block 2, sample 240 is sample 1200.
struct Event
{
    int block = 0, sample = 0;
    juce::MidiMessage message;
};

// Blocks through the recorder with the real-time checker armed; collects the output.
struct Render
{
    MidiRecorderMidiProcessor& recorder;
    double bpm = 120.0;
    TransportInfo transport;
    // Runs on across calls to blocks(), so input events are addressed by absolute block number.
    // After 5 rendered blocks, an event for block 6 lands in the second block of the next call.
    int blockIndex = 0;
    long long dirty = 0;
    std::vector<Event> output;

    // Renders n blocks and gives each one the events whose block number matches. Events outside
    // the rendered span are skipped without a message.
    void blocks (int n, const std::vector<Event>& input = {})
    {
        for (int b = 0; b < n; ++b, ++blockIndex)
        {
            juce::MidiBuffer midi;
            // Space is reserved before the checker is armed, so that adding events to the buffer
            // inside the checked section need not allocate.
            midi.ensureSize (8192);
            for (const auto& e : input)
                if (e.block == blockIndex)
                    midi.addEvent (e.message, e.sample);
            {
                // The inner scope keeps the checker to the two recorder calls. Collecting the
                // output below grows a vector, which would otherwise be counted against the
                // recorder.
                VirodadTest::RealtimeChecker armed;
                recorder.setTransportInfo (transport);
                recorder.processMidi (midi, bpm, transport.beatPosition, block);
                // Counts blocks with at least one violation, not the violations themselves.
                dirty += armed.counts().clean() ? 0 : 1;
            }
            // The buffer is processed in place, so whatever the recorder leaves in it is taken as
            // output.
            for (const auto m : midi)
                output.push_back ({blockIndex, m.samplePosition, m.getMessage()});
            // The beat moves on after the block, so the recorder sees the beat of the block's
            // first sample. At 120 BPM a block adds 480 * 120 / (48000 * 60) = 0.02 beats. A
            // count-in with playing set moves it too.
            if (transport.playing)
                transport.beatPosition += block * bpm / (rate * 60.0);
        }
    }

    std::vector<Event> added (int fromBlock = 0) const
    {
        std::vector<Event> out;
        for (const auto& e : output)
            if (e.block >= fromBlock)
                out.push_back (e);
        return out;
    }
};

// The fields are note, velocity, channel, start beat and length in beats: the second note sounds
// on channel 2 from beat 1.5 to beat 2.0.
Take twoNotes()
{
    return {{60, 100, 1, 0.0, 1.0}, {64, 90, 2, 1.5, 0.5}};
}
} // namespace

TEST (MidiRecorderState, ReadsClampedAndWritesOptionalKeysOnlyWhenSet)
{
    struct Case
    {
        const char* json;
        const char* written;
    };
    // The text is compared exactly, so the order of the keys counts as well. Out-of-range numbers
    // go to the nearest limit (mode 7 to 2, width 2000 to 900), a negative start beat is treated
    // as not set, and unknown keys are dropped.
    const Case cases[] = {
        {"{}", R"({"name": "MIDI Take", "recordMode": 0, "maxSeconds": 600, "extraWidth": 0})"},
        {R"({"recordMode":7,"maxSeconds":-3,"extraWidth":2000})",
         R"({"name": "MIDI Take", "recordMode": 2, "maxSeconds": 0, "extraWidth": 900})"},
        {R"({"maxSeconds":99999,"loopPlayback":true,"recordStartBeat":8.5,"takeData":"60,0,960,100"})",
         R"({"name": "MIDI Take", "recordMode": 0, "maxSeconds": 3600, "extraWidth": 0, "loopPlayback": true, "recordStartBeat": 8.5, "takeData": "60,0,960,100"})"},
        {R"({"name":"Riff","recordStartBeat":-4,"unknown":1})",
         R"({"name": "Riff", "recordMode": 0, "maxSeconds": 600, "extraWidth": 0})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (juce::JSON::toString (MidiRecorderMidiState::fromVar (juce::JSON::parse (c.json)).toVar(), true)
                       .toStdString(),
                   std::string (c.written))
            << c.json;
}

TEST (MidiRecorderProcessor, CaptureBufferSizes)
{
    // The 60 s case works out at 256 events per second. At that rate 10 s would need 2560 and is
    // raised to the minimum of 4096, while 3600 s would need 921600 and is held to 524288. Zero
    // means no time limit and gets the maximum.
    const std::pair<double, int> cases[] = {{0.0, 524288}, {10.0, 4096}, {60.0, 15360}, {3600.0, 524288}, {0.5, 4096}};
    for (const auto& [seconds, events] : cases)
        EXPECT_EQ (MidiRecorderMidiProcessor::captureCapacityFor (seconds), events) << seconds;
}

// Each captured message takes its beat and four bytes: arming a recorder
// without a time limit sets aside at most 8 MiB.
TEST (MidiRecorderProcessor, AnUnlimitedCaptureBufferStaysWithinEightMebibytes)
{
    MidiRecorderMidiProcessor recorder;
    recorder.setState (stateWith ({{"maxSeconds", 0}}));
    ASSERT_TRUE (recorder.beginRecording());
    ASSERT_EQ (recorder.getCaptureCapacity(), 524288);
    // 8 MiB over 524288 events leaves 16 bytes for each CaptureEvent, so a struct that grows
    // beyond that fails here.
    EXPECT_LE ((size_t) recorder.getCaptureCapacity() * sizeof (MidiRecorderMidiProcessor::CaptureEvent), (size_t) 8 << 20);
    recorder.finishRecording();
}

TEST (MidiRecorderProcessor, ManualTakeTimesNotesFromTheSampleClockAtEachTempo)
{
    for (const double bpm : {120.0, 90.0})
    {
        MidiRecorderMidiProcessor recorder;
        recorder.prepareToPlay (rate);
        Render render{recorder, bpm};
        ASSERT_TRUE (recorder.beginRecording());
        // An armed recorder counts as pending service. The check after the loop expects 0 again,
        // once both recorders have stored their state and been destroyed.
        EXPECT_GT (MidiRecorderMidiProcessor::pendingServiceCount(), 0);
        // Note 60 at sample 240 of block 2 (1200 samples from the start), off at block 52.
        render.blocks (60, {{2, 240, juce::MidiMessage::noteOn (1, 60, (uint8_t) 100)},
                            {52, 0, juce::MidiMessage::noteOff (1, 60)},
                            {10, 0, juce::MidiMessage::pitchWheel (1, 9000)}});
        recorder.finishRecording();
        EXPECT_EQ (render.dirty, 0) << "the capture allocated, freed, locked or waited";
        // At 120 BPM the note starts at 1200 / 24000 = 0.05 beats and lasts 23760 / 24000 = 0.99
        // beats. At 90 BPM the same samples give 0.0375 and 0.7425. The pitch wheel message adds
        // no note to the take.
        const double beatsPerSample = bpm / (rate * 60.0);
        const auto take = recorder.getTake();
        ASSERT_EQ (take->size(), 1u);
        EXPECT_NEAR ((*take)[0].start, 1200 * beatsPerSample, 1e-9);
        EXPECT_NEAR ((*take)[0].length, (52 * block - 1200) * beatsPerSample, 1e-9);
        EXPECT_EQ (recorder.getStateRecord().recordStartBeat, -1.0) << "the transport was stopped";
        EXPECT_TRUE (recorder.isStateDirty());
        EXPECT_EQ (recorder.getState()["takeData"].toString(),
                   Virodad::MidiRecorder::encodeTakeData (*take));
        recorder.setStateDirty (false);
    }
    EXPECT_EQ (MidiRecorderMidiProcessor::pendingServiceCount(), 0);
}

TEST (MidiRecorderProcessor, RecordModesStartAndEndTheCapture)
{
    // On play: nothing until the transport rolls; a count-in does not roll; stopping ends the take.
    {
        MidiRecorderMidiProcessor recorder;
        recorder.prepareToPlay (rate);
        recorder.setState (stateWith ({{"recordMode", 1}}));
        Render render{recorder};
        ASSERT_TRUE (recorder.beginRecording());
        // Note 50 arrives while the transport is stopped and must not show up in the take, which
        // is checked further down to hold note 62 alone.
        render.blocks (3, {{1, 0, juce::MidiMessage::noteOn (1, 50, (uint8_t) 90)}});
        EXPECT_FALSE (recorder.isCapturing());
        render.transport.playing = true;
        render.transport.countIn = true;
        render.blocks (2);
        EXPECT_FALSE (recorder.isCapturing()) << "a count-in is not rolling";
        render.transport.countIn = false;
        // Set after the count-in because Render moves the beat during it. The first rolling block
        // must start at exactly 16.0, which becomes the take's start beat.
        render.transport.beatPosition = 16.0;
        render.blocks (10, {{6, 0, juce::MidiMessage::noteOn (1, 62, (uint8_t) 90)}});
        EXPECT_TRUE (recorder.isCapturing());
        render.transport.playing = false;
        // The recorder learns of the stop from the transport of the next block, so one more block
        // has to run before the end is pending.
        render.blocks (1);
        EXPECT_TRUE (recorder.isEndPending());
        // The take is read only after this call has completed the pending end. Note 62 never got a
        // note-off and still counts as a note.
        EXPECT_TRUE (recorder.finishRecordingIfPending());
        ASSERT_EQ (recorder.getTake()->size(), 1u);
        EXPECT_EQ ((*recorder.getTake())[0].note, 62);
        EXPECT_EQ (recorder.getStateRecord().recordStartBeat, 16.0);
        recorder.setStateDirty (false);
    }
    // On first note: the whole block of the first note-on is captured; velocity 0 is a note-off.
    {
        MidiRecorderMidiProcessor recorder;
        recorder.prepareToPlay (rate);
        recorder.setState (stateWith ({{"recordMode", 2}}));
        Render render{recorder};
        render.transport.playing = true;
        render.transport.beatPosition = 4.0;
        ASSERT_TRUE (recorder.beginRecording());
        // The controllers in blocks 1 and 2 do not start the capture. Block 2 does, because it
        // holds the first real note-on, and the capture then begins at sample 0 of that block
        // rather than at sample 100.
        render.blocks (4, {{1, 0, juce::MidiMessage::controllerEvent (1, 123, 0)},
                           {2, 10, juce::MidiMessage::controllerEvent (1, 123, 0)},
                           {2, 100, juce::MidiMessage::noteOn (1, 67, (uint8_t) 80)},
                           {3, 0, juce::MidiMessage::noteOn (1, 67, (uint8_t) 0)}});
        // Blocks 2 and 3 are captured: 960 samples at 2 beats per second are 0.04 beats.
        EXPECT_NEAR (recorder.getBeatsCaptured(), 2 * block * 2.0 / rate, 1e-9);
        recorder.finishRecording();
        ASSERT_EQ (recorder.getTake()->size(), 1u);
        const auto& n = (*recorder.getTake())[0];
        EXPECT_NEAR (n.start, 100 * 2.0 / rate, 1e-9);
        EXPECT_EQ (n.length, Virodad::MidiRecorder::shortestNote) << "380 samples are shorter than 1/32 beat";
        // Blocks 0 and 1 passed before the capture began, so the start beat is 4.0 + 0.04 = 4.04.
        EXPECT_NEAR (recorder.getStateRecord().recordStartBeat, 4.0 + 2 * block * 2.0 / rate, 1e-9);
        recorder.setStateDirty (false);
    }
}

TEST (MidiRecorderProcessor, TimeLimitAndFullBufferEndTheTake)
{
    {
        MidiRecorderMidiProcessor recorder;
        recorder.prepareToPlay (rate);
        recorder.setState (stateWith ({{"maxSeconds", 1}}));
        Render render{recorder};
        ASSERT_TRUE (recorder.beginRecording());
        render.blocks (99, {{0, 0, juce::MidiMessage::noteOn (1, 60, (uint8_t) 100)}});
        // 99 blocks are 0.99 s, just below the limit of 1 s. A few single blocks follow until the
        // end is pending, so the test does not depend on how the sum of block times rounds.
        for (int b = 0; b < 3 && !recorder.isEndPending(); ++b)
            render.blocks (1);
        EXPECT_TRUE (recorder.isEndPending());
        EXPECT_FALSE (recorder.hasReachedLimit()) << "a time limit is not a full buffer";
        const double seconds = recorder.getSecondsCaptured();
        EXPECT_GE (seconds, 1.0);
        // Blocks are 0.01 s long, so the bound of 1.015 s lets the capture run over by one block
        // at most.
        EXPECT_LT (seconds, 1.0 + 1.5 * block / rate);
        render.blocks (5);
        EXPECT_EQ (recorder.getSecondsCaptured(), seconds) << "the capture stopped at the limit";
        recorder.finishRecording();
        ASSERT_EQ (recorder.getTake()->size(), 1u);
        EXPECT_NEAR ((*recorder.getTake())[0].length, seconds * 2.0, 1e-9) << "held to the capture's end";
        recorder.setStateDirty (false);
    }
    {
        MidiRecorderMidiProcessor recorder;
        recorder.prepareToPlay (rate);
        recorder.setState (stateWith ({{"maxSeconds", 10}}));
        Render render{recorder};
        ASSERT_TRUE (recorder.beginRecording());
        ASSERT_EQ (recorder.getCaptureCapacity(), 4096);
        std::vector<Event> flood;
        // 2100 note pairs are 4200 events, more than the 4096 the buffer holds. They fit into 21
        // blocks, about 0.2 s, so the time limit of 10 s cannot be what ends this take.
        for (int i = 0; i < 2100; ++i)
        {
            // Each note-off falls on the sample of the next note-on. MidiBuffer keeps the order of
            // insertion at equal positions, so the old note ends before the same pitch starts
            // again.
            flood.push_back ({i / 100, i % 100, juce::MidiMessage::noteOn (1, 60, (uint8_t) 100)});
            flood.push_back ({i / 100, i % 100 + 1, juce::MidiMessage::noteOff (1, 60)});
        }
        render.blocks (25, flood);
        EXPECT_EQ (render.dirty, 0);
        EXPECT_TRUE (recorder.hasReachedLimit());
        recorder.finishRecording();
        // 4096 stored events make 2048 complete on/off pairs.
        EXPECT_EQ (recorder.getTake()->size(), 2048u);
        recorder.setStateDirty (false);
    }
}

TEST (MidiRecorderProcessor, AnEmptyRecordingMarksTheTakeAndLeavesNoStartBeat)
{
    MidiRecorderMidiProcessor recorder;
    recorder.prepareToPlay (rate);
    Render render{recorder};
    render.transport.playing = true;
    ASSERT_TRUE (recorder.beginRecording());
    // A pitch wheel message is captured material but not a note, so the take stays empty. The
    // transport is rolling, so a take with notes would have had a start beat.
    render.blocks (5, {{1, 0, juce::MidiMessage::pitchWheel (1, 100)}});
    recorder.finishRecording();
    EXPECT_TRUE (recorder.getTake()->empty());
    // The marker holds the revision of the take that came out empty; being equal to the current
    // revision, it refers to this take and not to an earlier one.
    EXPECT_EQ (recorder.getEmptyTakeMarker(), recorder.getTakeRevision());
    EXPECT_FALSE (recorder.getState().hasProperty ("recordStartBeat"));
    recorder.setStateDirty (false);
}

TEST (MidiRecorderProcessor, IncomingStateDoesNotOverwriteANewerTake)
{
    MidiRecorderMidiProcessor recorder;
    recorder.setState (stateWith ({{"takeData", "60,0,960,100"}, {"name", "Doc"}}));
    ASSERT_EQ (recorder.getTake()->size(), 1u);
    ASSERT_TRUE (recorder.loadTake (twoNotes(), "Mine"));
    // loadTake has left the state dirty. While it is, the notes and the name of the loaded take
    // win over the incoming state, but a setting such as loopPlayback is still taken over.
    recorder.setState (stateWith ({{"takeData", "61,0,960,100"}, {"loopPlayback", true}}));
    EXPECT_EQ (recorder.getTake()->size(), 2u) << "the document has not seen the loaded take";
    EXPECT_TRUE (recorder.getStateRecord().loopPlayback) << "settings still apply";
    EXPECT_EQ (recorder.getStateRecord().name, "Mine");
    // From here on the loaded take counts as stored, so the same takeData that was refused above
    // now replaces it.
    recorder.setStateDirty (false);
    recorder.setState (stateWith ({{"takeData", "61,0,960,100"}}));
    ASSERT_EQ (recorder.getTake()->size(), 1u);
    EXPECT_EQ ((*recorder.getTake())[0].note, 61);

    // Arming swaps the one-note take for an empty one, and neither setState nor loadTake can put
    // notes into it while the recording runs.
    ASSERT_TRUE (recorder.beginRecording());
    recorder.setState (stateWith ({{"takeData", "62,0,960,100"}}));
    EXPECT_TRUE (recorder.getTake()->empty()) << "a running recording keeps its take";
    EXPECT_FALSE (recorder.loadTake (twoNotes(), "x")) << "no load while armed";
    recorder.clearTake();
    recorder.setStateDirty (false);
}

TEST (MidiRecorderProcessor, PlaybackPlaysTheTakeSampleExactAndEnds)
{
    MidiRecorderMidiProcessor recorder;
    recorder.prepareToPlay (rate);
    ASSERT_TRUE (recorder.loadTake (twoNotes(), "T"));
    recorder.setStateDirty (false);
    Render render{recorder};
    recorder.setPlaying (true);
    // 120 blocks are 2.4 beats, enough to pass the end of the take at beat 2.0. The transport
    // stays stopped, which shows that playback runs on its own clock.
    render.blocks (120);
    EXPECT_EQ (render.dirty, 0);
    // 120 BPM at 48 kHz: a beat is 24000 samples = 50 blocks.
    const auto out = render.added();
    ASSERT_EQ (out.size(), 4u);
    EXPECT_TRUE (out[0].message.isNoteOn() && out[0].message.getNoteNumber() == 60);
    EXPECT_EQ (out[0].block * block + out[0].sample, 0);
    EXPECT_TRUE (out[1].message.isNoteOff() && out[1].message.getNoteNumber() == 60);
    EXPECT_EQ (out[1].block * block + out[1].sample, 24000);
    EXPECT_TRUE (out[2].message.isNoteOn() && out[2].message.getNoteNumber() == 64 && out[2].message.getChannel() == 2);
    EXPECT_EQ (out[2].block * block + out[2].sample, 36000);
    EXPECT_EQ (out[3].block * block + out[3].sample, 48000);
    // Playback stops by itself after the last note, without setPlaying (false). The finished
    // signal is raised for it, and the position of -1 means there is nothing to display.
    EXPECT_FALSE (recorder.isPlaying());
    EXPECT_TRUE (recorder.takePlaybackFinished());
    EXPECT_EQ (recorder.getDisplayPosition(), -1.0);
}

TEST (MidiRecorderProcessor, PauseSeekAndStop)
{
    MidiRecorderMidiProcessor recorder;
    recorder.prepareToPlay (rate);
    ASSERT_TRUE (recorder.loadTake ({{60, 100, 1, 0.0, 8.0}}, "T"));
    recorder.setStateDirty (false);
    Render render{recorder};
    recorder.seekPlayback (2.0);
    EXPECT_EQ (recorder.getPausedBeat(), -1.0) << "a seek while stopped changes nothing";
    recorder.setPlaying (true);
    // 25 blocks are 12000 samples, half a beat at 120 BPM, and that is the beat the pause must
    // hold.
    render.blocks (25);
    recorder.pausePlayback();
    EXPECT_NEAR (recorder.getPausedBeat(), 0.5, 1e-9);
    recorder.seekPlayback (3.0);
    EXPECT_EQ (recorder.getPausedBeat(), 3.0);
    recorder.setPlaying (true);
    EXPECT_EQ (recorder.getDisplayPosition(), 3.0) << "play after pause continues";
    render.blocks (1);
    recorder.pausePlayback();
    // Stopping while paused drops the held position. Without this call, the next setPlaying (true)
    // would go on from the pause as it did above.
    recorder.setPlaying (false);
    recorder.setPlaying (true);
    EXPECT_EQ (recorder.getDisplayPosition(), 0.0) << "stop after pause starts again at 0";
}

TEST (MidiRecorderProcessor, LoopPlaybackWrapsAtTheRoundedLengthWithOffsets)
{
    MidiRecorderMidiProcessor recorder;
    recorder.prepareToPlay (rate);
    recorder.setState (stateWith ({{"loopPlayback", true}}));
    ASSERT_TRUE (recorder.loadTake ({{60, 100, 1, 0.0, 1.0}, {62, 100, 1, 3.0, 0.75}}, "T"));
    recorder.setStateDirty (false);
    // The last note ends at beat 3.75, and the loop is rounded to 4.0 beats, so a quarter beat of
    // silence comes before the wrap.
    EXPECT_EQ (recorder.getLoopLength(), 4.0);
    Render render{recorder};
    recorder.setPlaying (true);
    render.blocks (250); // 5 beats: one wrap at beat 4 (sample 96000)
    std::vector<int> ons;
    for (const auto& e : render.added())
        if (e.message.isNoteOn())
            ons.push_back (e.block * block + e.sample);
    // Beat 3 is sample 72000 and the wrap at beat 4 is sample 96000, where note 60 starts again.
    // Note 62 would follow at 168000, past the 120000 rendered samples.
    EXPECT_EQ (ons, (std::vector<int>{0, 72000, 96000}));
    EXPECT_TRUE (recorder.isPlaying());

    // A loop much shorter than a block wraps at most 8 times in it.
    MidiRecorderMidiProcessor shortLoop;
    shortLoop.prepareToPlay (rate);
    shortLoop.setState (stateWith ({{"loopPlayback", true}}));
    ASSERT_TRUE (shortLoop.loadTake ({{60, 100, 1, 0.0, 0.1}}, "T"));
    shortLoop.setStateDirty (false);
    // At this tempo a block of 480 samples spans about 167 beats, so the limit on wraps is reached
    // within one block.
    Render fast{shortLoop, 1000000.0};
    shortLoop.setPlaying (true);
    fast.blocks (1);
    int onsInBlock = 0;
    for (const auto& e : fast.added())
        onsInBlock += e.message.isNoteOn() ? 1 : 0;
    EXPECT_EQ (onsInBlock, 8);
}

TEST (MidiRecorderProcessor, MoreThanSixtyFourNotesAreNotPlayed)
{
    Take chord;
    for (int i = 0; i < 70; ++i)
        chord.push_back ({i, 100, 1, 0.0, 1.0});
    MidiRecorderMidiProcessor recorder;
    recorder.prepareToPlay (rate);
    ASSERT_TRUE (recorder.loadTake (chord, "T"));
    recorder.setStateDirty (false);
    Render render{recorder};
    recorder.setPlaying (true);
    render.blocks (1);
    // All 70 notes start at beat 0 and last 50 blocks, so the first block holds note-ons only, and
    // the count of events is the count of notes started.
    EXPECT_EQ (render.added().size(), 64u);
}

TEST (MidiRecorderProcessor, OfflineExportNeitherCapturesNorPlays)
{
    MidiRecorderMidiProcessor recorder;
    recorder.prepareToPlay (rate);
    ASSERT_TRUE (recorder.loadTake (twoNotes(), "T"));
    recorder.setStateDirty (false);
    Render render{recorder};
    render.transport.offlineExport = true;
    recorder.setPlaying (true);
    render.blocks (5);
    EXPECT_TRUE (render.added().empty());
    recorder.setPlaying (false);
    ASSERT_TRUE (recorder.beginRecording());
    render.blocks (5, {{1, 0, juce::MidiMessage::noteOn (1, 60, (uint8_t) 100)}});
    // The capture clock does not move during an export, even though the recorder is armed.
    EXPECT_EQ (recorder.getSecondsCaptured(), 0.0);
    recorder.clearTake();
    recorder.setStateDirty (false);
}

TEST (MidiRecorderProcessor, LivePreviewAndBackupsFollowTheCapture)
{
    std::vector<MidiRecorderMidiProcessor::TakeBackup> backups;
    // The sink is shared by all recorders, so the one that was installed before is kept and put
    // back at the end. The lambda writes into the local vector, which therefore has to outlive the
    // recorder.
    auto previous = MidiRecorderMidiProcessor::installBackupSink (
        [&] (const MidiRecorderMidiProcessor::TakeBackup& b) { backups.push_back (b); });
    {
        MidiRecorderMidiProcessor recorder;
        recorder.prepareToPlay (rate);
        Render render{recorder};
        ASSERT_TRUE (recorder.beginRecording());
        EXPECT_TRUE (recorder.needsBackupTarget());
        recorder.setBackupTarget ("/tmp/backup.mid", "Lead");
        EXPECT_FALSE (recorder.needsBackupTarget());
        // The note-on has no note-off, so this one held note is what the preview and the later
        // backups contain.
        render.blocks (20, {{1, 0, juce::MidiMessage::noteOn (1, 60, (uint8_t) 100)}});
        const int before = recorder.getViewRevision();
        EXPECT_TRUE (recorder.refreshLivePreview());
        EXPECT_EQ (recorder.getViewRevision(), before + 1);
        ASSERT_EQ (recorder.getTake()->size(), 1u) << "the held note is drawn to the current beat";
        EXPECT_FALSE (recorder.refreshLivePreview()) << "not within 0.1 s of capture time";

        // 40 s of capture: backups at 15 s and 30 s, then the final one.
        for (int second = 0; second < 40; ++second)
        {
            // 100 blocks are one second of capture. With the 0.2 s rendered above the capture ends
            // at 40.2 s, before a third interval of 15 s is over.
            render.blocks (100);
            recorder.backupIfDueUnforced();
        }
        EXPECT_EQ (backups.size(), 2u);
        recorder.finishRecording();
        ASSERT_EQ (backups.size(), 3u);
        for (const auto& b : backups)
        {
            EXPECT_EQ (b.file, "/tmp/backup.mid");
            EXPECT_EQ (b.name, "Lead");
            EXPECT_EQ (b.take->size(), 1u);
        }
        recorder.setStateDirty (false);

        // A recording that captured nothing sends no backup.
        backups.clear();
        ASSERT_TRUE (recorder.beginRecording());
        render.blocks (10);
        // Even a forced backup reports false when there are no notes to save.
        EXPECT_FALSE (recorder.backupIfDue (true));
        recorder.finishRecording();
        EXPECT_TRUE (backups.empty());
        recorder.setStateDirty (false);

        // The destructor sends the take-so-far of a running recording.
        ASSERT_TRUE (recorder.beginRecording());
        // The block counter has long moved on, so the event is placed relative to it, in the
        // second of the three blocks.
        render.blocks (3, {{render.blockIndex + 1, 0, juce::MidiMessage::noteOn (1, 70, (uint8_t) 100)}});
    }
    // Checked outside the scope because the recorder must be destroyed first. The list was cleared
    // and the empty recording added nothing, so the one entry comes from the destructor.
    EXPECT_EQ (backups.size(), 1u);
    EXPECT_EQ (MidiRecorderMidiProcessor::pendingServiceCount(), 0);
    MidiRecorderMidiProcessor::installBackupSink (std::move (previous));
}

// Arming, stopping, clearing and replacing the take while another thread renders:
// the audio thread never sees freed memory (run under TSan and ASan too).
TEST (MidiRecorderProcessor, ArmingAndStoppingMidRender)
{
    MidiRecorderMidiProcessor recorder;
    recorder.prepareToPlay (rate);
    // With no time limit a capture runs until it is stopped, and looping keeps the take in use by
    // the audio thread while it is replaced.
    recorder.setState (stateWith ({{"loopPlayback", true}, {"maxSeconds", 0}}));
    std::atomic<bool> stop{false};
    std::atomic<long long> dirty{0};
    std::thread audio (
        [&]
        {
            TransportInfo transport;
            transport.playing = true;
            juce::MidiBuffer midi;
            // Reserved once before the loop. clear() keeps the storage, so refilling the buffer
            // does not allocate for each block.
            midi.ensureSize (65536);
            int n = 0;
            while (!stop.load())
            {
                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + n % 40, (uint8_t) 100), 0);
                midi.addEvent (juce::MidiMessage::noteOff (1, 40 + n % 40), 200);
                VirodadTest::RealtimeChecker armed;
                recorder.setTransportInfo (transport);
                recorder.processMidi (midi, 120.0, transport.beatPosition, 64);
                dirty += armed.counts().clean() ? 0 : 1;
                transport.beatPosition += 0.01;
                ++n;
                std::this_thread::sleep_for (std::chrono::microseconds (50)); // the device's block period, shortened
            }
        });
    for (int round = 0; round < 40; ++round)
    {
        // Arming must succeed in each round, including right after the previous round started
        // playback and then cleared or replaced the take.
        ASSERT_TRUE (recorder.beginRecording());
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        recorder.refreshLivePreview();
        recorder.finishRecording();
        recorder.setPlaying (true);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        recorder.seekPlayback (0.5);
        if (round % 3 == 0)
            recorder.clearTake();
        else
            recorder.loadTake (twoNotes(), "T");
    }
    // The thread must have ended before the recorder goes out of scope and before the total of
    // dirty blocks is read.
    stop = true;
    audio.join();
    recorder.setStateDirty (false);
    EXPECT_EQ (dirty.load(), 0);
}
