// A frozen track whose settings changed since its render is marked so in the
// running window: its header's freeze badge and its rack both say "changed",
// an unfrozen track shows no mark.

#include "arrangement/view/TracksArrangementPanel.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "support/RoutedProjects.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The stored signature is not the one the track's settings give.
juce::String projectWith (const juce::File& render)
{
    return juce::String (R"({
  "version": 1, "projectTitle": "Ice", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 80,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "frozen": true, "freezeFilePath": "RENDER", "freezeSampleRate": 44100.0, "freezeLengthSeconds": 2.0,
     "freezeSignature": 424242,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 9, "index": 1, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})")
        .replace ("RENDER", render.getFullPathName());
}

class FrozenTrackMarks : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (FrozenTrackMarks, AChangedFrozenTrackShowsItInItsHeaderAndItsRack)
{
    home.createDirectory();
    VirodadTest::RoutedProjects::writeLevelSample (home);
    ASSERT_TRUE (openWindow (projectWith (home.getChildFile ("level.wav"))));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getHeader (1) != nullptr && panel.getHeader (1)->isShowing(); }, 5000));
    pumpMessages (20);
    ASSERT_TRUE (shell->getStore().getState().tracks[0].frozen);
    EXPECT_EQ (panel.getHeader (0)->getFreezeState(), 2) << "frozen, settings changed since";
    EXPECT_EQ (panel.getHeader (1)->getFreezeState(), 0);

    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    auto& rack = shell->getRackTab();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rack.isShowing() && rack.getViewModel().owner.trackIndex == 0; }, 3000));
    pumpMessages (10);
    EXPECT_EQ (rack.getViewModel().freezeState, 2);
    EXPECT_EQ (rack.getFreezePill().getFreezeState(), 2);
    screenshot ("frozen_track_changed");
}
} // namespace
