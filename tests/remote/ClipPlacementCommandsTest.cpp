/*
 * Sends clip placement commands to the control executor as a method name with JSON text, then
 * checks both the reply object and the store behind it. The undo count is the main measure of what
 * a command did: a new entry, a merge into an earlier one, or nothing after a refusal. The tests
 * lean on the clips that a new test host already holds, so ids such as 31 and 12 stand for
 * particular clips. Each test gets its own fixture and host, so no edit carries over to the next.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/ClipPlacementCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;
using Type = VirodadStore::ContentState::Type;

struct PlacementFixture : ::testing::Test
{
    PlacementFixture() { addClipPlacementCommands (host.executor); }
    juce::var run (const juce::String& method, const juce::String& params = "{}")
    {
        return host.executor.execute (method, parse (params));
    }
    // Searches the current state at each call, so an expectation after a command sees what that
    // command left. Keep the id and not the pointer across an edit.
    const VirodadStore::ContentState* clip (juce::int64 id) { return host.store.getState().findContent (id); }

    TestHost host;
};

TEST_F (PlacementFixture, CreateNamesAfterTheTracksClipCountAndChecksTypes)
{
    // The clock stands still, so both creates below happen at the same instant; the count of 2 at
    // the end shows that creates are not merged even then.
    host.store.setClock ([] { return juce::int64 (5000); });
    auto reply = run ("content.create", R"({"trackIndex": 0, "type": "drums"})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (reply["data"]["name"].toString(), "Pattern 3"); // track 0 holds two clips
    EXPECT_EQ (reply["data"]["type"], juce::var (3));
    EXPECT_EQ (static_cast<double> (reply["data"]["lengthBeats"]), 4.0);

    // Spaces and case in the kind name do not count. The name "Clip 2" follows from the one clip
    // already on track 2, and since no audio is given the clip starts unloaded.
    reply = run ("content.create", R"({"trackIndex": 2, "type": " Audio "})");
    const auto* made = clip (static_cast<juce::int64> (reply["data"]["contentId"]));
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->type, Type::Sample);
    EXPECT_EQ (made->name, "Clip 2");
    EXPECT_EQ (made->sampleRate, 44100.0);
    EXPECT_FALSE (made->sampleLoaded);

    // A number counts as a type only within the valid range, so 7 is refused, and a beat sent as
    // the text "2" is not converted.
    EXPECT_EQ (messageOf (run ("content.create", R"({"trackIndex": 0, "type": 7})")),
               "type must be notes, sample, automation, beats, or a valid numeric content type");
    EXPECT_EQ (messageOf (run ("content.create", R"({"trackIndex": 0, "startBeat": "2"})")),
               "startBeat and lengthBeats must be numeric");
    EXPECT_EQ (host.store.getUndoCount(), 2u);
}

TEST_F (PlacementFixture, PositionsOffTheTimelineAreRefusedAndChangeNothing)
{
    const auto undoBefore = host.store.getUndoCount();
    const auto clipsBefore = host.store.getState().contents.size();
    const auto startBefore = clip (31)->startBeat, lengthBefore = clip (31)->lengthBeats;
    struct Case
    {
        const char* method;
        const char* params;
        const char* message;
    };
    // The limit applies to the clip's end as well as its start: 1048575 is inside, but with a
    // length of 2 the end is 1048577. Values such as 1e308 are still finite doubles, so a test for
    // numeric type alone would let them through. Each message names the parameters its method
    // reads.
    const Case refused[] {
        {"content.create", R"({"trackIndex": 0, "startBeat": 1e9})", "startBeat and lengthBeats must keep the clip within the first 1048576 beats"},
        {"content.create", R"({"trackIndex": 0, "startBeat": 1e308})", "startBeat and lengthBeats must keep the clip within the first 1048576 beats"},
        {"content.create", R"({"trackIndex": 0, "lengthBeats": 1e308})", "startBeat and lengthBeats must keep the clip within the first 1048576 beats"},
        {"content.create", R"({"trackIndex": 0, "startBeat": 1048575, "lengthBeats": 2})", "startBeat and lengthBeats must keep the clip within the first 1048576 beats"},
        {"content.move", R"({"contentId": 31, "startBeat": 1e9})", "startBeat must keep the clip within the first 1048576 beats"},
        {"content.move", R"({"contentId": 31, "startBeat": 1e308, "trackIndex": 0})", "startBeat must keep the clip within the first 1048576 beats"},
        {"content.resize", R"({"contentId": 31, "startBeat": 0, "lengthBeats": 1e308})", "startBeat and lengthBeats must keep the clip within the first 1048576 beats"},
        {"content.duplicate", R"({"contentId": 31, "offsetBeats": 1e300})", "offsetBeats must keep the clip within the first 1048576 beats"},
    };
    for (const auto& c : refused)
        EXPECT_EQ (messageOf (run (c.method, c.params)), c.message) << c.method << " " << c.params;
    EXPECT_EQ (host.store.getUndoCount(), undoBefore);
    EXPECT_EQ (host.store.getState().contents.size(), clipsBefore);
    EXPECT_EQ (clip (31)->startBeat, startBefore);
    EXPECT_EQ (clip (31)->lengthBeats, lengthBefore);

    // Up to the last beat is fine, and negative values are still moved to 0.
    auto reply = run ("content.create", R"({"trackIndex": 0, "startBeat": 1048572, "lengthBeats": 4})");
    // 1048572 + 4 is exactly 1048576, so a clip may end on the limit itself.
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (static_cast<double> (reply["data"]["startBeat"]), 1048572.0);
    reply = run ("content.create", R"({"trackIndex": 0, "startBeat": -8, "lengthBeats": 4})");
    EXPECT_EQ (static_cast<double> (reply["data"]["startBeat"]), 0.0);
}

TEST_F (PlacementFixture, MovesMergeWithinTheWindowTrackMovesDoNot)
{
    // With the clock fixed, both moves fall inside the merge window: one undo entry remains while
    // the clip stands at the later position, 20.
    host.store.setClock ([] { return juce::int64 (5000); });
    run ("content.move", R"({"contentId": 31, "startBeat": 18})");
    run ("content.move", R"({"contentId": 31, "startBeat": 20})");
    EXPECT_EQ (host.store.getUndoCount(), 1u);
    EXPECT_EQ (clip (31)->startBeat, 20.0);

    auto reply = run ("content.move", R"({"contentId": 31, "startBeat": 0, "trackIndex": 9})");
    EXPECT_EQ (messageOf (reply), "trackIndex is out of range");
    EXPECT_EQ (clip (31)->trackIndex, 2);
    reply = run ("content.move", R"({"contentId": 31, "startBeat": 0, "trackIndex": 1})");
    EXPECT_EQ (reply["data"]["trackIndex"], juce::var (1));
    // The clip is already on track 1, yet naming trackIndex keeps this move out of a merge. The
    // count of 3 is one entry for the two merged moves, one for the track change and one for this;
    // the refused move to track 9 added none.
    run ("content.move", R"({"contentId": 31, "startBeat": 2, "trackIndex": 1})");
    EXPECT_EQ (host.store.getUndoCount(), 3u);
    EXPECT_EQ (messageOf (run ("content.move", R"({"contentId": 31})")), "startBeat is required");
    EXPECT_EQ (messageOf (run ("content.move", R"({"contentId": 31, "startBeat": 1, "trackIndex": "1"})")),
               "trackIndex must be numeric");
}

TEST_F (PlacementFixture, ResizeLoopSplitDuplicateDelete)
{
    EXPECT_EQ (messageOf (run ("content.resize", R"({"contentId": 9, "startBeat": 0})")),
               "startBeat and lengthBeats are required");
    auto reply = run ("content.resize", R"({"contentId": 9, "startBeat": 0, "lengthBeats": 6, "loopLengthBeats": "4"})");
    EXPECT_EQ (static_cast<double> (reply["data"]["lengthBeats"]), 6.0);

    reply = run ("content.setLoop", R"({"contentId": 9, "loopLengthBeats": 4})");
    EXPECT_FALSE (static_cast<bool> (reply["data"]["loopDisabled"]));
    reply = run ("content.setLoop", R"({"contentId": 9, "loopLengthBeats": 0})");
    EXPECT_TRUE (clip (9)->loopDisabled || clip (9)->loopLengthBeats == 0.0);

    // Read before the split, which uses this id up for the second part. A cut at 6 leaves a first
    // part of 2 beats, so splitAtBeat counts along the timeline; counted from the clip's own start
    // it would leave 6.
    const auto predicted = host.store.getState().nextContentId;
    reply = run ("content.split", R"({"contentId": 12, "splitAtBeat": 6})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (static_cast<juce::int64> (reply["data"]["second"]["contentId"]), predicted);
    EXPECT_EQ (static_cast<double> (reply["data"]["first"]["lengthBeats"]), 2.0);
    EXPECT_EQ (messageOf (run ("content.split", R"({"contentId": 12, "splitAtBeat": 100})")), "content was not split");
    EXPECT_EQ (messageOf (run ("content.split", R"({"contentId": 12})")), "splitAtBeat is required");

    reply = run ("content.duplicate", R"({"contentId": 31, "offsetBeats": 4})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (static_cast<double> (reply["data"]["startBeat"]), 20.0);
    EXPECT_EQ (messageOf (run ("content.duplicate", R"({"contentId": 31, "offsetBeats": "4"})")), "offsetBeats must be numeric");

    // Taken only now because the split and the duplicate above have each added a clip. Comparing
    // the reply as JSON text also fixes the order of its keys.
    const auto before = static_cast<int> (host.store.getState().contents.size());
    reply = run ("content.delete", R"({"contentId": 5})");
    EXPECT_EQ (juce::JSON::toString (reply["data"], true),
               "{\"contentId\": 5, \"trackIndex\": 0, \"contentCount\": " + juce::String (before - 1) + "}");
}

TEST_F (PlacementFixture, SelectionMakesNoUndoEntry)
{
    auto reply = run ("content.select", R"({"contentId": 12})");
    EXPECT_TRUE (static_cast<bool> (reply["data"]["selected"]));
    run ("content.select", R"({"contentId": 9, "addToSelection": true})");
    EXPECT_EQ (host.store.getState().editorView.selectedContentIds.size(), 2u);
    EXPECT_TRUE (run ("content.deselectAll")["data"].isVoid());
    EXPECT_TRUE (host.store.getState().editorView.selectedContentIds.empty());
    EXPECT_EQ (host.store.getUndoCount(), 0u);
}
} // namespace
} // namespace Virodad
