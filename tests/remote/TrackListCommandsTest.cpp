/*
 * Creates, moves and deletes tracks by command and compares each reply with the store's tracks,
 * selection and undo history. The fixture registers the list and property commands on one
 * executor; run parses JSON parameters and returns the reply. Tests start from the three tracks of
 * TestHost, with ids 40, 7 and 3 in that order, so an id mistaken for an index gives a wrong
 * result. Refusals are checked by code and message, often along with proof that the store did not
 * change.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/TrackListCommands.h"
#include "remote/commands/TrackPropertyCommands.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/dispatch/TypedDispatch.h"
#include "store/reducer/TrackLimits.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

struct TrackListFixture : ::testing::Test
{
    TrackListFixture()
    {
        addTrackListCommands (host.executor);
        addTrackPropertyCommands (host.executor);
    }
    juce::var run (const juce::String& method, const juce::String& params = "{}")
    {
        return host.executor.execute (method, parse (params));
    }
    // A live view of the store: after a command, call it again rather than keeping a reference
    // into the tracks.
    const VirodadStore::AppState& state() { return host.store.getState(); }

    TestHost host;
};

TEST_F (TrackListFixture, CreateAppendsNamesSelectsAndUndoesInOneStep)
{
    const auto reply = run ("track.create", R"({"type": "Drums", "name": "Kit"})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    ASSERT_EQ (state().tracks.size(), 4u);
    // Refers into the store's state, so it is read before the undo below removes the track.
    const auto& made = state().tracks[3];
    EXPECT_EQ (made.name, "Kit");
    EXPECT_EQ (made.type, VirodadStore::TrackState::Type::Drums);
    EXPECT_EQ (reply["data"]["trackIndex"], juce::var (3));
    EXPECT_EQ (static_cast<juce::int64> (reply["data"]["trackId"]), made.trackId);
    // The type is given by name but answered as its number; create accepts such numbers as well.
    EXPECT_EQ (reply["data"]["type"], juce::var (2));
    EXPECT_EQ (state().editorView.selectedTrackIndices, std::vector<int> {3});
    EXPECT_EQ (host.store.getUndoLabels()[host.store.getUndoLabels().size() - 1], "Create track");

    // Naming and selecting the new track belong to the same step, so a single undo removes it.
    VirodadStore::dispatchUndoAction (host.store, {});
    EXPECT_EQ (state().tracks.size(), 3u);
}

TEST_F (TrackListFixture, CreateChecksItsParametersInOrder)
{
    struct Case
    {
        const char* params;
        const char* message;
    };
    // With three tracks, insertIndex 3 would append, so 4 is the first index too far. A boolean
    // does not pass as a numeric type.
    const Case cases[] = {
        {R"({"type": 4})", "type must be instrument, sample, beats, bus, or a valid numeric track type"},
        {R"({"type": "synth"})", "type must be instrument, sample, beats, bus, or a valid numeric track type"},
        {R"({"type": true})", "type must be instrument, sample, beats, bus, or a valid numeric track type"},
        {R"({"insertIndex": "1"})", "insertIndex must be numeric"},
        {R"({"insertIndex": -2})", "insertIndex is out of range"},
        {R"({"insertIndex": 4})", "insertIndex is out of range"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.params);
        const auto reply = run ("track.create", c.params);
        EXPECT_EQ (codeOf (reply), "INVALID_PARAM");
        EXPECT_EQ (messageOf (reply), c.message);
    }
    // The refusals come before any edit, so neither a track nor an undo step is left behind.
    EXPECT_EQ (state().tracks.size(), 3u);
    EXPECT_EQ (host.store.getUndoCount(), 0u);
}

TEST_F (TrackListFixture, CreatePlacesKindsAndPositions)
{
    // Spaces and letter case in the type are ignored, and an index equal to the track count
    // appends.
    EXPECT_TRUE (static_cast<bool> (run ("track.create", R"({"type": "  Audio ", "insertIndex": 3})")["ok"]));
    EXPECT_EQ (state().tracks[3].type, VirodadStore::TrackState::Type::Audio);
    EXPECT_TRUE (static_cast<bool> (run ("track.create", R"({"type": 3, "insertIndex": 0, "select": false})")["ok"]));
    EXPECT_EQ (state().tracks[0].type, VirodadStore::TrackState::Type::Bus);
    EXPECT_EQ (state().tracks[1].trackId, 40); // the old first track moved down
    // With select false the new track at 0 must not take over the selection. Where the old
    // selection ends up after the shift is left open.
    EXPECT_NE (state().editorView.selectedTrackIndices, std::vector<int> {0});
}

TEST_F (TrackListFixture, TheTrackLimitComesAfterTheRangeCheck)
{
    while (state().tracks.size() < static_cast<size_t> (VirodadStore::maxTrackCount))
        ASSERT_TRUE (static_cast<bool> (run ("track.create", R"({"select": false})")["ok"]));
    const auto full = run ("track.create");
    EXPECT_EQ (codeOf (full), "TRACK_LIMIT");
    EXPECT_EQ (messageOf (full), "track limit reached: a project can contain at most 128 tracks");
    // The project is full here too, yet the bad index is what gets reported.
    EXPECT_EQ (messageOf (run ("track.create", R"({"insertIndex": 200})")), "insertIndex is out of range");
}

TEST_F (TrackListFixture, DeleteKeepsTheLastTrackDeleteAllDoesNot)
{
    // Track 7 sits at index 1. The reply gives its former index together with the count after
    // removal.
    auto reply = run ("track.delete", R"({"trackId": 7})");
    EXPECT_EQ (juce::JSON::toString (reply["data"], true), R"({"trackIndex": 1, "trackId": 7, "trackCount": 2})");
    run ("track.delete", R"({"trackIndex": 0})");
    // Two deletes have brought three tracks down to one, and the single delete stops there.
    // deleteAll has no such floor and goes to 0.
    reply = run ("track.delete", R"({"trackIndex": 0})");
    EXPECT_EQ (codeOf (reply), "COMMAND_FAILED");
    EXPECT_EQ (messageOf (reply), "cannot delete the last track");
    reply = run ("track.deleteAll");
    EXPECT_EQ (juce::JSON::toString (reply["data"], true), R"({"removed": 1, "trackCount": 0})");
}

TEST_F (TrackListFixture, MoveRepliesWithTheTrackAtItsNewPlace)
{
    // Order 40, 7, 3 becomes 3, 40, 7, and the reply gives the new index instead of the old one.
    auto reply = run ("track.move", R"({"trackIndex": 2, "toIndex": 0})");
    EXPECT_EQ (reply["data"]["trackIndex"], juce::var (0));
    EXPECT_EQ (static_cast<juce::int64> (reply["data"]["trackId"]), 3);
    EXPECT_EQ (state().tracks[0].trackId, 3);
    const auto entries = host.store.getUndoCount();

    // Moving a track onto its own place succeeds but adds no undo step.
    reply = run ("track.move", R"({"trackIndex": 1, "toIndex": 1})");
    EXPECT_TRUE (static_cast<bool> (reply["ok"]));
    EXPECT_EQ (host.store.getUndoCount(), entries);

    EXPECT_EQ (messageOf (run ("track.move", R"({"trackIndex": 1})")), "toIndex is required");
    // Index 3 is refused here although create takes it: a move cannot go past the last track,
    // index 2. A negative target gets a different code, INVALID_TRACK.
    EXPECT_EQ (messageOf (run ("track.move", R"({"trackIndex": 1, "toIndex": 3})")), "toIndex is out of range");
    EXPECT_EQ (codeOf (run ("track.move", R"({"trackIndex": 1, "toIndex": -1})")), "INVALID_TRACK");
}

TEST_F (TrackListFixture, RefusedEditsAreNotReportedAsDone)
{
    // Middleware that returns false turns down each action before it reaches the state, so a
    // command has to notice that its edit did not happen.
    host.store.setMiddleware ([] (const VirodadStore::Action&) { return false; });
    auto reply = run ("track.setMute", R"({"trackIndex": 0})");
    EXPECT_EQ (codeOf (reply), "PRECONDITION");
    EXPECT_FALSE (state().tracks[0].mute);

    reply = run ("track.create");
    // A refused create has a code of its own, unlike the PRECONDITION of the refused mute.
    EXPECT_EQ (codeOf (reply), "COMMAND_FAILED");
    EXPECT_EQ (messageOf (reply), "track was not created");

    reply = run ("track.deleteAll"); // stops instead of repeating a refused removal
    EXPECT_EQ (codeOf (reply), "PRECONDITION");
    EXPECT_EQ (state().tracks.size(), 3u);

    // Edits have to pass again for the last case. Mute is already false, so setting it to false
    // changes nothing; success cannot be judged by a changed state alone.
    host.store.setMiddleware (nullptr);
    reply = run ("track.setMute", R"({"trackIndex": 0, "value": false})"); // unchanged is still a success
    EXPECT_TRUE (static_cast<bool> (reply["ok"]));
}
} // namespace
} // namespace Virodad
