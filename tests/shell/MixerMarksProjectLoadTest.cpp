/*
 * Builds a three-track state with automation lanes, writes it to disk as a project file and has
 * the shell open that file. The lanes thus pass through the JSON writer and reader before the
 * mixer and the engine see them. The test then polls the mixer until its strip marks match the
 * lanes, and asks the engine which parameters it holds automation for. Tracks are addressed by
 * index throughout, with -1 for the master strip.
 */
#include "mixer/panel/MixerPanel.h"
#include "shell/AppShell.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/ShellMixer.h"
#include "store/StateStore.h"
#include "store/json/ProjectJson.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

// Automation written in a project file reaches the mixer's strips through the
// program's own load: each strip marks the lanes of its own track.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Makes a lane from beat and value pairs, keeping them in the order given; nothing is sorted here,
// so a test can store points out of order.
VirodadStore::AutomationLaneState lane (const char* id, std::vector<std::pair<double, float>> points)
{
    VirodadStore::AutomationLaneState l;
    l.parameterId = id;
    VirodadStore::AutomationPointList list;
    for (const auto& [beat, value] : points)
        list.push_back ({beat, value, 0.0f, VirodadStore::AutomationPointState::normalShape});
    l.points = std::make_shared<const VirodadStore::AutomationPointList> (std::move (list));
    return l;
}

class MixerMarksProjectLoad : public VirodadTest::ShellHomeFixture
{
protected:
    // The shell is built on the engine and the device manager, so both are declared before it and
    // outlive it.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void TearDown() override
    {
        // The shell goes first, then the pump delivers messages still queued from its shutdown,
        // before the base fixture tears down.
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }
};

TEST_F (MixerMarksProjectLoad, AutomationStoredInTheFileMarksTheStripsItBelongsTo)
{
    shell = VirodadTest::makeShell (engine, devices, false);
    shell->setSize (1400, 900);
    // Track ids the program would not hand out, lanes listed out of order, and
    // an empty lane that must mark nothing.
    auto state = VirodadStore::makeDefaultAppState (3);
    const juce::int64 ids[] = {9031, 9007, 9100};
    for (int i = 0; i < 3; ++i)
        state.tracks.edit()[(size_t) i].trackId = ids[i];
    // The pan points are stored with beat 4 ahead of beat 0.
    state.tracks.edit()[2].automationLanes = {lane ("volume", {}), lane ("pan", {{4.0, 0.2f}, {0.0, 0.8f}})};
    state.tracks.edit()[0].automationLanes = {lane ("volume", {{0.0, 0.5f}, {8.0, 0.9f}})};
    state.project.masterAutomationLanes = {lane ("master:pan", {{2.0, 0.4f}})};
    state.nextTrackId = 10000;
    const auto file = home.getChildFile ("marks.kelv");
    ASSERT_TRUE (file.replaceWithText (juce::JSON::toString (VirodadStore::appStateToVar (state), true)));
    shell->openProjectFile (file);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath == file.getFullPathName(); }));

    auto& mixer = shell->getMixer().getPanel();
    using P = MixerPanel;
    // Each poll ticks the mixer before reading. The comparisons are exact: track 2 must show pan
    // alone, so a mark for its empty volume lane would keep the wait from ending.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        mixer.clockTick();
        return mixer.stripMarksOf (0) == P::volumeAutomated && mixer.stripMarksOf (2) == P::panAutomated
               && mixer.stripMarksOf (-1) == P::panAutomated;
    })) << (int) mixer.stripMarksOf (0) << " " << (int) mixer.stripMarksOf (2) << " " << (int) mixer.stripMarksOf (-1);
    EXPECT_EQ (mixer.stripMarksOf (1), 0);
    // The engine must agree with the strips about the same lanes.
    EXPECT_TRUE (engine.hasAutomation (2, "pan"));
    EXPECT_FALSE (engine.hasAutomation (2, "volume")) << "a lane without points";
    EXPECT_FALSE (engine.hasAutomation (1, "volume"));
}
} // namespace
