// Values from files written by hand, opened the way the program opens them: a
// project whose split clips are shorter than a placed clip, and an action
// trace whose colour indices and lane heights lie outside what the views show.

#include "shell/ops/OpsShellFixture.h"
#include "shell/ProjectLifecycleController.h"
#include "store/StateStore.h"

#include <gtest/gtest.h>

namespace
{
class HandWrittenValues : public VirodadTest::OpsShellFixture
{
protected:
    // Projects open from the songs folder, traces from anywhere.
    juce::File writeFile (const juce::String& name, const juce::String& text)
    {
        const auto folder = name.endsWith (".kelv")
                                ? juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/Songs")
                                : home;
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    void openProject (const juce::File& file, size_t trackCount)
    {
        auto* params = new juce::DynamicObject();
        params->setProperty ("path", file.getFullPathName());
        const auto loaded = shell->executeControlCommand ("project.load", juce::var (params));
        ASSERT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
            [&] { return !shell->getProjectController().isLoading() && shell->getStore().getState().tracks.size() == trackCount; },
            10000));
    }

    const VirodadStore::AppState& state() const { return shell->getStore().getState(); }
};

// A split leaves parts of any length; reopening keeps them, so the left part
// does not grow over its neighbour. Lengths that are no length take the
// shortest a placed clip has.
TEST_F (HandWrittenValues, ShortSplitPartsReopenWithTheirLengths)
{
    const auto file = writeFile ("short-parts.kelv", R"({"version": 1, "nextContentId": 90, "nextTrackId": 80,
      "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
      "tracks": [{"trackId": 77, "index": 0, "type": 0, "name": "Keys", "trackUid": "k-1", "contentIds": [61, 64, 67, 69]}],
      "contents": [
        {"id": 69, "trackIndex": 0, "type": 0, "startBeat": 9.0, "lengthBeats": -2.0, "notesData": []},
        {"id": 64, "trackIndex": 0, "type": 0, "startBeat": 4.1, "lengthBeats": 3.9, "notesData": []},
        {"id": 61, "trackIndex": 0, "type": 0, "startBeat": 4.0, "lengthBeats": 0.1, "notesData": []},
        {"id": 67, "trackIndex": 0, "type": 0, "startBeat": 8.0, "lengthBeats": 0.0, "notesData": []}]})");
    openProject (file, 1);

    const struct { juce::int64 id; double start, length; } expected[] = {
        {61, 4.0, 0.1}, {64, 4.1, 3.9}, {67, 8.0, 0.25}, {69, 9.0, 0.25}};
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.id);
        const auto* clip = state().findContent (e.id);
        ASSERT_NE (clip, nullptr);
        EXPECT_DOUBLE_EQ (clip->startBeat, e.start);
        EXPECT_DOUBLE_EQ (clip->lengthBeats, e.length);
    }
}

// A trace from a peer or another build may carry any colour index, height and
// step velocity: the store keeps them as given (the views wrap the index and
// size their rows, the engine reads velocities as 0..1).
TEST_F (HandWrittenValues, ATraceStoresColourIndicesHeightsAndStepVelocitiesAsGiven)
{
    const auto trace = writeFile ("values.json", R"({"actions": [
      {"type": "__INITIAL_STATE__", "data": {"version": 1, "nextTrackId": 30,
        "tracks": [{"trackId": 21, "index": 0, "type": 0, "name": "A", "trackUid": "a-1", "contentIds": []},
                   {"trackId": 25, "index": 1, "type": 1, "name": "B", "trackUid": "b-1", "contentIds": []},
                   {"trackId": 27, "index": 2, "type": 2, "name": "Kit", "trackUid": "d-1", "contentIds": [41]}],
        "contents": [{"id": 41, "trackIndex": 2, "type": 3, "startBeat": 0, "lengthBeats": 4, "beatsNumSteps": 16}]}},
      {"type": "SetBeatsStepAction", "data": {"contentId": 41, "drumTrack": 2, "step": 5, "active": true, "velocity": 1.5, "pan": 2.0}},
      {"type": "SetTrackColorAction", "data": {"trackIndex": 0, "colorIndex": 15, "customColor": ""}},
      {"type": "SetTrackColorAction", "data": {"trackIndex": 1, "colorIndex": -1, "customColor": "FF336699"}},
      {"type": "SetTrackHeightAction", "data": {"trackIndex": 0, "height": 600, "automationSpace": -2, "automationLanesInHeight": -2}},
      {"type": "SetTrackHeightAction", "data": {"trackIndex": 1, "height": 30, "automationSpace": -2, "automationLanesInHeight": -2}},
      {"type": "SetTrackHeightAction", "data": {"trackIndex": -1, "height": 20, "automationSpace": -2, "automationLanesInHeight": -2}}]})");
    shell->replayActionTraceWithPacing (trace, 1);
    EXPECT_EQ (shell->getStatusLabel().getText(), "Replaying trace: values.json");

    ASSERT_EQ (state().tracks.size(), 3u);
    EXPECT_EQ (state().project.masterHeight, 20);
    EXPECT_EQ (state().tracks[0].colorIndex, 15);
    EXPECT_EQ (state().tracks[1].colorIndex, -1);
    EXPECT_EQ (state().tracks[1].customColor, "FF336699");
    EXPECT_EQ (state().tracks[0].height, 600);
    EXPECT_EQ (state().tracks[1].height, 30);

    const auto* beats = state().findContent (41);
    ASSERT_NE (beats, nullptr);
    const auto lane = [] (const juce::String& rows) { return juce::StringArray::fromTokens (rows, "|", {})[2]; };
    EXPECT_EQ (lane (beats->beatsGridData), "0000010000000000");
    const auto row = [] (const char* other, const char* at5)
    {
        juce::StringArray values;
        for (int step = 0; step < 16; ++step)
            values.add (step == 5 ? at5 : other);
        return values.joinIntoString (",");
    };
    EXPECT_EQ (lane (beats->beatsVelocityData), row ("1.00", "1.500"));
    EXPECT_EQ (lane (beats->beatsPanData), row ("0.000", "1.000"));
}
} // namespace
