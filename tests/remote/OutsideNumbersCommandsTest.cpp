// Numbers a client sends that no timeline, tempo or automation lane can hold
// (infinite, past the timeline's end) are refused with the reason, and
// nothing changes; the values just inside the limits are still taken.
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/AutomationCommands.h"
#include "remote/commands/ClipPlacementCommands.h"
#include "remote/commands/TimelineCommands.h"
#include "remote/commands/TrackQueryCommands.h"
#include "remote/commands/TransportCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// Needs four sets of commands because the limits are checked across timeline, transport,
// automation and clip commands alike.
struct OutsideNumbersHost : TestHost
{
    OutsideNumbersHost()
    {
        addTimelineCommands (executor);
        addTransportCommands (executor);
        addAutomationCommands (executor);
        addClipPlacementCommands (executor);
    }
    // Records the position so that a test can tell whether the command got as far as moving the
    // playhead.
    void movePlayheadTo (double beats) override { movedTo = beats; }
    juce::var run (const juce::String& method, const juce::String& params) { return executor.execute (method, parse (params)); }

    // Stays at -1 until movePlayheadTo is called, which makes "never moved" different from "moved
    // to 0".
    double movedTo = -1.0;
};

// Runs in two halves on one host: first the refused values, with a comparison of the state before
// and after, then the values on the limits. The order matters, since the second half does change
// the state.
TEST (OutsideNumbersCommands, NumbersNoTimelineHoldsAreRefusedAndChangeNothing)
{
    OutsideNumbersHost host;
    // The shared end of the messages; the table puts the parameter's name in front. The limit is 2
    // to the power of 20 beats.
    const auto past = juce::String (" must lie within the first 1048576 beats");
    struct Case
    {
        const char* method;
        const char* params;
        // A juce::String, unlike the two fields above, because most messages are joined from a
        // name and the shared end at run time.
        juce::String message;
    };
    // 1e400 and -1e400 arrive as infinities: JSON has no other way to say them. (The loose
    // readers, as of "contentStartOffset", already take an infinity as the parameter's default.)
    const Case refused[] {
        {"transport.setPosition", R"({"positionBeats": 1e400})", "positionBeats" + past},
        {"transport.setPosition", R"({"positionBeats": 1e9})", "positionBeats" + past},
        {"transport.setPosition", R"({"positionSeconds": 1e400})", "positionSeconds" + past},
        {"transport.setPosition", R"({"positionSeconds": 1e300})", "positionSeconds" + past},
        {"transport.setLoopRange", R"({"startBeat": 4, "endBeat": 1e400})", "startBeat and endBeat" + past},
        {"transport.setLoopRange", R"({"startBeat": -1e400, "endBeat": 8})", "startBeat and endBeat" + past},
        {"transport.setLoopRange", R"({"startBeat": 1e12, "endBeat": 2e12})", "startBeat and endBeat" + past},
        {"transport.setTempo", R"({"bpm": 1e400})", "bpm must be a finite number"},
        {"transport.setTempo", R"({"bpm": -1e400})", "bpm must be a finite number"},
        {"marker.add", R"({"beat": 1e400, "name": "far"})", "beat" + past},
        {"marker.add", R"({"beat": 2e6, "name": "far"})", "beat" + past},
        {"automation.addPoint", R"({"trackIndex": 0, "parameterId": "volume", "beat": 1e400, "value": 0.5})", "beat" + past},
        {"automation.addPoint", R"({"trackIndex": 0, "parameterId": "volume", "beat": 1e15, "value": 0.5})", "beat" + past},
        {"automation.addPoint", R"({"trackIndex": 0, "parameterId": "volume", "beat": 4, "value": 1e400})", "value must be a finite number"},
        {"content.resize", R"({"contentId": 31, "startBeat": 0, "lengthBeats": 4, "contentStartOffset": 1e300})", "contentStartOffset" + past},
        {"content.resize", R"({"contentId": 31, "startBeat": 0, "lengthBeats": 4, "loopLengthBeats": 1e300})", "loopLengthBeats" + past},
        {"content.setLoop", R"({"contentId": 31, "loopLengthBeats": 1e300})", "loopLengthBeats" + past},
        {"content.split", R"({"contentId": 31, "splitAtBeat": 1e400})", "splitAtBeat" + past},
    };

    const auto undoBefore = host.store.getUndoCount();
    // auto without a reference makes a copy, so the numbers and sizes in it keep their old values
    // while the commands run.
    const auto before = host.store.getState();
    // All cases run on the same host, so a single one that slipped through would show in the
    // comparison below.
    for (const auto& c : refused)
    {
        // Adds method and parameters to a failure message, as the table's rows are otherwise hard
        // to tell apart.
        SCOPED_TRACE (juce::String (c.method) + " " + c.params);
        const auto reply = host.run (c.method, c.params);
        EXPECT_EQ (codeOf (reply), "INVALID_PARAM");
        EXPECT_EQ (messageOf (reply), c.message);
    }
    const auto& after = host.store.getState();
    // A refused command must not even leave an undo entry without effect, which the field
    // comparisons below could not show.
    EXPECT_EQ (host.store.getUndoCount(), undoBefore);
    EXPECT_EQ (after.project.bpm, before.project.bpm);
    EXPECT_EQ (after.project.loopStartBeat, before.project.loopStartBeat);
    EXPECT_EQ (after.project.loopEndBeat, before.project.loopEndBeat);
    EXPECT_EQ (after.project.markers.size(), before.project.markers.size());
    EXPECT_EQ (after.transport.positionBeats, before.transport.positionBeats);
    EXPECT_EQ (host.movedTo, -1.0) << "the playhead stays";
    // Adding a point could create the lane for it, so the count also catches a lane left behind by
    // a refused point.
    EXPECT_EQ (after.tracks[0].automationLanes.size(), before.tracks[0].automationLanes.size());
    // A split that went through would add a content, which shows here.
    EXPECT_EQ (after.contents.size(), before.contents.size());
    // Content 31 must exist in the test host. The start and length sent with its resize calls are
    // ordinary, so the offset or loop length alone is the reason for refusal.
    EXPECT_EQ (after.findContent (31)->contentStartOffset, before.findContent (31)->contentStartOffset);
    EXPECT_EQ (after.findContent (31)->loopLengthBeats, before.findContent (31)->loopLengthBeats);

    // A marker already there is not moved off the timeline either.
    ASSERT_TRUE (static_cast<bool> (host.run ("marker.add", R"({"beat": 8, "name": "here"})")["ok"]));
    EXPECT_EQ (messageOf (host.run ("marker.update", R"({"index": 0, "beat": 1e400})")), "beat" + past);
    // The marker keeps its beat; it is neither moved nor cut to the limit.
    EXPECT_EQ (host.store.getState().project.markers[0].beat, 8.0);

    // The limits themselves are taken; a finite tempo is still held to 20 .. 300 and a negative beat moved to 0.
    struct Taken
    {
        const char* method;
        const char* params;
    };
    // The limit is inclusive: a loop of four beats may end exactly on 1048576, while 2e6 in the
    // table above is refused.
    const Taken taken[] {
        {"transport.setPosition", R"({"positionBeats": 1048576})"},
        {"transport.setLoopRange", R"({"startBeat": 1048572, "endBeat": 1048576})"},
        {"transport.setTempo", R"({"bpm": 1e9})"},
        {"marker.add", R"({"beat": -4, "name": "start"})"},
        {"automation.addPoint", R"({"trackIndex": 0, "parameterId": "volume", "beat": 1048576, "value": 0.5})"},
    };
    for (const auto& t : taken)
        EXPECT_TRUE (static_cast<bool> (host.run (t.method, t.params)["ok"])) << t.method << " " << t.params;
    // Comparing doubles exactly is fine here, since 1048576 is a power of two and has an exact
    // value.
    EXPECT_EQ (host.movedTo, 1048576.0);
    EXPECT_EQ (host.store.getState().project.loopEndBeat, 1048576.0);
    // 1e9 is finite, so it is cut to 300 instead of being refused like 1e400.
    EXPECT_EQ (host.store.getState().project.bpm, 300.0);
}

