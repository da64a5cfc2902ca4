// The visual mixer's level ghosts in the running window: the trails follow the
// engine's meters while the tab shows, a hard-right track sits at the right,
// the master marker follows the master, the ghosts switch stops the trails but
// not the meters, and a deleted track's trail goes.

#include "mixer/visual/VisualMixerPanel.h"
#include "shell/ShellTabStrip.h"
#include "shell/ProjectWindowFixture.h"
#include "store/actions/TrackActions.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Ids and order unlike the program's own: engine slots 0 and 1.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Ghosts", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 60, "nextTrackId": 700,
  "tracks": [
    {"trackId": 640, "index": 0, "type": 1, "name": "Guitar", "pan": 1.0,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 9, "index": 1, "type": 1, "name": "Room",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class VisualMixerGhosts : public VirodadTest::ProjectWindowFixture
{
protected:
    VisualMixerPanel* visual = nullptr;

    void SetUp() override {}

    void showVisualMixer()
    {
        shell->setBottomPanelVisible (true);
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Visual Mixer"));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (visual = find<VisualMixerPanel>()) != nullptr; }, 5000));
    }

    // The engine's meters as an audio block leaves them: the guitar on the
    // right only, the room quiet, the master at the given level on both sides.
    void publish (float guitarRight, float master)
    {
        auto& bank = engine.meterBank;
        bank.beginMeterBlock (48000.0, 512);
        bank.updateTrackPeaks (0, 0.0f, guitarRight);
        bank.updateTrackRms (0, 0.0f, guitarRight * guitarRight * 0.5f);
        bank.updateTrackPeaks (1, 0.0f, 0.0f);
        juce::AudioBuffer<float> out (2, 512);
        out.clear();
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (out.getWritePointer (c), master, 512);
        bank.meterMaster (out, 512, 2);
        bank.publishMeterBlock();
    }
    void play (float guitarRight, float master, int ms)
    {
        for (int t = 0; t < ms; t += 20)
        {
            publish (guitarRight, master);
            pumpMessages (20);
        }
    }
};

TEST_F (VisualMixerGhosts, TrailsFollowTheMetersAndADeletedTrackLosesItsTrail)
{
    ASSERT_TRUE (openWindow (project));
    showVisualMixer();
    ASSERT_TRUE (visual->areGhostsShown()) << "ghosts are on by default";
    play (0.8f, 0.5f, 1200);
    const auto* guitar = visual->ghostOf (0);
    ASSERT_NE (guitar, nullptr);
    EXPECT_TRUE (guitar->active);
    EXPECT_NEAR (guitar->balance, 1.0f, 1e-3f) << "heard on the right only";
    EXPECT_GT (guitar->level, 0.1f);
    const auto* room = visual->ghostOf (1);
    ASSERT_NE (room, nullptr);
    EXPECT_FALSE (room->active) << "a silent track shows no trail";
    const auto& ghosts = visual->getLevelGhosts();
    EXPECT_TRUE (ghosts.hasSignal);
    EXPECT_TRUE (ghosts.masterActive);
    EXPECT_NEAR (ghosts.masterBalance, 0.0f, 1e-3f);
    screenshot ("visual-mixer-ghosts");

    // The "Ghosts: On" chip turns them off: the trails stop where they are.
    const auto chip = visual->modeChipBounds().getCentre().toFloat();
    clickAt (*visual, chip);
    ASSERT_FALSE (visual->areGhostsShown());
    EXPECT_FALSE (visual->ghostOf (0)->active);
    EXPECT_FALSE (visual->getLevelGhosts().masterActive);
    const int index = visual->ghostOf (0)->historyIndex;
    play (0.0f, 0.0f, 400);
    EXPECT_EQ (visual->ghostOf (0)->historyIndex, index) << "the history stands still";
    EXPECT_FALSE (visual->ghostOf (0)->active);
    clickAt (*visual, chip);
    ASSERT_TRUE (visual->areGhostsShown());

    // The guitar goes: only the slot a track still uses keeps a trail.
    VirodadStore::RemoveTrackAction remove;
    remove.trackIndex = 0;
    remove.undo = VirodadStore::makeActionUndoInfo ("Remove track", true, false);
    shell->getStore().dispatch (remove);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks.size() == 1u; }, 3000));
    const int roomSlot = shell->getStore().getState().tracks[0].index;
    EXPECT_TRUE (pumpMessagesUntil ([&] {
        const auto& trails = visual->getLevelGhosts().ghostTrails;
        return trails.size() == 1u && trails.count (roomSlot) == 1u;
    }, 3000)) << "one trail, the room's (slot " << roomSlot << ")";
}
} // namespace
