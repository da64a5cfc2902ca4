/*
 * Tests the popup that lists tracks for showing and hiding, first alone and then opened from the
 * panel's button. Alone, it is given rows, and its search, buttons and row clicks are called
 * directly, with callbacks recording what it reports. In the panel, the same clicks must change
 * which pucks are shown and the button's count, while the project's tracks and undo history stay
 * as they were. Steps that go through JUCE's message loop are followed by a pump, and the last
 * test compares painted pictures with stored ones.
 */
#include "VisualMixerRig.h"
#include "mixer/visual/TrackVisibilityPopup.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "widgets/CallOutBoxes.h"

#include <gtest/gtest.h>

using Virodad::TrackVisibilityPopup;
using VisualMixerTest::VisualRig;

namespace
{
// 30 tracks: "Track n" except a few names that a search should find by name.
std::vector<TrackVisibilityPopup::Row> thirtyRows()
{
    std::vector<TrackVisibilityPopup::Row> rows;
    // Ids are 1000 + n, so a test that mixes up id, number and row index fails. Apart from "Pad 2"
    // the names hold no digits, so a search for a digit otherwise matches by number alone. Letters
    // repeat after 26: tracks 1 and 27 are both "Track b".
    for (int n = 1; n <= 30; ++n)
        rows.push_back ({1000 + n, n == 5 ? "Pad 2" : (n == 12 ? "Lead" : "Track " + juce::String::charToString ((juce::juce_wchar)('a' + n % 26))),
                         juce::Colour (0xff3080c0), n, true});
    return rows;
}

// The search text as typed; the editor reports the change asynchronously.
void search (TrackVisibilityPopup& popup, const juce::String& text)
{
    // Passing false sends no change notice, so applySearch is called by hand and the result can be
    // checked without pumping messages.
    popup.getSearchBox().setText (text, false);
    popup.applySearch();
}

std::vector<int> listedNumbers (const TrackVisibilityPopup& popup)
{
    std::vector<int> numbers;
    // The filtered rows are indexes into getRows(), not track numbers.
    for (const int i : popup.getFilteredRows())
        numbers.push_back (popup.getRows()[(size_t)i].number);
    return numbers;
}
} // namespace

TEST (TrackVisibilityPopup, SearchKeepsNamesAndNumberPrefixesAndSizesTheList)
{
    TrackVisibilityPopup popup (thirtyRows());
    EXPECT_EQ (popup.getWidth(), 268);
    EXPECT_EQ (popup.getHeight(), 338) << "30 rows show 12 and scroll";
    // Heights are 74 plus 22 for each row shown, from 1 to 12 rows: two matches give 118, twelve
    // or more give 338, and none still gives 96, the same as one. "2" finds track 5 through its
    // name "Pad 2" but not track 12, since numbers match from their first digit. Spaces around the
    // text and letter case make no difference.
    struct Case
    {
        const char* search;
        std::vector<int> numbers;
        int height;
    } cases[] = {{"2", {2, 5, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}, 338},
                 {" 12 ", {12}, 96},
                 {"LEAD", {12}, 96},
                 {"pad", {5}, 96},
                 {"zzz", {}, 96},
                 {"3", {3, 30}, 118},
                 {"", {}, 338}};
    for (const auto& c : cases)
    {
        search (popup, c.search);
        // An empty search lists everything, so the row count is checked instead of the table's
        // empty vector.
        if (juce::String (c.search).isNotEmpty())
            EXPECT_EQ (listedNumbers (popup), c.numbers) << c.search;
        else
            EXPECT_EQ (popup.getNumRows(), 30);
        EXPECT_EQ (popup.getHeight(), c.height) << c.search;
        EXPECT_EQ (popup.getWidth(), 268);
    }
    // Typing reaches the search through the editor's change notice.
    popup.getSearchBox().setText ("Lead", true);
    // The loop ended on an empty search with 30 rows, so a count of 1 can come only from the new
    // text.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&popup] { return popup.getNumRows() == 1; }));
}

