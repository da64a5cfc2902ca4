/*
 * Checks how live controller messages become automation, from the target id of a single message to
 * the lanes written into a clip during a take. The recording tests feed messages straight into a
 * MidiRecordingController through Recorder, without a window or an engine, and read the lanes back
 * from its clip. Message beats are counted on the timeline, while points in the clip count from
 * the lane's start at beat 8. The order of messages matters, since thinning and the detection of
 * per-note expression depend on what came before. The last two tests cover plain functions: the
 * live picture of held notes, and the lookup of lanes outside a take.
 */
#include "Common/TargetKeys.h"
#include "rack/ControllerTarget.h"
#include "shell/ControllerAutomation.h"
#include "shell/MidiRecordingController.h"

#include <gtest/gtest.h>

namespace
{
// The recorder's lane points at the track and clip beside it, so a Recorder must stay where it was
// built: a copy would still write into the first one's clip. Both are declared before the recorder
// and so outlive it.
struct Recorder
{
    Track track;
    TrackContent clip;
    Virodad::MidiRecordingController recorder;
    Recorder()
    {
        // The clip starts one beat long so that a test can see it grow. With the lane starting at
        // beat 8, a message at 9.0 lands at 1.0 in the clip.
        clip.lengthBeats = 1.0;
        recorder.active = true;
        recorder.lanes = {{0, &track, &clip, 8.0}};
    }
    void play (const juce::MidiMessage& m, double beat) { recorder.recordTrackInputMessage (0, m, beat, {}); }
    // Null when the clip has no such lane, which the tests use to show that nothing was recorded
    // or that a lane was removed.
    const AutomationLane* lane (const char* id) const { return clip.findClipAutomationLane (id); }
};
} // namespace

TEST (ControllerTarget, EachKindOfControllerDataHasItsId)
{
    struct Case
    {
        juce::MidiMessage message;
        const char* id;
        float value;
    };
    // Seven-bit data is divided by 127 and pitch by 16383, so both ends map to exactly 0 and 1,
    // while the wheel's centre, 8192, comes out just above one half. The channel does not enter
    // the id, but the note number of polyphonic aftertouch does. Controller 1 has a name of its
    // own instead of a number.
    const Case cases[] = {
        {juce::MidiMessage::controllerEvent (1, 1, 64), "instrument:midi:modwheel", 64.0f / 127.0f},
        {juce::MidiMessage::controllerEvent (5, 0, 127), "instrument:midi:cc:0", 1.0f},
        {juce::MidiMessage::controllerEvent (16, 74, 0), "instrument:midi:cc:74", 0.0f},
        {juce::MidiMessage::pitchWheel (1, 0), "instrument:midi:pitch", 0.0f},
        {juce::MidiMessage::pitchWheel (1, 16383), "instrument:midi:pitch", 1.0f},
        {juce::MidiMessage::pitchWheel (1, 8192), "instrument:midi:pitch", 8192.0f / 16383.0f},
        {juce::MidiMessage::channelPressureChange (3, 127), "instrument:midi:aftertouch", 1.0f},
        {juce::MidiMessage::aftertouchChange (1, 60, 127), "instrument:midi:poly_aftertouch:60", 1.0f},
    };
    for (const auto& c : cases)
    {
        juce::String id;
        // Starts outside the 0 to 1 range, so a value that was never written cannot pass for a
        // result.
        float value = -1.0f;
        ASSERT_TRUE (Virodad::controllerTargetFromMidi (c.message, id, value)) << c.id;
        EXPECT_EQ (id, c.id);
        EXPECT_FLOAT_EQ (value, c.value) << c.id;
        EXPECT_TRUE (Virodad::hasControllerTarget (c.message));
    }
    // Messages without a target must return false and leave both outputs as they were, which the
    // odd starting values make visible.
    juce::String id = "untouched";
    float value = 7.0f;
    EXPECT_FALSE (Virodad::controllerTargetFromMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), id, value));
    EXPECT_FALSE (Virodad::controllerTargetFromMidi (juce::MidiMessage::programChange (1, 3), id, value));
    EXPECT_EQ (id, "untouched");
    EXPECT_EQ (value, 7.0f);

    for (const auto* stepped : {"instrument:midi:modwheel", "instrument:midi:cc:7", "instrument:midi:cc:127"})
        EXPECT_TRUE (Virodad::isMidiControllerAutomationTarget (stepped)) << stepped;
    // Besides the smooth kinds, this covers malformed controller ids: no number, 128 as the first
    // number out of range, and a trailing letter.
    for (const auto* smooth : {"instrument:midi:pitch", "instrument:midi:cc:", "instrument:midi:cc:128", "instrument:midi:cc:7x",
                               "instrument:midi:aftertouch"})
        EXPECT_FALSE (Virodad::isMidiControllerAutomationTarget (smooth)) << smooth;
}

