/*
 * Runs marker, transport, undo-history and meter commands against a scripted host and checks the
 * replies, the store and the calls the host received. The fixture registers both command sets on
 * one executor, and run sends JSON text through it. TimelineHost supplies the play position and
 * recording flag as plain fields and records what the commands ask of it. Expected beats assume
 * the test project's tempo of 120 BPM, two beats a second.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/TimelineCommands.h"
#include "remote/commands/TrackPropertyCommands.h"
#include "store/json/ProjectJson.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

struct TimelineHost : TestHost
{
    double getPlayPositionSeconds() override { return playSeconds; }
    void movePlayheadTo (double beats) override { movedTo = beats; }
    bool isRecording() override { return recording; }
    // The two posted steps just note their name and leave the recording flag alone, so a test sets
    // that flag itself to choose the next branch.
    void stopPlaybackLater() override { actions.add ("stop"); }
    void toggleRecordingWithCountInLater() override { actions.add ("record"); }
    // Leaves value untouched for an id not in the registered list; otherwise it passes on whatever
    // registeredValue the test has set.
    RegisteredCommandOutcome runRegisteredCommand (const juce::String& id, const juce::var&, juce::var& value) override
    {
        if (! registered.contains (id))
            return RegisteredCommandOutcome::notRegistered;
        value = registeredValue;
        return RegisteredCommandOutcome::handled;
    }

    double playSeconds = 0.0;
    // Starts at -1, a place the position command does not produce since it clamps at 0, so a
    // missing call shows.
    double movedTo = -1.0;
    bool recording = false;
    juce::StringArray actions, registered;
    juce::var registeredValue;
};

struct TimelineFixture : ::testing::Test
{
    TimelineFixture()
    {
        addTimelineCommands (host.executor);
        addTrackPropertyCommands (host.executor);
    }
    juce::var run (const juce::String& method, const juce::String& params = "{}")
    {
        return host.executor.execute (method, parse (params));
    }
    // Reads through to the live store, so each call sees the markers after the latest command.
    const std::vector<VirodadStore::MarkerState>& markers() { return host.store.getState().project.markers; }

    TimelineHost host;
};

TEST_F (TimelineFixture, MarkersAreAddedSortedAndNamed)
{
    host.playSeconds = 4.0; // 8 beats at 120 BPM
    EXPECT_EQ (run ("marker.add")["data"]["beat"], juce::var (8.0));
    run ("marker.add", R"({"beat": 16, "name": "Chorus"})");
    run ("marker.add", R"({"beat": 4, "name": "Verse"})");
    // A second marker on the same beat is kept and sorts after the one already there.
    run ("marker.add", R"({"beat": 4, "name": "Second"})");
    // Beat -3 becomes 0 and sorts first, so this marker is also named "Marker 1", like the one
    // added at beat 8 when the list was empty. Marker names are therefore not unique.
    EXPECT_EQ (run ("marker.add", R"({"beat": -3})")["data"]["markerCount"], juce::var (5));
    EXPECT_EQ (messageOf (run ("marker.add", R"({"beat": "4"})")), "beat must be numeric");

    const auto list = run ("marker.list")["data"]["markers"];
    ASSERT_EQ (list.size(), 5);
    // an unnamed marker is named after its place when it is added, and keeps that name
    const char* names[] = {"Marker 1", "Verse", "Second", "Marker 1", "Chorus"};
    const double beats[] = {0.0, 4.0, 4.0, 8.0, 16.0};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (list[i]["name"].toString(), names[i]) << i;
        EXPECT_EQ (static_cast<double> (list[i]["beat"]), beats[i]) << i;
    }
    EXPECT_EQ (host.store.getUndoLabels()[0], "Edit markers");
}

TEST_F (TimelineFixture, MarkerUpdateChangesOnlyWhatIsGivenWithItsType)
{
    run ("marker.add", R"({"beat": 2, "name": "A", "comment": "c"})");
    // The name has the wrong type and is skipped, while the colour in the same call is applied. A
    // beat of the wrong type, further down, refuses the call instead.
    EXPECT_TRUE (static_cast<bool> (run ("marker.update", R"({"index": 0, "color": 255, "name": 5})")["ok"]));
    EXPECT_EQ (markers()[0].name, "A");
    EXPECT_EQ (markers()[0].comment, "c");
    EXPECT_EQ (markers()[0].beat, 2.0);
    EXPECT_EQ (markers()[0].color, 255);

    EXPECT_EQ (messageOf (run ("marker.update", R"({"index": "0"})")), "index must be numeric");
    EXPECT_EQ (messageOf (run ("marker.update", R"({"index": 1})")), "index is out of range");
    EXPECT_EQ (messageOf (run ("marker.update", R"({"index": 0, "beat": true})")), "beat must be numeric");
    EXPECT_EQ (messageOf (run ("marker.delete", R"({"index": 1})")), "index is out of range");
    EXPECT_EQ (run ("marker.delete", R"({"index": 0})")["data"]["markerCount"], juce::var (0));
}

// A colour is an ARGB number kept whole: an opaque one (2^31 or more) comes
// back positive from the list and from the project file.
TEST_F (TimelineFixture, MarkerColoursAboveTwoToTheThirtyFirstStayPositive)
{
    run ("marker.add", R"({"beat": 2, "name": "Red"})");
    ASSERT_TRUE (static_cast<bool> (run ("marker.update", R"({"index": 0, "color": 4294901760})")["ok"]));
    // The value has to be held in 64 bits: squeezed into a signed 32-bit integer, 4294901760 would
    // come back as -65536.
    EXPECT_EQ (markers()[0].color, (juce::int64) 0xffff0000u);
    const auto listed = run ("marker.list")["data"]["markers"][0]["color"];
    EXPECT_EQ (static_cast<juce::int64> (listed), (juce::int64) 0xffff0000u);
    EXPECT_EQ (juce::JSON::toString (listed), "4294901760");

    // Goes through text and back, as a saved project does, so a colour changed in writing or in
    // reading would show here.
    const auto file = juce::JSON::toString (VirodadStore::projectStateToVar (host.store.getState().project));
    const auto loaded = VirodadStore::projectStateFromVar (juce::JSON::parse (file));
    ASSERT_EQ (loaded.markers.size(), 1u);
    EXPECT_EQ (loaded.markers[0].color, (juce::int64) 0xffff0000u) << file;
}

TEST_F (TimelineFixture, SetPositionPrefersBeatsAndConvertsSeconds)
{
    // With both given, the beats win; 100 seconds would have moved the playhead to beat 200.
    run ("transport.setPosition", R"({"positionBeats": 6, "positionSeconds": 100})");
    EXPECT_EQ (host.movedTo, 6.0);
    run ("transport.setPosition", R"({"positionSeconds": 2})");
    // Two seconds at 120 BPM are 4 beats. The playhead and the position in the store must agree.
    EXPECT_DOUBLE_EQ (host.movedTo, 4.0);
    EXPECT_DOUBLE_EQ (host.store.getState().transport.positionBeats, 4.0);
    run ("transport.setPosition", R"({"positionBeats": -2})");
    EXPECT_EQ (host.movedTo, 0.0);
    EXPECT_EQ (messageOf (run ("transport.setPosition", R"({"positionBeats": "1"})")),
               "positionBeats or positionSeconds must be numeric");
    // Moving the playhead is not an edit, so none of the calls above leaves an undo step.
    EXPECT_EQ (host.store.getUndoCount(), 0u);
}

TEST_F (TimelineFixture, RecordToggleIsLeftToThePostedShellStep)
{
    run ("transport.record");
    // The first call saw the flag off and posted the count-in toggle; with the flag on, the second
    // must post the stop.
    host.recording = true;
    run ("transport.record");
    EXPECT_EQ (host.actions.joinIntoString (","), "record,stop");
}

TEST_F (TimelineFixture, RegisteredTransportCommandsAnswerByOutcome)
{
    // Nothing is registered yet, so the host's notRegistered outcome turns into NOT_READY.
    EXPECT_EQ (codeOf (run ("transport.panic")), "NOT_READY");
    EXPECT_EQ (messageOf (run ("transport.panic")), "Command is not registered");
    host.registered.add ("transport.panic");
    // The command is found, but a returned false counts as not handled, which gets a message of
    // its own.
    host.registeredValue = false;
    EXPECT_EQ (messageOf (run ("transport.panic")), "Command was not handled");
    // An object is passed back as the whole reply, with no ok or data put around it.
    host.registeredValue = parse (R"({"custom": 1})");
    EXPECT_EQ (juce::JSON::toString (run ("transport.panic"), true), R"({"custom": 1})");
    // A value that is neither false nor an object is dropped in favour of the ordinary success
    // reply.
    host.registeredValue = 3;
    EXPECT_TRUE (static_cast<bool> (run ("transport.panic")["ok"]));
}

TEST_F (TimelineFixture, UndoHistoryPositionWalksBothWays)
{
    // Each reading is 10000 later than the one before, which keeps the three edits of one volume
    // apart; merged, they would miss the count of 3 below.
    host.store.setClock ([] { static juce::int64 t = 0; return t += 10000; }); // no merging
    for (auto value : {"0.1", "0.2", "0.3"})
        run ("track.setVolume", juce::String (R"({"trackIndex": 0, "value": )") + value + "}");
    ASSERT_EQ (host.store.getUndoCount(), 3u);

    // A position is the number of edits in force: 0 is the starting state and 3 is all of them.
    // Going from 3 to 1 undoes two steps and leaves the volume at 0.1.
    EXPECT_TRUE (static_cast<bool> (run ("general.setUndoHistoryPos", R"({"index": 1})")["ok"]));
    EXPECT_EQ (host.store.getUndoCount(), 1u);
    EXPECT_FLOAT_EQ (host.store.getState().tracks[0].volume, 0.1f);
    EXPECT_TRUE (static_cast<bool> (run ("general.setUndoHistoryPos", R"({"index": 3})")["ok"]));
    EXPECT_FLOAT_EQ (host.store.getState().tracks[0].volume, 0.3f);
    // Asking for the current position succeeds and changes nothing, while 4 lies past the last
    // edit.
    EXPECT_TRUE (static_cast<bool> (run ("general.setUndoHistoryPos", R"({"index": 3})")["ok"]));
    EXPECT_EQ (messageOf (run ("general.setUndoHistoryPos", R"({"index": 4})")), "index is out of range");
    EXPECT_EQ (messageOf (run ("general.setUndoHistoryPos", R"({"index": "1"})")), "index must be numeric");

    // At position 0 nothing is left to undo, but the redo steps survive, so one redo brings back
    // 0.1.
    run ("general.setUndoHistoryPos", R"({"index": 0})");
    EXPECT_EQ (codeOf (run ("general.undo")), "NO_UNDO");
    EXPECT_TRUE (static_cast<bool> (run ("general.redo")["ok"]));
    EXPECT_FLOAT_EQ (host.store.getState().tracks[0].volume, 0.1f);
}

TEST_F (TimelineFixture, MeterListIsConstantForOneSignature)
{
    const auto data = run ("meter.list")["data"];
    EXPECT_TRUE (static_cast<bool> (data["constant"]));
    EXPECT_EQ (data["points"][0]["numerator"], juce::var (4));
    EXPECT_EQ (static_cast<double> (data["points"][0]["startBeat"]), 0.0);
}
} // namespace
} // namespace Virodad
