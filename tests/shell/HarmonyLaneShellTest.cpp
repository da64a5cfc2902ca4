// The harmony lane in the running window names chords against the project's
// key: before the first scale change the project scale is in force.

#include "arrangement/view/RulerLaneStack.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

juce::String projectInKey (int root, int type)
{
    return juce::String (R"({
  "version": 1, "projectTitle": "Keys", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4,
    "scaleRoot": ROOT, "scaleType": TYPE,
    "harmonyChordEvents": [{"id": 41, "beat": 4.0, "length": 4.0, "root": 7, "qualityId": "maj"}]},
  "nextContentId": 90, "nextTrackId": 70,
  "tracks": [{"trackId": 61, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})")
        .replace ("ROOT", juce::String (root))
        .replace ("TYPE", juce::String (type));
}

class HarmonyLaneInWindow : public VirodadTest::ProjectWindowFixture
{
protected:
    HarmonyLane& lane() { return shell->getArrangementPanel().getRulerLanes().harmony; }

    // What the user reads hovering the chord chip at beat 4.
    juce::String tooltipOfTheChord()
    {
        const auto ppb = shell->getArrangementPanel().getPixelsPerBeat();
        pointer (lane(), {(float) (6.0 * ppb), 10.0f}, {});
        pumpMessages (2);
        return lane().getTooltip();
    }
};

TEST_F (HarmonyLaneInWindow, ChordsAreNumberedInTheProjectsKey)
{
    ASSERT_TRUE (openWindow (projectInKey (2, 0))); // D major
    if (! shell->isLaneVisible (RulerLaneStack::harmonyRow))
        chooseMenuItem (2, "Harmony"); // View > Lanes > Harmony
    // A loaded machine may need more than a few rounds of messages for the lane to show.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane().isShowing() && lane().getWidth() > 0; }, 3000));
    pumpMessagesUntil ([&] { return tooltipOfTheChord() == "G  (IV)"; }, 3000);
    EXPECT_EQ (tooltipOfTheChord(), "G  (IV)");

    shell->setScaleRootFromToolbar (8); // the toolbar's key: G
    ASSERT_EQ (shell->getStore().getState().project.scaleRoot, 7);
    // The lane rebuilds its chips from the new state on a later message.
    pumpMessagesUntil ([&] { return tooltipOfTheChord() == "G  (I)"; }, 3000);
    EXPECT_EQ (tooltipOfTheChord(), "G  (I)") << "a new key renames the chords";
}
} // namespace