TEST (TrackVisibilityPopup, ButtonsTouchOnlyListedRowsAndClicksReportOneRow)
{
    TrackVisibilityPopup popup (thirtyRows());
    std::vector<std::pair<std::vector<juce::int64>, bool>> sets;
    std::vector<std::pair<juce::int64, bool>> toggles;
    popup.onVisibilitySet = [&] (const std::vector<juce::int64>& ids, bool visible) { sets.push_back ({ids, visible}); };
    popup.onVisibilityToggled = [&] (juce::int64 id, bool visible) { toggles.push_back ({id, visible}); };

    search (popup, "3");
    // Calling onClick directly runs the handler at once, with no message loop in between.
    popup.getSelectNoneButton().onClick();
    ASSERT_EQ (sets.size(), 1u);
    EXPECT_EQ (sets[0].first, (std::vector<juce::int64>{1003, 1030}));
    EXPECT_FALSE (sets[0].second);
    popup.getSelectNoneButton().onClick();
    EXPECT_EQ (sets.size(), 1u) << "nothing changed, nothing reported";

    search (popup, "");
    // Row 0 was visible and is reported as hidden. Row 2 is track 1003, hidden by the button
    // above, so its click shows it again. Row 30 is one past the last index, 29, and must report
    // nothing.
    popup.listBoxItemClicked (0, VirodadTest::mouseEventOn (popup, {}));
    popup.listBoxItemClicked (2, VirodadTest::mouseEventOn (popup, {}));
    popup.listBoxItemClicked (30, VirodadTest::mouseEventOn (popup, {}));
    EXPECT_EQ (toggles, (std::vector<std::pair<juce::int64, bool>>{{1001, false}, {1003, true}}));
    popup.getSelectAllButton().onClick();
    ASSERT_EQ (sets.size(), 2u);
    // Only rows that change are reported, in list order: 1001 was hidden by its click and 1030 by
    // the button, while 1003 is already visible again.
    EXPECT_EQ (sets[1].first, (std::vector<juce::int64>{1001, 1030}));
    EXPECT_TRUE (sets[1].second);
}

TEST (TrackVisibilityPopup, LayoutOfItsParts)
{
    TrackVisibilityPopup popup (thirtyRows());
    // The parts fill the width of 268 with margins of 8: 252 is left, and two buttons of 123 with
    // a gap of 6 take it up. The list's 264 is twelve rows of 22, and 66 + 264 + 8 gives the
    // popup's height of 338.
    struct Case
    {
        const char* part;
        juce::Component& c;
        juce::Rectangle<int> bounds;
    } cases[] = {{"search", popup.getSearchBox(), {8, 8, 252, 24}},
                 {"select all", popup.getSelectAllButton(), {8, 38, 123, 22}},
                 {"select none", popup.getSelectNoneButton(), {137, 38, 123, 22}},
                 {"list", popup.getList(), {8, 66, 252, 264}}};
    for (const auto& c : cases)
        EXPECT_EQ (c.c.getBounds(), c.bounds) << c.part;
    EXPECT_EQ (popup.getList().getRowHeight(), 22);
}