// A track index past the int range is out of range, never a cast that wraps to
// some other track.
TEST (OutsideNumbersCommands, TrackIndicesPastTheIntRangeAreOutOfRange)
{
    // Keeps selected tracks and focusing of the master strip apart, because a negative index could
    // end up as either.
    struct SelectHost : TestHost
    {
        SelectHost() { addTrackQueryCommands (executor); }
        // Appends, so a command that selected twice would show as well as one that selected the
        // wrong track.
        void selectTrack (int trackIndex) override { selected.push_back (trackIndex); }
        void focusMasterStrip() override { ++masterFocusings; }
        std::vector<int> selected;
        int masterFocusings = 0;
    };
    struct Case
    {
        const char* params;
        const char* code; // empty: taken
        // The tracks expected to be selected; empty for a refused index.
        std::vector<int> selected;
    };
    // An int ends at 2147483647, so 3e9 does not fit. 10000000000 cut to 32 bits would be
    // 1410065408. The host has tracks 0 to 2, so 3 is the first index out of range, and 2.5 loses
    // its fraction and gives 2.
    const Case cases[] {
        {R"({"trackIndex": 3e9})", "INVALID_TRACK", {}},
        {R"({"trackIndex": -3e9})", "INVALID_TRACK", {}},
        {R"({"trackIndex": 1e300})", "INVALID_TRACK", {}},
        {R"({"trackIndex": 10000000000})", "INVALID_TRACK", {}},
        {R"({"trackIndex": 3})", "INVALID_TRACK", {}},
        {R"({"trackIndex": 2.5})", "", {2}},
        {R"({"trackIndex": 0})", "", {0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.params);
        // A new host for each case, as selected would otherwise still hold the tracks of the cases
        // before.
        SelectHost host;
        const auto reply = host.executor.execute ("track.select", parse (c.params));
        EXPECT_EQ (codeOf (reply), juce::String (c.code));
        EXPECT_EQ (host.selected, c.selected);
        // Matters most for -3e9: a large negative index must not be taken for the master strip.
        EXPECT_EQ (host.masterFocusings, 0);
    }
    SelectHost host;
    // Exactly -1 is the one negative index tested that is accepted; it focuses the master strip.
    EXPECT_TRUE (static_cast<bool> (host.executor.execute ("track.select", parse (R"({"trackIndex": -1})"))["ok"]));
    EXPECT_EQ (host.masterFocusings, 1);
}
} // namespace
} // namespace Virodad
