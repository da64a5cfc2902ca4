// Deleting clips from a clip's menu in the running window: the toolbar's
// clip buttons follow at once, and the deleted clip is no longer the
// arrangement's active one.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Clips are selected with clicks, deleted through the context menu, and then three readings are
// compared: the clip names in the store, the enabled state of the toolbar's clip buttons and the
// panel's active clip id. The store is polled first, since it tells that the deletion has
// happened; the toolbar and the active id are read after a further pump. Clip names are unique, so
// the joined names identify what is left.
const juce::String project = R"({
  "version": 1, "projectTitle": "Cuts", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 600, "nextTrackId": 80,
  "tracks": [
    {"trackId": 61, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [511, 540]},
    {"trackId": 12, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [577]}],
  "contents": [
    {"id": 511, "trackIndex": 0, "type": 0, "name": "A", "startBeat": 0.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 1.0, "velocity": 100}]},
    {"id": 540, "trackIndex": 0, "type": 0, "name": "B", "startBeat": 8.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 62, "start": 0.0, "duration": 1.0, "velocity": 100}]},
    {"id": 577, "trackIndex": 1, "type": 0, "name": "C", "startBeat": 4.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 64, "start": 0.0, "duration": 1.0, "velocity": 100}]}]
})";

class ArrangementClipDelete : public VirodadTest::ProjectWindowFixture
{
protected:
    // Set by the test once the window is open; onClip, clipButtons and deleteFromMenu dereference
    // it.
    TracksArrangementPanel* panel = nullptr;

    // The result is local to the track's lane, with beat 0 at x = 0. At 20 pixels per beat, beat 9
    // gives x = 180, at half the lane's height.
    juce::Point<float> onClip (int track, double beat)
    {
        return {(float) (beat * panel->getPixelsPerBeat()), panel->getLane (track)->getHeight() * 0.5f};
    }
    juce::String clipNames()
    {
        juce::StringArray names;
        for (const auto& c : shell->getStore().getState().contents)
            names.add (c.second.name);
        // Sorted so that the text does not depend on the order in which the contents are stored.
        names.sort (false);
        return names.joinIntoString (",");
    }
    juce::String clipButtons()
    {
        juce::StringArray on;
        for (int i : {8, 9, 12}) // cut, copy, delete selected clips
            on.add (panel->getToolbarButton (i).isEnabled() ? "on" : "off");
        return on.joinIntoString (",");
    }
    // Returns false when the item does not show up within three seconds or cannot be chosen. The
    // full title is kept because choosing needs it, while the comparison uses only the part before
    // the tab.
    bool deleteFromMenu (int track, double beat, const juce::String& item)
    {
        clickAt (*panel->getLane (track), onClip (track, beat), {}, juce::ModifierKeys::rightButtonModifier);
        // The item's title may carry its key after a tab.
        juce::String title;
        // The poll's own result can be ignored, as an empty title already tells that it timed out.
        pumpMessagesUntil ([&]
                           {
                               for (const auto& t : openMenuTexts())
                                   if (t.upToFirstOccurrenceOf ("\t", false, false) == item)
                                       title = t;
                               return title.isNotEmpty();
                           }, 3000);
        return title.isNotEmpty() && chooseOpenMenuItem (title);
    }
};

TEST_F (ArrangementClipDelete, AClipMenuDeleteLeavesNoSelectionBehindInTheToolbar)
{
    ASSERT_TRUE (openWindow (project));
    panel = &shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->getLane (1) != nullptr && panel->getLane (1)->isShowing(); }, 5000));
    pumpMessages (10);

    // Two clips of one track selected, deleted from the menu of one of them.
    clickAt (*panel->getLane (0), onClip (0, 1.0));
    // Beat 1 lies in clip A (0 to 4) and beat 9 in clip B (8 to 12); Ctrl adds B to the selection.
    clickAt (*panel->getLane (0), onClip (0, 9.0), juce::ModifierKeys::ctrlModifier);
    pumpMessages (10);
    // Without this check the "off" reading after the deletion would prove nothing.
    ASSERT_EQ (clipButtons(), "on,on,on");
    // With two clips selected the item has a plural title; the single deletion below looks for
    // "Delete clip".
    ASSERT_TRUE (deleteFromMenu (0, 9.0, "Delete clips"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clipNames() == "C"; }, 3000)) << clipNames();
    pumpMessages (10);
    EXPECT_EQ (clipButtons(), "off,off,off");
    // An active content id of 0 means that no clip is active.
    EXPECT_EQ (panel->getActiveContentId(), 0);

    // One clip, deleted alone: the view model that drops it clears the buttons.
    clickAt (*panel->getLane (1), onClip (1, 5.0));
    // Beat 5 lies in clip C, which runs from 4 to 8 on the second track.
    pumpMessages (10);
    ASSERT_EQ (clipButtons(), "on,on,on");
    ASSERT_TRUE (deleteFromMenu (1, 5.0, "Delete clip"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clipNames().isEmpty(); }, 3000)) << clipNames();
    pumpMessages (10);
    EXPECT_EQ (clipButtons(), "off,off,off");
    EXPECT_EQ (panel->getActiveContentId(), 0);
}
} // namespace