TEST (TrackVisibilityPopup, TheTracksButtonOpensItAndItHidesTracksInTheViewOnly)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    Virodad::setCallOutForegroundProbe ([] { return true; });
    VisualRig rig;
    auto& p = *rig.panel;
    p.tick (1000.0, true);
    EXPECT_EQ (p.getTracksButton().getButtonText(), "Tracks: All");
    ASSERT_TRUE (p.getTracksButton().isVisible());
    // A copy from before any hiding: it supplies the track ids used below and the track count to
    // compare with.
    const auto before = rig.state();
    const auto undo = rig.store.getUndoCount();

    // triggerClick posts a message instead of clicking at once, so the popup exists only after the
    // loop has run.
    p.getTracksButton().triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&p] { return p.getOpenVisibilityPopup() != nullptr; }));
    auto* popup = dynamic_cast<TrackVisibilityPopup*> (p.getOpenVisibilityPopup());
    ASSERT_NE (popup, nullptr);
    ASSERT_EQ (popup->getNumRows(), 4);
    EXPECT_EQ (popup->getRows()[1].name, "Bass");
    EXPECT_EQ (popup->getRows()[1].number, 2);

    const auto kick = before.tracks[0].trackId, keys = before.tracks[2].trackId;
    // The checks below follow with no tick in between, so the panel must take each click at once.
    // The button's text counts visible tracks out of all: two of four hidden reads "2/4".
    popup->listBoxItemClicked (0, VirodadTest::mouseEventOn (*popup, {}));
    popup->listBoxItemClicked (2, VirodadTest::mouseEventOn (*popup, {}));
    EXPECT_TRUE (p.isTrackHidden (kick));
    EXPECT_TRUE (p.isTrackHidden (keys));
    EXPECT_FALSE (p.puckBounds (kick).has_value());
    EXPECT_TRUE (p.puckBounds (before.tracks[1].trackId).has_value());
    EXPECT_EQ (p.getTracksButton().getButtonText(), "Tracks: 2/4");
    EXPECT_EQ (rig.state().tracks.size(), before.tracks.size());
    EXPECT_EQ (rig.store.getUndoCount(), undo) << "hiding is the view's business, not the project's";

    popup->getSelectAllButton().onClick();
    EXPECT_FALSE (p.isTrackHidden (kick));
    EXPECT_TRUE (p.puckBounds (kick).has_value());
    EXPECT_EQ (p.getTracksButton().getButtonText(), "Tracks: All");

    // A hidden track that is deleted is forgotten at the next model change.
    popup->listBoxItemClicked (3, VirodadTest::mouseEventOn (*popup, {}));
    EXPECT_EQ (p.getTracksButton().getButtonText(), "Tracks: 3/4");
    auto s = rig.state();
    const auto gone = s.tracks[3].trackId;
    // The last track is the one just hidden, so removing it leaves three visible tracks. The
    // button must then read "All", with the deleted track no longer counted as hidden.
    s.tracks.pop_back();
    rig.store.replaceState (s, true);
    p.tick (1100.0, true);
    EXPECT_FALSE (p.isTrackHidden (gone));
    EXPECT_EQ (p.getTracksButton().getButtonText(), "Tracks: All");

    if (auto* box = popup->findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    // Dismissing also finishes through the message loop, so the panel is polled until it no longer
    // has an open popup.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&p] { return p.getOpenVisibilityPopup() == nullptr; }));
    // The call-out reports to a panel that is gone without harm.
    Virodad::setCallOutForegroundProbe (nullptr);
}

TEST (TrackVisibilityPopup, WithNoListableTrackTheButtonDoesNothing)
{
    VisualRig rig;
    // With this filter no track can be listed. The popup is asked for directly, without the
    // button's posted click, so the result can be checked without a pump.
    rig.panel->setTrackKindFilter (0);
    rig.panel->showTrackVisibilityPopup();
    EXPECT_EQ (rig.panel->getOpenVisibilityPopup(), nullptr);
    EXPECT_EQ (rig.panel->getTracksButton().getButtonText(), "Tracks: All");
}

TEST (TrackVisibilityGolden, PopupAndTheButtonsOverTheViews)
{
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/mixer/visual/golden");
    // Paints a component and its children into a transparent picture, so no window has to be
    // opened.
    auto snapshot = [] (juce::Component& c) {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    };
    std::vector<TrackVisibilityPopup::Row> rows;
    const char* names[] = {"Kick", "Snare", "Bass", "Keys", "Lead vocal with a long name that must not run over"};
    const juce::uint32 colours[] = {0xffe05050, 0xffe0a040, 0xff50b050, 0xff4080e0, 0xffb060d0};
    // The third row, "Bass", starts hidden, so the one picture shows both row styles; the long
    // last name tests how text is cut to fit.
    for (int i = 0; i < 5; ++i)
        rows.push_back ({100 + i, names[i], juce::Colour (colours[i]), i + 1, i != 2});
    TrackVisibilityPopup popup (std::move (rows));
    EXPECT_TRUE (VirodadTest::matchesGolden (snapshot (popup), folder.getChildFile ("track-visibility-popup.png")));

    VisualRig rig;
    auto& p = *rig.panel;
    // A track is hidden before the first tick, so the picture shows the button with a count
    // instead of "All".
    p.setTrackVisible (rig.state().tracks[1].trackId, false);
    p.tick (1000.0, true);
    EXPECT_TRUE (VirodadTest::matchesGolden (snapshot (p), folder.getChildFile ("buttons-volume-plot.png")));
    p.setCameraMode (1);
    p.handleGuideMenuResult (2);
    // The panel is ticked again after the camera and guide change, with a later time than before,
    // and only then checked and painted.
    p.tick (1033.0, true);
    EXPECT_TRUE (p.getGuideButton().isVisible());
    EXPECT_EQ (p.getGuideButton().getButtonText(), "Guide: Rock band");
    EXPECT_TRUE (VirodadTest::matchesGolden (snapshot (p), folder.getChildFile ("buttons-room.png")));
}
