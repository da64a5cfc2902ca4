// The arrangement's master row in the running window: its mute button is the
// mixer's master mute (the level goes to silence and comes back, both views
// show it), and a click on the master lane makes the master the selection
// for the rack and the mixer.

#include "arrangement/headers/TrackInfoComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ShellMixer.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Master", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 0.8},
  "nextContentId": 20, "nextTrackId": 30,
  "tracks": [
    {"trackId": 27, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class MasterRow : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openWindow (project));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return master().isShowing() && master().getHeight() > 20; }, 5000));
        pumpMessages (20);
    }
    TrackInfoComponent& master() { return *shell->getArrangementPanel().getHeader (-1); }
    float masterVolume() { return shell->getStore().getState().project.masterVolume; }
};

TEST_F (MasterRow, TheMuteButtonSilencesTheMasterAndTheMixerShowsIt)
{
    ASSERT_FLOAT_EQ (masterVolume(), 0.8f);
    auto& mixer = shell->getMixer().getPanel();
    click (master().muteButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return masterVolume() == 0.0f; }, 3000)) << "the master was not muted";
    EXPECT_TRUE (mixer.masterMuteLook);
    EXPECT_TRUE (master().muteButton.getToggleState());

    click (master().muteButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return masterVolume() > 0.0f; }, 3000));
    EXPECT_FLOAT_EQ (masterVolume(), 0.8f) << "the level it had before";
    EXPECT_FALSE (mixer.masterMuteLook);
    EXPECT_FALSE (master().muteButton.getToggleState());

    // Muted by the mixer (the operation of its M key on the master strip): the arrangement's button follows.
    mixer.toggleMasterMute();
    pumpMessages (10);
    EXPECT_TRUE (master().muteButton.getToggleState());
}

TEST_F (MasterRow, AClickOnTheMasterLaneMakesTheMasterTheSelection)
{
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    pumpMessages (10);
    auto& lane = shell->getArrangementPanel().getMasterLane();
    const juce::Point<float> at (60.0f, lane.getHeight() * 0.5f);
    press (lane, at);
    release (lane, at);
    auto& rack = shell->getRackTab();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rack.getViewModel().isMaster; }, 3000)) << "the rack still shows the track";
    EXPECT_TRUE (shell->getMixer().getPanel().masterSelected);
}
} // namespace
