#include "sync/ProjectLoader.h"
#include "store/json/ProjectJson.h"
#include "support/MessagePump.h"
#include "sync/StateMockFormat.h"
#include "sync/SyncTestSupport.h"

#include <gtest/gtest.h>

using namespace VirodadStore;

namespace
{
struct LoaderFixture : ::testing::Test
{
    LoaderFixture()
    {
        folder.createDirectory();
        formats.addFormat (mock);
        engine.prepareToPlay (48000.0, 256);
    }
    ~LoaderFixture() override { folder.deleteRecursively(); }

    // Track 0 plays a hosted effect "Echo" with a saved state; with
    // `withPlugin` false the same track has no plug-ins at all.
    juce::File writeProject (bool withPlugin)
    {
        auto state = makeDefaultAppState (2);
        auto document = appStateToVar (state);
        if (withPlugin)
        {
            state.tracks[0].effects = {SyncTest::hostedSlot ("fx1", "Echo", "/plugins/Echo.x")};
            document = appStateToVar (state);
            auto* plugins = new juce::DynamicObject();
            auto* t0 = new juce::DynamicObject();
            t0->setProperty (
                "effects", juce::Array<juce::var>{SyncTest::stateMockEntry ("Echo", "/plugins/Echo.x", "echo-state")});
            plugins->setProperty ("0", juce::var (t0));
            document.getDynamicObject()->setProperty ("plugins", juce::var (plugins));
        }
        auto file = folder.getChildFile ("song.kelv");
        file.replaceWithText (juce::JSON::toString (document, true));
        return file;
    }

    std::unique_ptr<ProjectLoader> startLoader (const juce::File& file)
    {
        ProjectLoadRequest request;
        request.file = file;
        auto loader = std::make_unique<ProjectLoader> (
            engine, formats, request, ProjectLoader::ProgressCallback(),
            [this] (ProjectLoadRequest, juce::Result r, AppState, ProjectPersistence::LoadIssueList)
            {
                result = r;
                finished = true;
            });
        loader->startThread();
        return loader;
    }

    SyncTest::StatePlugin* echo()
    {
        auto* track = engine.getTrack (0);
        if (track == nullptr || track->effectSlots.isEmpty())
            return nullptr;
        return dynamic_cast<SyncTest::StatePlugin*> (track->effectSlots[0]->hostedPlugin);
    }

    juce::File folder = juce::File::createTempFile ("loader");
    SyncTest::StateMockFormat* mock = new SyncTest::StateMockFormat();
    juce::AudioPluginFormatManager formats;
    HostAudioProcessor engine;
    bool finished = false;
    juce::Result result = juce::Result::fail ("not finished");
};
} // namespace

TEST_F (LoaderFixture, AfterTheSavedStatesTheEngineReassertsTheHostedBuses)
{
    auto loader = startLoader (writeProject (true));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([this] { return finished; }));
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    auto* plugin = echo();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->state, "echo-state");
    EXPECT_TRUE (plugin->stateSetOnMessageThread);
    EXPECT_EQ (plugin->releasesAfterState.load(), 1) << "one re-configuration, after the state, on the message thread";
}

TEST_F (LoaderFixture, AProjectWithoutHostedPluginsFinishesWithoutHandOvers)
{
    auto loader = startLoader (writeProject (false));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([this] { return finished; }));
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (mock->created.load(), 0);
    EXPECT_EQ (echo(), nullptr);
}

TEST_F (LoaderFixture, AnExitRequestWhileTheMessageThreadIsBusyAppliesNothingAndEndsTheThread)
{
    auto loader = startLoader (writeProject (true));
    // The plug-in is made on the message thread; then this thread stops
    // serving messages, as a shutdown that waits for the loader does.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([this] { return mock->created.load() == 1; }));
    juce::Thread::sleep (100);
    // The pump above may already have served the state hand-over; nothing
    // may run after the exit request.
    const int statesAtExit = echo() != nullptr ? echo()->statesSet : 0;
    const int releasesAtExit = echo() != nullptr ? echo()->releasesAfterState.load() : 0;

    loader->signalThreadShouldExit();
    EXPECT_TRUE (loader->stopThread (5000)) << "no hand-over waits past an exit request";

    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([this] { return finished; }));
    VirodadTest::pumpMessages (100);
    if (auto* plugin = echo())
    {
        EXPECT_EQ (plugin->statesSet, statesAtExit) << "an abandoned hand-over never runs later";
        EXPECT_EQ (plugin->releasesAfterState.load(), releasesAtExit);
    }
}

// The window raises the engine's load flags before it starts the loader; a file
// that no longer reads when the thread gets to it must not leave the engine
// silent (the callback outputs nothing while the flag is up).
TEST_F (LoaderFixture, AFileThatNoLongerReadsLowersTheEnginesLoadFlags)
{
    const auto file = folder.getChildFile ("gone.kelv");
    engine.setProjectLoadInProgress (true);
    engine.setNodeRetireDrainSuspended (true);
    auto loader = startLoader (file);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([this] { return finished; }));
    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (engine.projectLoadInProgress.load());
}
