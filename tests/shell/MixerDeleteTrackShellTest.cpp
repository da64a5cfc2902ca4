// "Delete track" from the mixer's channel menu in the running window deletes
// as the arrangement does: the editors let go of the track's clip first, one
// undo step named like the arrangement's, and a row stays selected.

#include "arrangement/view/TracksArrangementPanel.h"
#include "mixer/panel/MixerPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "editors/PianoRollContainer.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Only Bass, at index 0, owns a clip: 733, four beats long with one note. That is the clip the
// piano roll must let go of when the track is deleted. Keys and Voice are empty and serve to show
// which rows survive.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Cuts", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 780, "nextTrackId": 900,
  "tracks": [
    {"trackId": 812, "index": 0, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [733]},
    {"trackId": 37, "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 450, "index": 2, "type": 1, "name": "Voice",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [
    {"id": 733, "trackIndex": 0, "type": 0, "name": "Line", "startBeat": 0.0, "lengthBeats": 4.0,
     "lengthIsManual": true, "notesData": [{"note": 48, "start": 0.0, "duration": 1.0, "velocity": 100}]}]
})";

class MixerDeleteTrack : public VirodadTest::ProjectWindowFixture
{
protected:
    // Brings up the Mixer tab and waits for four channels, the three tracks plus the master, so
    // call it before any track is deleted. It returns a pointer, and gtest's ASSERT macros need a
    // void function, so failure is reported as nullptr and the caller asserts on it.
    MixerPanel* showMixer()
    {
        MixerPanel* mixer = nullptr;
        if (!shell->selectBottomTabByName ("Mixer"))
            return nullptr;
        pumpMessagesUntil ([&] { return (mixer = find<MixerPanel>()) != nullptr && mixer->channels().size() == 4; });
        pumpMessages (10);
        return mixer;
    }
    // Right-clicks the colour band of the strip at this track index and picks the named item once
    // the menu is up. A failed ASSERT here leaves only this helper, not the test that called it;
    // the test then runs on into its own wait for the track count.
    void chooseFromStripMenu (MixerPanel& mixer, int track, const char* item)
    {
        auto& canvas = mixer.getStripsCanvas();
        const auto strip = canvas.layoutFor (track);
        ASSERT_TRUE (strip.valid);
        clickAt (canvas, strip.colourBand.getCentre().toFloat(), {}, juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return openMenuItem (item) != nullptr; }, 3000))
            << openMenuTexts().joinIntoString ("|");
        ASSERT_TRUE (chooseOpenMenuItem (item));
    }
    // Names in track order, so one comparison checks both which tracks are left and how they are
    // ordered.
    std::vector<juce::String> names()
    {
        std::vector<juce::String> out;
        for (const auto& t : shell->getStore().getState().tracks)
            out.push_back (t.name);
        return out;
    }
};

TEST_F (MixerDeleteTrack, OneTrackGoesAsTheArrangementDeletesIt)
{
    // The clip has to be open in the piano roll before the deletion, or the check for content 0
    // further down would hold without anything having been let go.
    ASSERT_TRUE (openFirstClipInPianoRoll (project, 733));
    auto* mixer = showMixer();
    ASSERT_NE (mixer, nullptr);
    chooseFromStripMenu (*mixer, 0, "Delete track");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks.size() == 2u; }, 3000));
    EXPECT_EQ (names(), (std::vector<juce::String>{"Keys", "Voice"}));
    // The arrangement's step (the reselection after it may follow as a step of its own).
    const auto labels = shell->getStore().getUndoLabels();
    // Labels run newest first. A reselection step on top would push the removal from position 0 to
    // 1, so both are accepted.
    EXPECT_TRUE (labels[0] == "Remove track" || labels[1] == "Remove track") << labels.joinIntoString (" | ");
    EXPECT_FALSE (labels.contains ("Delete track")) << labels.joinIntoString (" | ");
    EXPECT_EQ (shell->getPianoRoll().getContent(), 0) << "the piano roll still shows the deleted track's clip";
    // Row 0 is now Keys, which was at index 1 before Bass went.
    EXPECT_EQ (shell->getArrangementPanel().getSelectedTrack(), 0) << "a row stays selected";
    screenshot ("mixer-after-delete-track");
}

// The selected tracks 0 and 2 are not neighbours. Once 0 is removed, the old 2 sits at index 1, so
// a deletion that went on using the old indices would miss Voice. Keys alone must remain.
TEST_F (MixerDeleteTrack, TheSelectedTracksGoInOneStep)
{
    ASSERT_TRUE (openWindow (project));
    auto& store = shell->getStore();
    store.dispatch (VirodadStore::SelectTracksAction{2, {0, 2}, VirodadStore::makeActionUndoInfo ("Select tracks", false, false)});
    auto* mixer = showMixer();
    ASSERT_NE (mixer, nullptr);
    // Taken after the selection and the tab change, so the one extra label expected below can only
    // come from the deletion.
    const auto depth = store.getUndoLabels().size();
    chooseFromStripMenu (*mixer, 2, "Delete Tracks");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store.getState().tracks.size() == 1u; }, 3000));
    EXPECT_EQ (names(), (std::vector<juce::String>{"Keys"}));
    EXPECT_EQ (store.getUndoLabels().size(), depth + 1) << store.getUndoLabels().joinIntoString (" | ");
    EXPECT_EQ (store.getUndoLabels()[0], "Remove tracks");
}
} // namespace
