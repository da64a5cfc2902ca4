// The marker lane in the running window: while the song end is automatic its
// "End" flag stands where the last clip ends and follows the clips, so a
// marker at the start of the song is not covered by it. A chip dragged
// moves its marker as one undo step, and a double click on free space opens
// the edit popup whose OK adds the marker.

#include "arrangement/lanes/MarkerEditPopup.h"
#include "arrangement/view/RulerLaneStack.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;

// The tests' numbers come from this project: the one clip starts at beat 2 and lasts 10 beats, so
// it ends at 12, past both markers. No song end is given here, which the first test depends on.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Flags", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4,
    "markers": [{"beat": 0.0, "name": "Verse"}, {"beat": 8.0, "name": "Chorus"}]},
  "nextContentId": 90, "nextTrackId": 70,
  "tracks": [{"trackId": 61, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [83]}],
  "contents": [{"id": 83, "trackIndex": 0, "type": 0, "name": "Line", "startBeat": 2.0, "lengthBeats": 10.0,
                "lengthIsManual": true, "notesData": [{"note": 60, "start": 0.0, "duration": 2.0, "velocity": 90}]}]
})";

class MarkerLaneInWindow : public VirodadTest::ProjectWindowFixture
{
protected:
    // A failed assertion here keeps the test body from running, so the tests can count on an open
    // window.
    void SetUp() override
    {
        ASSERT_TRUE (openWindow (project));
        // The menu entry is chosen only when the row is hidden, so a window that already shows the
        // lane is left as it is.
        if (!shell->isLaneVisible (RulerLaneStack::markersRow))
            chooseMenuItem (2, "Markers"); // View > Lanes > Markers
        pumpMessages (5);
    }

    MarkerLane& lane() { return shell->getArrangementPanel().getRulerLanes().markers; }
    // Relies on buildItems putting the end flag last and returning at least one item, since back()
    // on an empty list is undefined. Each call builds the items again, so the answer follows the
    // present state.
    MarkerLaneItem endFlag() { return lane().buildItems().back(); }
    // The item a press at the middle of the named marker's chip lands on.
    juce::String labelUnder (const juce::String& marker)
    {
        // The index from itemIndexAt is used in this list, so both must keep the same item order.
        const auto items = lane().buildItems();
        for (const auto& item : items)
            if (item.kind == 1 && item.label == marker)
            {
                // If another item lies over the chip, its label is returned instead of the
                // marker's, so a failed comparison names what covers it. A negative index means
                // that no item was hit.
                const int hit = lane().itemIndexAt (lane().itemBounds (item).getCentre());
                return hit >= 0 ? items[(size_t)hit].label : juce::String ("nothing");
            }
        return "no such marker";
    }
};

TEST_F (MarkerLaneInWindow, TheAutomaticEndFlagStandsAtTheLastClipsEndAndFollowsIt)
{
    ASSERT_TRUE (lane().isShowing());
    // A negative songEndBeat is the automatic state. With a fixed end the flag would have no
    // reason to follow the clip, and the checks below would mean nothing.
    ASSERT_LT (shell->getStore().getState().project.songEndBeat, 0.0) << "the song end is automatic";
    EXPECT_TRUE (endFlag().automatic);
    EXPECT_DOUBLE_EQ (endFlag().beat, 12.0) << "the clip ends at beat 12";
    EXPECT_EQ (labelUnder ("Verse"), "Verse") << "the marker at the song's start is not under the end flag";
    EXPECT_EQ (labelUnder ("Chorus"), "Chorus");
    screenshot ("marker_lane_end_flag");

    const auto moved =
        shell->executeControlCommand ("content.move", juce::JSON::parse (R"({"contentId": 83, "startBeat": 14})"));
    ASSERT_TRUE ((bool)moved["ok"]) << juce::JSON::toString (moved);
    pumpMessages (10);
    // The clip keeps its 10 beats and now starts at 14, so the end is 14 + 10 = 24.
    EXPECT_DOUBLE_EQ (endFlag().beat, 24.0) << "the flag follows the clip";

    const auto cleared = shell->executeControlCommand ("content.delete", juce::JSON::parse (R"({"contentId": 83})"));
    ASSERT_TRUE ((bool)cleared["ok"]) << juce::JSON::toString (cleared);
    pumpMessages (10);
    // The markers at beats 0 and 8 are still there, so this also shows that markers do not hold
    // the automatic end back.
    EXPECT_DOUBLE_EQ (endFlag().beat, 0.0) << "no clips: the song is empty";
}
TEST_F (MarkerLaneInWindow, ADraggedChipMovesItsMarkerAndADoubleClickAddsOne)
{
    ASSERT_TRUE (lane().isShowing());
    // Reads the store again on each call, so checks after an edit see the new state. The written
    // return type keeps it a reference; without it the lambda would return a copy.
    const auto& state = [this]() -> const VirodadStore::AppState& { return shell->getStore().getState(); };
    const double ppb = shell->getArrangementPanel().getPixelsPerBeat();
    // Stays empty if no chip matches, which the assertion after the loop catches before a press is
    // aimed at a meaningless point.
    juce::Rectangle<int> chorus;
    for (const auto& item : lane().buildItems())
        if (item.kind == 1 && item.label == "Chorus")
            chorus = lane().itemBounds (item);
    ASSERT_FALSE (chorus.isEmpty());

    const auto from = chorus.getCentre().toFloat();
    press (lane(), from);
    // Both drag positions are measured from the press point, not from each other, so the whole
    // move is 4 beats and not 2 + 4.
    dragTo (lane(), from.translated ((float)(2.0 * ppb), 0.0f));
    dragTo (lane(), from.translated ((float)(4.0 * ppb), 0.0f));
    // Released exactly where the last drag ended, so letting go adds no movement.
    release (lane(), from.translated ((float)(4.0 * ppb), 0.0f));
    pumpMessages (5);
    ASSERT_EQ (state().project.markers.size(), 2u);
    EXPECT_EQ (state().project.markers[1].name, "Chorus");
    // Beat 8 plus 4 dragged beats gives 12. The small tolerance allows for the trip from beats to
    // float pixels and back.
    EXPECT_NEAR (state().project.markers[1].beat, 12.0, 1e-6) << "moved by the four beats dragged";
    // Guards the index 0 read on the next line.
    ASSERT_FALSE (shell->getStore().getUndoLabels().isEmpty());
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Edit markers");

    // Beat 20 is free space: the markers now stand at 0 and 12, and the clip's end is at 12 too.
    // The x position is beats times pixels per beat, counted from the lane's left edge.
    doubleClickAt (lane(), {(float)(20.0 * ppb), lane().getHeight() * 0.5f});
    MarkerEditPopup* popup = nullptr;
    // The popup opens in a call-out of its own on the desktop.
    const auto findPopup = [&popup]
    {
        // Looks only at the direct children of visible desktop components. The result goes into
        // the captured pointer, which the test uses once the wait succeeds.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents() && popup == nullptr; ++i)
            if (auto* box = desktop.getComponent (i); box != nullptr && box->isShowing())
                for (auto* child : box->getChildren())
                    if (auto* p = dynamic_cast<MarkerEditPopup*> (child))
                        popup = p;
        return popup != nullptr;
    };
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (findPopup, 3000)) << "no edit popup";
    popup->nameEditor.setText ("Bridge", juce::sendNotification);
    popup->okButton.triggerClick();
    // triggerClick delivers the click later through the message queue, so the new marker has to be
    // waited for.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return state().project.markers.size() == 3; }, 3000));
    // Beat 20 lies after 0 and 12, so the new marker is expected last.
    EXPECT_EQ (state().project.markers[2].name, "Bridge");
    EXPECT_NEAR (state().project.markers[2].beat, 20.0, 1e-6);
}
} // namespace

