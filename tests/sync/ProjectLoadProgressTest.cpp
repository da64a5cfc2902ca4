// The texts and counts a project load reports to its progress window, for a
// file written by hand: one step per track, then the preparation steps, each
// named even when nothing of its kind is hosted.

#include "engine/support/EngineBuilder.h"
#include "sync/StateMockFormat.h"
#include "sync/StateStoreProjectPersistence.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace VirodadStore;

TEST (ProjectLoadProgress, EveryStepIsReportedInOrderWithItsCounts)
{
    const auto file = juce::File::createTempFile (".kelv");
    // Two tracks, listed with the higher index first, so the total in the reports is 2.
    ASSERT_TRUE (file.replaceWithText (
        "{\"version\":1,\"global\":{\"bpm\":120},"
        "\"tracks\":[{\"index\":1,\"name\":\"Keys\"},{\"index\":0,\"name\":\"Bass\"}],\"contents\":[]}"));
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new SyncTest::StateMockFormat());
    HostAudioProcessor engine;
    VirodadTest::EngineBuilder build (engine, 48000.0, 480);

    // Keeps the reports in the order they arrive, so a repeated, missing or swapped step shows.
    std::vector<std::tuple<juce::String, int, int>> reports;
    AppState state;
    ProjectPersistence::LoadIssueList issues;
    std::vector<StateStoreProjectPersistence::DeferredPluginState> deferred;
    engine.setProjectLoadInProgress (true);
    const auto result = StateStoreProjectPersistence::loadProject (
        file, state, engine, formats, &issues,
        [&] (const juce::String& text, int32_t done, int32_t total) { reports.emplace_back (text, done, total); },
        &deferred, true, true);
    // Deleted before the assertions, as a failed one returns from the test at once.
    file.deleteFile();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    // The total of 2 counts tracks alone and is known from the first report on. The counter goes
    // from 0 to 2 with the tracks, then stands at 2 of 2 through the three preparation steps,
    // though the file names no plug-ins, master effects or notes.
    const std::vector<std::tuple<juce::String, int, int>> expected{
        {"Parsing project...", 0, 2},         {"Initializing track 1/2", 1, 2}, {"Initializing track 2/2", 2, 2},
        {"Preparing track plugins...", 2, 2}, {"Preparing master effects...", 2, 2}, {"Rebuilding notes...", 2, 2}};
    // Stops here on a wrong number of reports; the loop would otherwise read past the end of a
    // shorter list.
    ASSERT_EQ (reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (std::get<0> (reports[i]), std::get<0> (expected[i])) << i;
        EXPECT_EQ (std::get<1> (reports[i]), std::get<1> (expected[i])) << i;
        EXPECT_EQ (std::get<2> (reports[i]), std::get<2> (expected[i])) << i;
    }
}
