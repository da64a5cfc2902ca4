// A project with thousands of clips on one track, loaded as the program loads
// it: the track's clip snapshot is built once, not once per clip.

#include "sync/StateMockFormat.h"
#include "sync/StateStoreProjectPersistence.h"

#include <gtest/gtest.h>

#include <string>

using namespace VirodadStore;

namespace
{
// Clips listed from the last to the first, ids counting down, one note each.
juce::String manyClipsProject (int clips)
{
    std::string contents, ids;
    for (int c = clips - 1; c >= 0; --c)
    {
        const auto id = std::to_string (90000 - c);
        contents += (contents.empty() ? "" : ",") + std::string ("{\"id\":") + id + ",\"trackIndex\":0,\"type\":0," +
                    "\"name\":\"C" + std::to_string (c) + "\",\"startBeat\":" + std::to_string (c * 2) +
                    ",\"lengthBeats\":2,\"notesData\":[{\"note\":" + std::to_string (40 + c % 30) +
                    ",\"start\":0.5,\"duration\":1,\"velocity\":90}]}";
        ids += (ids.empty() ? "" : ",") + id;
    }
    return "{\"version\":1,\"nextContentId\":90001,\"tracks\":[{\"trackId\":12,\"index\":0,\"type\":0,"
           "\"name\":\"Dense\",\"contentIds\":["
           + ids + "]}],\"contents\":[" + contents + "]}";
}
} // namespace

TEST (ManyClipsLoad, ATrackWithThousandsOfClipsPublishesItsSnapshotOnce)
{
    const auto file = juce::File::createTempFile (".kelv");
    ASSERT_TRUE (file.replaceWithText (manyClipsProject (3000)));

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new SyncTest::StateMockFormat());
    HostAudioProcessor engine;
    engine.prepareToPlay (48000.0, 512);
    AppState state;
    ProjectPersistence::LoadIssueList issues;
    const auto result = StateStoreProjectPersistence::loadProjectNow (file, state, engine, formats, issues);
    file.deleteFile();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    auto* track = engine.getTrack (0);
    ASSERT_NE (track, nullptr);
    const auto snapshot = track->clipSnapshot.readForMessageThread();
    ASSERT_NE (snapshot, nullptr);
    EXPECT_EQ (snapshot->entries.size(), 3000u);
    EXPECT_DOUBLE_EQ (snapshot->maxEndBeat, 6000.0);
    // No block has run since the load: every snapshot replaced during it is still held.
    EXPECT_LE (track->clipSnapshot.retired.size(), 2u);
    engine.releaseResources();
}
