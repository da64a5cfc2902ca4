/*
 * Runs each track property command through the host's executor and checks four things: the reply's
 * ok flag, its error code and message, the resulting track state, and the undo label. The main
 * test is a table whose rows each get a new TestHost, so no row sees another's state or undo
 * entries. Commands must be registered with addTrackPropertyCommands before execute is called. The
 * other tests cover what one command on a fresh host cannot show: the reply data, merging of undo
 * entries, and the fallback to the selected track.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/TrackPropertyCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;
using VirodadStore::TrackState;

// One row of the table: a command with its JSON parameters, and everything expected after it has
// run.
struct PropertyCase
{
    const char* method;
    const char* params;
    const char* code;    // "" for success
    const char* message;
    // This is a position in the track list, not an id. The rows rely on the two differing: id 40
    // is track 0, id 7 is track 1 and id 3 is track 2.
    int track;           // the track that must change (or stay)
    // Checked for refused commands too, where it names the value that must still be there, such as
    // volume 1 after a text was sent as the volume.
    std::function<bool (const TrackState&)> holds;
    const char* undoLabel; // "" when no undo entry is made, "*" not checked
};

TEST (TrackPropertyCommands, EachCommandSetsItsPropertyUnderItsLabel)
{
    // Out-of-range numbers are limited, not refused: volume 3.5 becomes 2 and -1 becomes 0, pan -4
    // becomes -1, height 10 becomes 45 and 1000 becomes 400. Volume refuses a text even when it
    // looks like a number, while the switches convert loosely: 1 turns solo on, and "yes" turns
    // monitor on because JUCE reads that word as true. Fractions of a channel are cut toward zero,
    // so 2.9 gives 2 and -0.5 gives 0, while -7 ends as -1.
    const PropertyCase cases[] = {
        {"track.setVolume", R"({"trackIndex": 1, "value": 3.5})", "", "", 1,
         [] (const TrackState& t) { return t.volume == 2.0f; }, "Set track volume"},
        {"track.setVolume", R"({"trackIndex": 1, "value": -1})", "", "", 1,
         [] (const TrackState& t) { return t.volume == 0.0f; }, "Set track volume"},
        {"track.setVolume", R"({"trackIndex": 1, "value": "0.5"})", "INVALID_PARAM", "value must be numeric", 1,
         [] (const TrackState& t) { return t.volume == 1.0f; }, ""},
        {"track.setVolumeById", R"({"trackId": 3, "value": 0.25})", "", "", 2,
         [] (const TrackState& t) { return t.volume == 0.25f; }, "Set track volume"},
        {"track.setVolumeById", R"({"trackIndex": 2, "value": 0.25})", "INVALID_PARAM", "trackId is required", 2,
         [] (const TrackState& t) { return t.volume == 1.0f; }, ""},
        {"track.setPan", R"({"trackId": 40, "value": -4})", "", "", 0,
         [] (const TrackState& t) { return t.pan == -1.0f; }, "Set track pan"},
        {"track.setPan", R"({"trackIndex": 0})", "INVALID_PARAM", "value must be numeric", 0,
         [] (const TrackState& t) { return t.pan == 0.0f; }, ""},
        {"track.setMute", R"({"trackIndex": 2})", "", "", 2, [] (const TrackState& t) { return t.mute; }, "Toggle mute"},
        {"track.setSolo", R"({"trackIndex": 2, "value": 1})", "", "", 2, [] (const TrackState& t) { return t.solo; },
         "Toggle solo"},
        {"track.setArmed", R"({"trackIndex": 1, "value": true})", "", "", 1,
         [] (const TrackState& t) { return t.armed; }, "Arm track"},
        {"track.setMonitor", R"({"trackIndex": 1, "value": "off"})", "", "", 1,
         [] (const TrackState& t) { return ! t.monitor; }, "*"}, // loose: a text that is no number is false
        {"track.setMonitor", R"({"trackIndex": 1, "value": "yes"})", "", "", 1,
         [] (const TrackState& t) { return t.monitor; }, "Toggle monitor"},
        {"track.setAudioInput", R"({"trackIndex": 1, "channel": 3, "stereo": false})", "", "", 1,
         [] (const TrackState& t) { return t.audioInputChannelIndex == 3 && ! t.audioInputStereo; },
         "Set track audio input channel"},
        {"track.setAudioInput", R"({"trackIndex": 1, "channel": -7})", "", "", 1,
         [] (const TrackState& t) { return t.audioInputChannelIndex == -1 && t.audioInputStereo; }, "*"},
        // The channel is a whole number first: a fraction above -1 is input 0.
        {"track.setAudioInput", R"({"trackIndex": 1, "channel": -0.5})", "", "", 1,
         [] (const TrackState& t) { return t.audioInputChannelIndex == 0; }, "Set track audio input channel"},
        {"track.setAudioInput", R"({"trackIndex": 1, "channel": 2.9})", "", "", 1,
         [] (const TrackState& t) { return t.audioInputChannelIndex == 2; }, "Set track audio input channel"},
        // Any input index that fits an int goes on as it is.
        {"track.setAudioInput", R"({"trackIndex": 1, "channel": 3000000})", "", "", 1,
         [] (const TrackState& t) { return t.audioInputChannelIndex == 3000000; }, "Set track audio input channel"},
        {"track.setAudioInput", R"({"trackIndex": 1})", "INVALID_PARAM",
         "channel is required (-1 = auto, >=0 = device input index)", 1,
         [] (const TrackState& t) { return t.audioInputChannelIndex == -1; }, ""},
        {"track.setName", R"({"trackIndex": 0, "name": "   "})", "", "", 0,
         [] (const TrackState& t) { return t.name == "   "; }, "Rename track"},
        {"track.setName", R"({"trackIndex": 0, "name": 42})", "", "", 0,
         [] (const TrackState& t) { return t.name == "42"; }, "Rename track"},
        {"track.setName", R"({"trackIndex": 0, "name": ""})", "INVALID_PARAM", "name is required", 0,
         [] (const TrackState& t) { return t.name == "Track 1"; }, ""},
        {"track.setColor", R"({"trackIndex": 2, "colorIndex": 7})", "", "", 2,
         [] (const TrackState& t) { return t.colorIndex == 7; }, "Set track color"},
        {"track.setHeight", R"({"trackIndex": 1, "height": 10})", "", "", 1,
         [] (const TrackState& t) { return t.height == 45; }, ""},
        {"track.setHeight", R"({"trackIndex": 1, "height": 1000})", "", "", 1,
         [] (const TrackState& t) { return t.height == 400; }, ""},
        {"track.setHeightById", R"({"height": 100})", "INVALID_PARAM", "trackId is required", 1,
         [] (const TrackState& t) { return t.height == 45; }, ""},
    };
    for (const auto& c : cases)
    {
        // All rows share the same assertions, so the trace is what tells a failing row from the
        // others.
        SCOPED_TRACE (juce::String (c.method) + " " + c.params);
        // A new host per row gives default values and an empty undo list, which both the unchanged
        // checks and the label check depend on.
        TestHost host;
        addTrackPropertyCommands (host.executor);
        const auto reply = host.executor.execute (c.method, parse (c.params));
        // An empty expected code means success, so the first character being the terminator must
        // agree with the ok flag.
        EXPECT_EQ (static_cast<bool> (reply["ok"]), *c.code == 0) << juce::JSON::toString (reply);
        EXPECT_EQ (codeOf (reply), c.code);
        EXPECT_EQ (messageOf (reply), c.message);
        // This runs whether or not the command succeeded, so a command that reports an error but
        // still changes the track fails here.
        EXPECT_TRUE (c.holds (host.store.getState().tracks[static_cast<size_t> (c.track)]));
        const auto labels = host.store.getUndoLabels();
        // The star is for rows that set a value equal to the default, such as channel -7 limited
        // to -1, where the label is left open.
        if (juce::String (c.undoLabel) != "*")
        {
            // An empty undo list is read as an empty label, so rows that expect no entry use the
            // same comparison as the rest. With one command per host there is no older label to
            // confuse it with.
            EXPECT_EQ (labels.isEmpty() ? juce::String() : labels[labels.size() - 1], c.undoLabel);
        }
    }
}

// The reply must carry the stored height and not the requested one: 10.9 comes back as 45. The
// track was addressed by id 7, yet the reply names it by index 1.
TEST (TrackPropertyCommands, HeightRepliesWithTheLimitedValue)
{
    TestHost host;
    addTrackPropertyCommands (host.executor);
    const auto reply = host.executor.execute ("track.setHeightById", parse (R"({"trackId": 7, "height": 10.9})"));
    // Comparing the whole text on one line also fixes the key order and the number format.
    EXPECT_EQ (juce::JSON::toString (reply["data"], true), R"({"trackIndex": 1, "height": 45})");
}

// Two volume changes on one track share an undo entry, while two mute changes each make their own,
// giving 1 and then 1 + 2 = 3.
TEST (TrackPropertyCommands, VolumeMergesWithinTheWindowMuteDoesNot)
{
    TestHost host;
    addTrackPropertyCommands (host.executor);
    // The clock stands still, so both volume changes carry the same time and the merge cannot
    // depend on how fast the test runs.
    host.store.setClock ([] { return juce::int64 (1000); });
    host.executor.execute ("track.setVolume", parse (R"({"trackIndex": 0, "value": 0.5})"));
    host.executor.execute ("track.setVolume", parse (R"({"trackIndex": 0, "value": 0.6})"));
    EXPECT_EQ (host.store.getUndoCount(), 1u);
    host.executor.execute ("track.setMute", parse (R"({"trackIndex": 0})"));
    host.executor.execute ("track.setMute", parse (R"({"trackIndex": 0, "value": false})"));
    EXPECT_EQ (host.store.getUndoCount(), 3u);
    EXPECT_FALSE (host.store.getState().tracks[0].mute);
}

// An index of -1 counts as no index given, so the command falls back to the selection.
TEST (TrackPropertyCommands, WithoutTrackParametersTheSelectedTrackIsUsed)
{
    TestHost host;
    addTrackPropertyCommands (host.executor);
    // The second list holds the selected tracks; track 2 is chosen because it differs from the
    // first track, which a wrong fallback might pick.
    host.store.restoreSelection ({}, {2});
    host.executor.execute ("track.setMute", parse (R"({"trackIndex": -1})"));
    EXPECT_TRUE (host.store.getState().tracks[2].mute);

    // Track 2 is still selected in the store, but focus on the master takes precedence and leaves
    // the command without a track.
    host.masterFocused = true;
    const auto reply = host.executor.execute ("track.setSolo", parse ("{}"));
    EXPECT_EQ (codeOf (reply), "INVALID_TRACK");
    EXPECT_EQ (messageOf (reply), "trackIndex is out of range");
}
} // namespace
} // namespace Virodad