TEST (LiveControllerRecording, ControllersBecomeHeldStepsAndPitchSmoothPoints)
{
    Recorder r;
    r.play (juce::MidiMessage::controllerEvent (1, 1, 127), 9.0);
    r.play (juce::MidiMessage::controllerEvent (1, 7, 64), 9.5);
    r.play (juce::MidiMessage::pitchWheel (1, 16383), 10.25);
    r.play (juce::MidiMessage::controllerEvent (1, 1, 0), 7.7); // 0.3 beat before the clip: dropped
    r.play (juce::MidiMessage::controllerEvent (1, 1, 32), 7.9); // 0.1 before: at 0

    const auto* mod = r.lane ("instrument:midi:modwheel");
    ASSERT_NE (mod, nullptr);
    // The message at 7.9 was played last but comes first, pulled up to beat 0 and sorted ahead of
    // the one at 9.0, which sits at 1.0. The one at 7.7 left no point.
    ASSERT_EQ (mod->points.size(), 2u);
    EXPECT_DOUBLE_EQ (mod->points[0].beatPosition, 0.0);
    EXPECT_FLOAT_EQ (mod->points[0].value, 32.0f / 127.0f);
    EXPECT_DOUBLE_EQ (mod->points[1].beatPosition, 1.0);
    EXPECT_EQ (mod->points[1].shape, AutomationPoint::holdShape);

    const auto* volume = r.lane ("instrument:midi:cc:7");
    ASSERT_NE (volume, nullptr);
    EXPECT_EQ (volume->points.front().shape, AutomationPoint::holdShape);

    const auto* pitch = r.lane ("instrument:midi:pitch");
    ASSERT_NE (pitch, nullptr);
    EXPECT_EQ (pitch->points.front().shape, AutomationPoint::curveShape);
    EXPECT_FLOAT_EQ (pitch->points.front().value, 1.0f);
    // The pitch message at 10.25 lies 2.25 beats into the clip, so the length of 1.0 grows to the
    // next whole beat.
    EXPECT_DOUBLE_EQ (r.clip.lengthBeats, 3.0) << "ceil (2.25 + 0.001)";
}

TEST (LiveControllerRecording, DenseControllerDataIsThinned)
{
    Recorder r;
    r.play (juce::MidiMessage::pitchWheel (1, 8192), 8.0);
    r.play (juce::MidiMessage::pitchWheel (1, 9000), 8.0 + 1.0 / 2000.0); // inside 1/960: moves the last point
    r.play (juce::MidiMessage::pitchWheel (1, 9001), 8.0 + 1.0 / 500.0);  // a tiny change inside 1/240: dropped
    // 1/500 of a beat lies between the two limits, 1/960 and 1/240, so here the size of the change
    // decides: 9000 to 9001 is too small, 9000 to 12000 is not.
    r.play (juce::MidiMessage::pitchWheel (1, 12000), 8.0 + 1.0 / 500.0); // a real change: kept
    const auto* pitch = r.lane ("instrument:midi:pitch");
    ASSERT_NE (pitch, nullptr);
    ASSERT_EQ (pitch->points.size(), 2u);
    // The first point took the later value, 9000, but kept its place at beat 0.
    EXPECT_FLOAT_EQ (pitch->points[0].value, 9000.0f / 16383.0f);
    EXPECT_DOUBLE_EQ (pitch->points[0].beatPosition, 0.0);
    EXPECT_FLOAT_EQ (pitch->points[1].value, 12000.0f / 16383.0f);
}

