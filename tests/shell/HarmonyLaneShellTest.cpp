// The harmony lane in the running window names chords against the project's
// key: before the first scale change the project scale is in force.

#include "arrangement/view/RulerLaneStack.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
        pointer (lane(), {(float)(6.0 * ppb), 10.0f}, {});
        pumpMessages (2);
        return lane().getTooltip();
    }
};

TEST_F (HarmonyLaneInWindow, ChordsAreNumberedInTheProjectsKey)
{
    ASSERT_TRUE (openWindow (projectInKey (2, 0))); // D major
    if (!shell->isLaneVisible (RulerLaneStack::harmonyRow))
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

// A key whose scale id is spelt with a hyphen in the scale table (harmonic
// minor) names its chords as the major key does.
TEST_F (HarmonyLaneInWindow, ChordsAreNumberedInTheProjectsHarmonicMinorKey)
{
    ASSERT_TRUE (openWindow (projectInKey (2, 2))); // D harmonic minor
    if (!shell->isLaneVisible (RulerLaneStack::harmonyRow))
        chooseMenuItem (2, "Harmony");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane().isShowing() && lane().getWidth() > 0; }, 3000));
    pumpMessagesUntil ([&] { return tooltipOfTheChord() == "G  (IV)"; }, 3000);
    EXPECT_EQ (tooltipOfTheChord(), "G  (IV)");
    if (const auto* folderName = std::getenv ("VIRODAD_SCREENSHOTS"))
    {
        const auto file = juce::File (folderName).getChildFile ("harmony-lane-harmonic-minor.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (lane().createComponentSnapshot (lane().getLocalBounds()), out);
    }
}
} // namespace

namespace
{
// Written by hand: two chords share an id and overlap, one has no id, the
// scale changes are out of order.
constexpr const char* untidyProject = R"({
  "version": 1, "projectTitle": "Untidy", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4,
    "harmonyChordEvents": [{"id": 7, "beat": 0.0, "length": 4.0, "root": 0, "qualityId": "maj"},
                           {"id": 7, "beat": 2.0, "length": 4.0, "root": 5, "qualityId": "maj"},
                           {"beat": 8.0, "length": 2.0, "root": 7, "qualityId": "maj"}],
    "harmonyScaleEvents": [{"beat": 4.0, "root": 2, "scaleId": "dorian"}, {"beat": 0.0, "root": 0, "scaleId": "major"}]},
  "nextContentId": 90, "nextTrackId": 70,
  "tracks": [{"trackId": 61, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

TEST_F (HarmonyLaneInWindow, ChordsFromAFileAreMadeWellFormedAndAFreshIdIsNeverAnOldOne)
{
    ASSERT_TRUE (openWindow (untidyProject));
    const auto& project = shell->getStore().getState().project;
    struct Chord
    {
        juce::int64 id;
        double beat, length;
    };
    const Chord expected[] = {{7, 0.0, 2.0}, {8, 2.0, 4.0}, {9, 8.0, 2.0}};
    ASSERT_EQ (project.harmonyChordEvents.size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_EQ (project.harmonyChordEvents[i].id, expected[i].id) << i;
        EXPECT_NEAR (project.harmonyChordEvents[i].beat, expected[i].beat, 1e-9) << i;
        EXPECT_NEAR (project.harmonyChordEvents[i].length, expected[i].length, 1e-9) << i;
    }
    ASSERT_EQ (project.harmonyScaleEvents.size(), 2u);
    EXPECT_EQ (project.harmonyScaleEvents[0].scaleId, "major");
    EXPECT_EQ (project.harmonyScaleEvents[1].scaleId, "dorian");

    if (!shell->isLaneVisible (RulerLaneStack::harmonyRow))
        chooseMenuItem (2, "Harmony"); // View > Lanes > Harmony
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane().isShowing() && lane().getWidth() > 0; }, 3000));
    pumpMessages (10);
    const auto ppb = (float)shell->getArrangementPanel().getPixelsPerBeat();
    const auto chords = [&] { return shell->getStore().getState().project.harmonyChordEvents; };
    const auto menuAt = [&] (double beat, const char* item)
    {
        clickAt (lane(), {(float)beat * ppb, 10.0f}, {}, juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return openMenuItem (item) != nullptr; }, 3000))
            << item << " in " << openMenuTexts().joinIntoString (", ").toStdString();
        ASSERT_TRUE (chooseOpenMenuItem (item));
    };

    // The newest chord goes; a chord pasted afterwards takes an id never used.
    menuAt (9.0, "Delete");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return chords().size() == 2u; }, 3000));
    menuAt (3.0, "Copy");
    menuAt (13.0, "Paste chord");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return chords().size() == 3u; }, 3000));
    const auto pasted = chords().back();
    EXPECT_GT (pasted.beat, 10.0);
    EXPECT_GT (pasted.id, 9) << "the deleted chord's id was handed out again";
    screenshot ("harmony-lane-untidy-file");
}
} // namespace
