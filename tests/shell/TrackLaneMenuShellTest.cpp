// The menu of a track lane's empty clip area in the running window: what it
// offers for each kind of track, the plural wording for a selection of
// tracks, and "Delete Tracks" removing the whole selection.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// No track has clips, so the click in a lane lands on an empty part. The trackIds (44, 19, 86, 7)
// differ from the indices the helpers take.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Lanes", "global": {"bpm": 105.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 90,
  "tracks": [
    {"trackId": 44, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 19, "index": 1, "type": 1, "name": "Vox",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 86, "index": 2, "type": 3, "name": "Group", "contentIds": []},
    {"trackId": 7, "index": 3, "type": 1, "name": "Gtr",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class TrackLaneMenu : public VirodadTest::ProjectWindowFixture
{
protected:
    // The items of the menu a right click on the lane's empty area opens, from `first` on.
    juce::StringArray laneMenu (int track, const juce::String& first)
    {
        auto& panel = shell->getArrangementPanel();
        if (! pumpMessagesUntil ([&] { return panel.getLane (track) != nullptr && panel.getLane (track)->isShowing(); }, 5000))
            return {};
        auto* lane = panel.getLane (track);
        clickAt (*lane, {300.0f, 12.0f}, {}, juce::ModifierKeys::rightButtonModifier);
        // Either wording of the delete item shows that the menu is up, as the selection decides
        // which one appears. An empty array comes back when the lane or the menu does not show in
        // time.
        if (! pumpMessagesUntil ([] { return openMenuItem ("Delete Track") != nullptr || openMenuItem ("Delete Tracks") != nullptr; }, 3000))
            return {};
        auto texts = openMenuTexts();
        const int at = texts.indexOf (first);
        // Without `first` the whole list goes back, so the caller's comparison fails and prints
        // what the menu did hold.
        if (at < 0)
            return texts;
        // `at` is also the number of items before `first`: if it is found at index 2, items 0 and
        // 1 go and `first` becomes item 0.
        texts.removeRange (0, at);
        return texts;
    }
    void clickHeader (int track, juce::ModifierKeys mods = {})
    {
        auto* header = shell->getArrangementPanel().getHeader (track);
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_NE (header, nullptr);
        clickAt (*header, {(float) header->getWidth() - 6.0f, (float) header->getHeight() - 4.0f}, mods);
        pumpMessages (10);
    }
    // One string shows both which tracks are left and their order.
    juce::String trackNames()
    {
        juce::StringArray names;
        for (const auto& t : shell->getStore().getState().tracks)
            names.add (t.name);
        return names.joinIntoString (",");
    }
};

TEST_F (TrackLaneMenu, ItOffersWhatTheTrackKindAllowsAndActsOnTheSelection)
{
    ASSERT_TRUE (openWindow (project));
    pumpMessages (20);
    const juce::StringArray tail{"Load clip from file...", "Export track as audio...", "Freeze track", "Bounce in place",
                                 "Bounce to new track", "Delete Track"};
    struct Case
    {
        int track;
        const char* first;
        juce::StringArray expected;
    };
    juce::StringArray instrument{"Add clip", "Replace Instrument..."};
    const std::vector<Case> cases{
        {1, "Load clip from file...", tail},
        {2, "Delete Track", {"Delete Track"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.track);
        // The streamed laneMenu call runs only when the comparison fails; it then opens the menu
        // once more for the message.
        EXPECT_EQ (laneMenu (c.track, c.first), c.expected) << laneMenu (c.track, c.first).joinIntoString ("|");
        // laneMenu waits for a delete item, and one from a menu still open would end that wait too
        // early.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (10);
    }
    auto lead = laneMenu (0, "Add clip");
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (10);
    // Two leading items plus the six of `tail` make eight. More may stand between them, as
    // everything before the load item is cut off below.
    ASSERT_GE (lead.size(), 8) << lead.joinIntoString ("|");
    EXPECT_EQ (lead[1], "Replace Instrument...");
    lead.removeRange (0, lead.indexOf ("Load clip from file..."));
    EXPECT_EQ (lead, tail) << lead.joinIntoString ("|");

    // Two selected tracks: the plural items, and the deletion takes both.
    clickHeader (1);
    // Ctrl adds track 3 to the selection that the plain click on track 1 began, and the right
    // click on lane 1 has to keep both.
    clickHeader (3, juce::ModifierKeys::ctrlModifier);
    auto texts = laneMenu (1, "Load clip from file...");
    EXPECT_EQ (texts, juce::StringArray ({"Load clip from file...", "Export track as audio...", "Freeze tracks",
                                          "Bounce in place", "Bounce to new track", "Delete Tracks"}))
        << texts.joinIntoString ("|");
    // laneMenu left its menu open, and this picks from it. Taking out Vox (1) and Gtr (3) leaves
    // "Lead,Group".
    ASSERT_TRUE (chooseOpenMenuItem ("Delete Tracks"));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return trackNames() == "Lead,Group"; }, 3000)) << trackNames();
}
}