TEST (LiveControllerRecording, ExpressionOnTwoChannelsIsNotRecordedButNotesAre)
{
    Recorder r;
    r.play (juce::MidiMessage::controllerEvent (2, 74, 10), 8.5);
    // The mod wheel on channel 1 does not count as expression, so channel 2 is still the only one
    // when the flag is checked.
    r.play (juce::MidiMessage::controllerEvent (1, 1, 10), 8.5);
    r.play (juce::MidiMessage::pitchWheel (2, 100), 9.0);
    EXPECT_FALSE (r.recorder.lanes[0].perNoteExpression) << "one channel so far";
    ASSERT_NE (r.lane ("instrument:midi:cc:74"), nullptr);
    // Pitch on a second channel marks the lane as per-note expression. The pitch and controller 74
    // lanes already recorded are then removed, not merely left to stop growing.
    r.play (juce::MidiMessage::pitchWheel (3, 200), 9.5);
    EXPECT_TRUE (r.recorder.lanes[0].perNoteExpression);
    EXPECT_EQ (r.lane ("instrument:midi:pitch"), nullptr);
    EXPECT_EQ (r.lane ("instrument:midi:cc:74"), nullptr);
    ASSERT_NE (r.lane ("instrument:midi:modwheel"), nullptr) << "other lanes stay";

    r.play (juce::MidiMessage::channelPressureChange (2, 50), 10.0);
    EXPECT_EQ (r.lane ("instrument:midi:aftertouch"), nullptr);
    r.play (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90), 10.0);
    r.play (juce::MidiMessage::noteOff (2, 60), 11.0);
    EXPECT_EQ (r.clip.notes.getNumEvents(), 2);
}

TEST (LiveControllerRecording, HeldNotesGrowWithThePlayhead)
{
    juce::MidiMessageSequence recorded;
    recorded.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 80), 0.0);
    recorded.addEvent (juce::MidiMessage::noteOff (1, 50), 1.0);
    // Links each note-on to its note-off, so the recorded note has a known end; the loop below
    // reads ends through noteOffObject.
    recorded.updateMatchedPairs();
    const std::vector<Virodad::MidiRecordingController::HeldNoteInfo> held{
        {60, 2, 10.0, 100, 0}, {61, 1, 7.5, 100, 0} /* 0.5 before the lane: left out */, {62, 1, 12.9, 0, 0}};
    // Held notes run to the playhead at 13.0, which is 5.0 in the clip. Note 60, held since 10.0,
    // thus spans 2.0 to 5.0. Note 62 has velocity 0 and is shown with 1, because a note-on with
    // velocity 0 means a note-off in MIDI.
    const auto shown = Virodad::buildLiveRecordingSequence (recorded, held, 8.0, 13.0);
    ASSERT_EQ (shown.getNumEvents(), 6);
    std::vector<std::tuple<int, double, double, int>> notes;
    for (const auto* e : shown)
        if (e->message.isNoteOn())
            notes.emplace_back (e->message.getNoteNumber(), e->message.getTimeStamp(),
                                e->noteOffObject->message.getTimeStamp(), e->message.getVelocity());
    // Sorted by pitch so that the comparison does not depend on the order of events in the
    // sequence.
    std::sort (notes.begin(), notes.end());
    const std::vector<std::tuple<int, double, double, int>> expected{
        {50, 0.0, 1.0, 80}, {60, 2.0, 5.0, 100}, {62, 4.9, 5.0, 1}};
    EXPECT_EQ (notes, expected);
}

TEST (LiveControllerRecording, OutsideATakeControllersFindTheirLanesMasterFirst)
{
    VirodadStore::AppState state;
    state.tracks.resize (3);
    VirodadStore::AutomationLaneState lane;
    lane.parameterId = "instrument:midi:modwheel";
    state.tracks[2].automationLanes.push_back (lane);
    state.tracks[0].automationLanes.push_back (lane);
    state.tracks[0].automationLanes.push_back (lane); // one index however many lanes
    state.project.masterAutomationLanes.push_back (lane);
    // -1 stands for the master and comes first; track indexes follow in rising order, although
    // track 2 got its lane before track 0. Track 1 has no lane and is left out.
    EXPECT_EQ (Virodad::controllerAutomationTargets (state, "instrument:midi:modwheel"), (std::vector<int>{-1, 0, 2}));
    EXPECT_TRUE (Virodad::controllerAutomationTargets (state, "instrument:midi:pitch").empty());
}
