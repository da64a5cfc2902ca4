#include "ShellMaker.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "support/MessagePump.h"
#include "support/RoutedProjects.h"

#include "engine/support/EngineBuilder.h"

#include <gtest/gtest.h>

// A project with ids unlike the engine's, opened in the window and changed
// there: the bus keeps what its feeders send after a save and reopen, a
// deleted and restored feeder and tracks added while the program runs.
namespace
{
using namespace VirodadTest::RoutedProjects;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr float centre = 0.70710678f;    // a track's gain at the centre of the pan law
constexpr float viaBus = sampleLevel * centre * 0.5f * centre; // one feeder through the bus at 0.5

class RoutedProjectShell : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    juce::File answer;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        engine.prepareToPlay (rate, 512);
        shell = VirodadTest::makeShell (engine, devices, false);
        shell->setSize (800, 600);
        shell->getProjectController().dialogs.runChooser =
            [this] (juce::FileChooser&, int, std::function<void (const juce::File&)> chosen) { chosen (answer); };
    }

    void TearDown() override
    {
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    VirodadStore::StateStore& store() { return shell->getStore(); }

    bool open (const juce::File& file)
    {
        answer = file;
        shell->loadProject();
        return pumpMessagesUntil (
            [&]
            {
                return !shell->getProjectController().isLoading()
                       && store().getState().filePath == file.getFullPathName();
            });
    }

    // The left level in the middle of the clip, as the audio device would get it.
    float heardLeft()
    {
        {
            const Virodad::TransportMutationScope sanctioned;
            engine.positionSamples.store ((int64_t)(0.5 * rate));
            engine.playing.store (true);
        }
        const auto out = VirodadTest::renderBlocks (engine, 40, 512);
        {
            const Virodad::TransportMutationScope sanctioned;
            engine.playing.store (false);
        }
        return middleLevels (out, 20 * 512, 20 * 512).left;
    }

    int indexOf (juce::int64 id) { return store().getState().findTrackIndex (id); }
};

TEST_F (RoutedProjectShell, TheBusKeepsItsFeedersThroughOpenSaveDeleteUndoAndNewTracks)
{
    writeLevelSample (home);
    const auto file = home.getChildFile ("routed.kelv");
    const TrackFile bus{1001, 3, 0.5f, 0.0f, false, false, {0}, {1.0f}, false};
    const TrackFile feeder{1002, 1, 1.0f, 0.0f, false, false, {1001}, {1.0f}};
    file.replaceWithText (projectJson ({bus, feeder, [&] { auto t = feeder; t.trackId = 1003; return t; }()}));

    ASSERT_TRUE (open (file));
    EXPECT_NEAR (heardLeft(), 2 * viaBus, 1.0e-3f);

    // Saved under another name and opened again.
    const auto copy = home.getChildFile ("routed copy.kelv");
    shell->getProjectController().saveProjectToFile (copy);
    ASSERT_TRUE (copy.existsAsFile());
    shell->newProject();
    ASSERT_TRUE (open (copy));
    EXPECT_NEAR (heardLeft(), 2 * viaBus, 1.0e-3f);

    // A feeder deleted and brought back.
    VirodadStore::RemoveTrackAction remove;
    remove.trackId = 1002;
    remove.undo = VirodadStore::makeActionUndoInfo ("Delete track", true, false);
    store().dispatch (remove);
    ASSERT_LT (indexOf (1002), 0);
    EXPECT_NEAR (heardLeft(), viaBus, 1.0e-3f);
    store().dispatch (VirodadStore::UndoAction{});
    ASSERT_GE (indexOf (1002), 0);
    EXPECT_NEAR (heardLeft(), 2 * viaBus, 1.0e-3f);

    // A bus added in the running program, at the front, and one feeder moved onto it at a quarter.
    VirodadStore::AddTrackAction add;
    add.trackType = 3;
    add.insertIndex = 0;
    add.name = "New bus";
    add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
    store().dispatch (add);
    const auto newBus = store().getState().tracks[0].trackId;
    ASSERT_GT (newBus, 1003);
    VirodadStore::SetTrackVolumeAction quarter;
    quarter.trackIndex = 0;
    quarter.volume = 0.25f;
    store().dispatch (quarter);
    VirodadStore::SetEffectOutputBusAction move;
    move.trackIndex = indexOf (1003);
    move.targetTrackId = newBus;
    store().dispatch (move);
    ASSERT_EQ (store().getState().tracks[(size_t)indexOf (1003)].effectOutputBusTargets,
               (std::vector<juce::int64>{newBus}));
    EXPECT_NEAR (heardLeft(), viaBus + 0.5f * viaBus, 1.0e-3f);
}
} // namespace