namespace
{
// Red is written unsigned, 4294901760 being 0xffff0000, and Green signed, -16711936 being the same
// 32 bits as 0xff00ff00. Plain has no colour at all.
constexpr const char* colouredMarkers = R"({
  "version": 1, "projectTitle": "Colours", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4,
    "markers": [{"beat": 0.0, "name": "Red", "color": 4294901760}, {"beat": 4.0, "name": "Green", "color": -16711936},
                {"beat": 8.0, "name": "Plain"}]},
  "nextContentId": 1, "nextTrackId": 2,
  "tracks": [{"trackId": 1, "index": 0, "type": 0, "name": "Keys", "effectOutputBusTargets": [0],
              "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class MarkerColoursSaved : public VirodadTest::ProjectWindowFixture
{
};

// A marker's colour is saved as its ARGB word in an int, whether the file it
// came from wrote it signed or not, and is held as the colour pickers hold it.
TEST_F (MarkerColoursSaved, AColourIsSavedAsTheArgbWordInAnInt)
{
    ASSERT_TRUE (openWindow (colouredMarkers));
    ASSERT_EQ (shell->getStore().getState().project.markers.size(), 3u);
    shell->saveProject();
    pumpMessages (10);
    const auto path = shell->getStore().getState().filePath;
    const auto saved = juce::JSON::parse (juce::File (path).loadFileAsString());
    const auto* markers = saved["global"]["markers"].getArray();
    ASSERT_NE (markers, nullptr) << path;
    ASSERT_EQ (markers->size(), 3);
    // An argb of 0 stands for a marker without a colour.
    const struct
    {
        const char* name;
        juce::uint32 argb;
    } cases[] = {{"Red", 0xffff0000u}, {"Green", 0xff00ff00u}, {"Plain", 0u}};
    for (int i = 0; i < 3; ++i)
    {
        // Widening from an unsigned 32-bit value keeps the number positive, so Red must be held as
        // 4294901760 and not as -65536.
        EXPECT_EQ (shell->getStore().getState().project.markers[(size_t)i].color, (juce::int64)cases[i].argb)
            << cases[i].name << ": read as the colour pickers hold it";
        const auto& m = markers->getReference (i);
        EXPECT_EQ (m["name"].toString(), juce::String (cases[i].name));
        if (cases[i].argb == 0)
        {
            // No colour means that the property is left out, not written as 0.
            EXPECT_FALSE (m.hasProperty ("color")) << cases[i].name;
            continue;
        }
        // The JSON parser yields an int only for numbers that fit one. An unsigned 4294901760 in
        // the file would come back as a 64-bit value and fail here.
        ASSERT_TRUE (m["color"].isInt()) << cases[i].name << ": " << m["color"].toString();
        // The cast gives the signed form of the same bits, so Red is expected as -65536.
        EXPECT_EQ ((int)m["color"], (int)cases[i].argb) << cases[i].name;
    }
}
} // namespace
