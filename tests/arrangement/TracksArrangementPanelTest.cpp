/*
 * Sets up a headless arrangement panel in each test, drives it through its public methods and
 * checks layout, menus and state. User requests leave the panel as ArrangementIntent values
 * through onIntent, which the tests collect in a vector. Lane visibility changes only when the
 * owner calls setRulerLaneVisible, whereas a dragged column width and a chosen icon show at once.
 * Rows must be set before a lane or header is fetched, and bounds before positions are read. The
 * splitter test finds its target by hit test and sends it hand-made mouse events, so a covered or
 * misplaced component makes it fail.
 */
#include "arrangement/view/TracksArrangementPanel.h"
#include "arrangement/view/RulerLaneStack.h"

#include <gtest/gtest.h>

namespace
{
TEST (TracksArrangementPanel, AutomationLaneShownOnlyForAnOpenLaneWithExactlyThatId)
{
    TracksArrangementPanel panel;
    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (2));
    // The rows are opened and removed on the lanes themselves; the panel is only asked about them
    // afterwards. Track 0 ends with one open row and track 1 with one clip row.
    panel.getLane (0)->showAutomationRow ("fx:2:cutoff", "Cutoff", std::nullopt, 0.5f);
    panel.getLane (0)->showAutomationRow ("volume", "Volume", std::nullopt, 0.5f);
    panel.getLane (0)->removeAutomationRows ("volume");
    panel.getLane (1)->showClipAutomationRow ("pan", "Pan", 0.5f);

    struct Case
    {
        int track;
        const char* id;
        bool shown;
    };
    const Case cases[]{
        {0, "fx:2:cutoff", true},
        {0, "volume", false},       // shown, then removed
        {0, "fx:2:Cutoff", false},  // exact ids only
        {0, "fx:2", false},
        {1, "pan", true},           // a clip row counts
        {1, "fx:2:cutoff", false},  // another track's lane
        {2, "pan", false},          // beyond the rows
        {-1, "pan", false},
    };
    // The indices 2 and -1 go in as they are: the panel itself has to answer false for a track
    // outside its two rows.
    for (const auto& c : cases)
        EXPECT_EQ (panel.isAutomationLaneShown (c.track, c.id), c.shown) << c.track << " " << c.id;

    // With one row left, index 1 is past the end, so the "pan" row opened there earlier must no
    // longer count.
    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (1)); // the second row went
    EXPECT_FALSE (panel.isAutomationLaneShown (1, "pan"));
}

// The header's menu ticks the clip rows the lane shows now, not every one it ever showed.
TEST (TracksArrangementPanel, TheHeaderLearnsOnlyTheClipRowsShownNow)
{
    TracksArrangementPanel panel;
    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (2));
    panel.getLane (0)->showClipAutomationRow ("pan", "Pan", 0.5f);
    panel.getLane (0)->showClipAutomationRow ("fx:1:mix", "Mix", 0.5f);
    // The clip rows were opened directly on the lane, so this call passes the list on to the
    // header. The hide further down goes through the panel and needs no separate refresh.
    panel.refreshAutomationLaneList (0);
    // A std::set is sorted, so "fx:1:mix" comes first although "pan" was opened first; only
    // membership is compared.
    EXPECT_EQ (panel.getHeader (0)->visibleClipLaneIds, (std::set<juce::String>{"fx:1:mix", "pan"}));
    panel.hideClipAutomationRow (0, "pan");
    EXPECT_EQ (panel.getHeader (0)->visibleClipLaneIds, (std::set<juce::String>{"fx:1:mix"}));
    EXPECT_TRUE (panel.getHeader (1)->visibleClipLaneIds.empty());
}
} // namespace

namespace
{
// Flattens a menu to its top-level texts in order, leaving out separators and marking disabled
// items with " (off)". The iterator does not enter submenus, so their items would not appear in
// the list.
juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (!it.getItem().isSeparator)
            texts.add (it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));
    return texts;
}

TEST (TracksArrangementPanel, TheEmptyAreaMenuOffersPresetsOnlyWhenThereAreSome)
{
    TracksArrangementPanel panel;
    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (2));
    EXPECT_EQ (itemTexts (panel.makeEmptyAreaAddTrackMenu (false)).joinIntoString ("|"),
               "Add track...|Load preset... (off)") << "no intent sink: no collapse item";

    std::vector<Virodad::Arrangement::ArrangementIntent> sent;
    panel.onIntent = [&] (const Virodad::Arrangement::ArrangementIntent& i) { sent.push_back (i); };
    EXPECT_EQ (itemTexts (panel.makeEmptyAreaAddTrackMenu (true)).joinIntoString ("|"),
               "Add track...|Load preset...|Collapse all tracks");

    // Four results give three intents: 0 sends nothing, 1 asks for the add dialog, 2 toggles the
    // collapsing of all tracks, and 7 falls through to the add dialog again.
    panel.handleEmptyAreaMenuResult (0, {}, {}); // dismissed
    EXPECT_TRUE (sent.empty());
    panel.handleEmptyAreaMenuResult (1, {}, {});
    panel.handleEmptyAreaMenuResult (2, {}, {});
    panel.handleEmptyAreaMenuResult (7, {}, {}); // any other choice adds a track
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_TRUE (std::holds_alternative<Virodad::Arrangement::ShowAddTrackDialogIntent> (sent[0]));
    EXPECT_TRUE (std::holds_alternative<Virodad::Arrangement::ToggleAllTracksCollapsedIntent> (sent[1]));
    EXPECT_TRUE (std::holds_alternative<Virodad::Arrangement::ShowAddTrackDialogIntent> (sent[2]));
}
} // namespace

// The ruler lanes stack under the header in their fixed order; a hidden lane
// takes no room, and the tracks start below the last one shown.
TEST (TracksArrangementPanel, RulerLanesStackUnderTheHeaderAndHiddenOnesTakeNoRoom)
{
    TracksArrangementPanel panel;
    panel.setBounds (0, 0, 1000, 600);
    auto& lanes = panel.getRulerLanes();
    // A lane sits two levels below the component that the panel stacks, so the y to compare is its
    // grandparent's; the lane's own y would be relative to its direct parent.
    const auto top = [] (juce::Component& lane) { return lane.getParentComponent()->getParentComponent()->getY(); };
    // From y 30 the row heights are 20 (ruler), 20, 22, 44 and 40, which gives the tops 50, 70, 92
    // and 136 and puts the tracks at 176.
    EXPECT_EQ (top (lanes.markers), 50);
    EXPECT_EQ (top (lanes.signatures), 70);
    EXPECT_EQ (top (lanes.tempo), 92);
    EXPECT_EQ (top (lanes.harmony), 136);
    EXPECT_EQ (panel.getLanesViewport().getY(), 176);
    EXPECT_EQ (lanes.markers.getParentComponent()->getParentComponent()->getX(), panel.getInfoColumnWidth() + 5);

    panel.setRulerLaneVisible (0, false);
    EXPECT_EQ (top (lanes.markers), 30) << "hiding the ruler moves the markers up";
    // Row 3 is the tempo lane, 44 px high. With the 20 px of the ruler also gone, harmony moves
    // from 136 to 72 and the tracks from 176 to 112.
    panel.setRulerLaneVisible (3, false);
    EXPECT_EQ (top (lanes.harmony), 72);
    EXPECT_EQ (panel.getLanesViewport().getY(), 112);
    EXPECT_FALSE (lanes.tempo.isVisible() && lanes.tempo.getParentComponent()->getParentComponent()->isVisible());
    // The height is set while the tempo lane is hidden: it is still stored, limited to 300.
    panel.setTempoLaneHeight (900);
    EXPECT_EQ (lanes.getTempoLaneHeight(), 300);

    juce::StringArray names;
    for (const auto& info : lanes.rulerLaneInfos())
        names.add (juce::String (info.name) + ":" + info.hideText);
    EXPECT_EQ (names.joinIntoString ("|"), "Ruler:Hide ruler lane|Markers:Hide marker lane|Time signature:Hide time "
                                           "signature lane|Tempo:Hide tempo lane|Harmony:Hide Harmony lane");

    // A lane's own "Hide" item asks for its row to be hidden; the owner does it.
    std::vector<Virodad::Arrangement::ArrangementIntent> sent;
    panel.onIntent = [&] (const Virodad::Arrangement::ArrangementIntent& i) { sent.push_back (i); };
    // The ruler is back, but the tempo lane stays hidden. Its hide request is sent all the same,
    // so five calls give five intents.
    panel.setRulerLaneVisible (0, true);
    lanes.loopBar.onHideRulerLane();
    lanes.markers.onHideRequested();
    lanes.signatures.onHideRequested();
    lanes.tempo.onHideRequested();
    lanes.harmony.onHideRequested();
    ASSERT_EQ (sent.size(), 5u);
    // The callbacks above ran in row order, so the position in the list must equal the row number,
    // from 0 for the ruler to 4 for harmony.
    for (int row = 0; row < 5; ++row)
    {
        const auto* hide = std::get_if<Virodad::Arrangement::SetLaneVisibleIntent> (&sent[(size_t)row]);
        ASSERT_NE (hide, nullptr) << row;
        EXPECT_EQ ((int)hide->row, row);
        EXPECT_FALSE (hide->visible);
    }
    EXPECT_TRUE (panel.isRulerLaneVisible (1)) << "the panel waits for its owner";
}

namespace
{
// A left-button event with both points in the coordinates of `c`. It counts as dragged only if
// `at` differs from `down`, so passing the same point twice makes a plain press.
juce::MouseEvent pointerEvent (juce::Component& c, juce::Point<int> at, juce::Point<int> down)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             down.toFloat(), now, 1, at != down);
}

// The component the pointer would reach at a panel position.
juce::Component* hitAt (TracksArrangementPanel& panel, juce::Point<int> p)
{
    return panel.getComponentAt (p);
}

// Drags whatever is under `from` (panel coordinates) by dx, as the mouse would.
void dragAcross (TracksArrangementPanel& panel, juce::Point<int> from, int dx)
{
    // ASSERT_NE needs a void function and leaves only this helper: the calling test goes on after
    // a miss, with the failure recorded.
    auto* target = hitAt (panel, from);
    ASSERT_NE (target, nullptr);
    // Each event is relative to where the component is now, as JUCE sends it:
    // the splitter moves under the pointer while the panel lays out again.
    const auto at = [&] (juce::Point<int> p) { return target->getLocalPoint (&panel, p); };
    const auto downAt = at (from);
    // The same component gets every event even when the pointer runs past it, as JUCE does for a
    // held button. The down point stays in the coordinates it had at the press.
    target->mouseDown (pointerEvent (*target, downAt, downAt));
    // Four equal steps by integer division: a dx of -300 gives -75, -150, -225 and -300. The width
    // is therefore reported at each quarter, which the expected list in the splitter test relies
    // on.
    for (int step = 1; step <= 4; ++step)
        target->mouseDrag (pointerEvent (*target, at (from + juce::Point<int> (dx * step / 4, 0)), downAt));
    target->mouseUp (pointerEvent (*target, at (from + juce::Point<int> (dx, 0)), downAt));
}

// Every shown button of every track header is reachable by the pointer.
juce::StringArray unreachableHeaderButtons (TracksArrangementPanel& panel)
{
    // Collects one entry per failing button, with track, name and bounds, so an empty list means
    // success and the text can serve as the failure message.
    juce::StringArray missing;
    for (int t = 0; t < panel.getTrackCount(); ++t)
    {
        auto& h = *panel.getHeader (t);
        const std::pair<const char*, juce::Component*> buttons[]{
            {"mute", &h.muteButton}, {"solo", &h.soloButton},     {"arm", &h.armButton},
            {"monitor", &h.monitorButton}, {"fx", &h.fxButton}, {"automation", &h.automationButton}};
        for (const auto& [name, b] : buttons)
        {
            // Hidden buttons are skipped, since a row shows only those that suit its kind.
            if (! b->isVisible())
                continue;
            // The button's centre is mapped to panel coordinates and hit-tested from the top, so a
            // button covered by a sibling or cut off by its parent is listed. One narrower than 10
            // px is listed too, even if its centre can be hit.
            const auto centre = panel.getLocalPoint (b, b->getLocalBounds().getCentre());
            if (b->getWidth() < 10 || hitAt (panel, centre) != b)
                missing.add (juce::String (t) + ":" + name + " " + b->getBounds().toString());
        }
    }
    return missing;
}
} // namespace

// The column splitter sits between the headers and the lanes; dragging it
// resizes the header column within 150..400 and reports the new width.
TEST (TracksArrangementPanel, TheColumnSplitterResizesTheHeadersWithinItsLimits)
{
    TracksArrangementPanel panel;
    panel.setBounds (0, 0, 1400, 700);
    panel.setVisible (true); // hit tests find only shown components
    std::vector<TracksArrangementPanel::TrackRow> rows (3);
    rows[0].kind = 0;
    rows[1].kind = 1; // audio: also the monitor button
    rows[2].kind = 2;
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].trackId = 900 + (juce::int64) i * 7;
    panel.setTrackRows (rows);
    panel.resized();

    EXPECT_EQ (panel.getInfoColumnWidth(), 280);
    const int rowsTop = panel.getLanesViewport().getY();
    // The splitter is 5 px wide and starts at the column's right edge, so x 282 lies inside
    // 280..285, and the lanes begin at 285.
    EXPECT_EQ (hitAt (panel, {282, rowsTop + 100}), &panel.getColumnSplitter());
    EXPECT_EQ (panel.getColumnSplitter().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    EXPECT_TRUE (unreachableHeaderButtons (panel).isEmpty()) << unreachableHeaderButtons (panel).joinIntoString (", ");

    std::vector<int> reported;
    panel.onInfoColumnWidthChanged = [&] (int w) { reported.push_back (w); };

    struct Case
    {
        int dx, width;
    };
    // Each drag starts from the width the one before it left: 280 to 200, then to the lower limit
    // 150, up to the upper limit 400, no change, and back to 340. The order of the cases therefore
    // matters.
    const Case cases[]{{-80, 200}, {-300, 150}, {+400, 400}, {+50, 400}, {-60, 340}};
    for (const auto& c : cases)
    {
        const int before = panel.getInfoColumnWidth();
        dragAcross (panel, {before + 2, rowsTop + 100}, c.dx);
        EXPECT_EQ (panel.getInfoColumnWidth(), c.width) << c.dx;
        EXPECT_EQ (panel.getLanesViewport().getX(), c.width + 5) << c.dx;
        EXPECT_EQ (panel.getHeader (1)->getWidth(), c.width) << c.dx;
        EXPECT_EQ (panel.getColumnSplitter().getX(), c.width) << c.dx;
    }
    // The first drag gives 260, 240, 220, 200. The second wants 125 at its first step, is held at
    // 150 and reports that once. The third gives 250, 350 and then 400 instead of 450; the fourth
    // gives nothing; the last goes down in steps of 15.
    EXPECT_EQ (reported, (std::vector<int>{260, 240, 220, 200, 150, 250, 350, 400, 385, 370, 355, 340}))
        << "each step while dragging; a drag against a limit reports nothing new";
    EXPECT_TRUE (unreachableHeaderButtons (panel).isEmpty()) << unreachableHeaderButtons (panel).joinIntoString (", ");

    // The owner's width (a saved setting) is clamped and reports nothing back.
    reported.clear();
    // The setter has the same limits as the drag, but must not call onInfoColumnWidthChanged, or
    // an owner that applies its saved width would be told of its own change.
    panel.setInfoColumnWidth (90);
    EXPECT_EQ (panel.getInfoColumnWidth(), 150);
    panel.setInfoColumnWidth (280);
    EXPECT_EQ (panel.getLanesViewport().getX(), 285);
    EXPECT_TRUE (reported.empty());
    EXPECT_TRUE (unreachableHeaderButtons (panel).isEmpty()) << unreachableHeaderButtons (panel).joinIntoString (", ");
}

namespace
{
TEST (TracksArrangementPanel, AnIconChosenInAHeaderBecomesTheSetIconIntentOfThatTrack)
{
    TracksArrangementPanel panel;
    std::vector<TracksArrangementPanel::TrackRow> rows (3);
    // Only the last row gets an id, so an intent built from another row would show a wrong index
    // and a wrong id.
    rows[2].trackId = 9001;
    panel.setTrackRows (rows);
    std::vector<Virodad::Arrangement::ArrangementIntent> sent;
    panel.onIntent = [&] (const Virodad::Arrangement::ArrangementIntent& i) { sent.push_back (i); };
    auto* header = panel.getHeader (2);
    ASSERT_NE (header, nullptr);
    header->handleIconChosen ("guitar.png");
    ASSERT_EQ (sent.size(), 1u);
    const auto* icon = std::get_if<Virodad::Arrangement::SetTrackIconIntent> (&sent[0]);
    ASSERT_NE (icon, nullptr);
    EXPECT_EQ (icon->trackIndex, 2);
    EXPECT_EQ (icon->trackId, 9001);
    EXPECT_EQ (icon->iconFileName, "guitar.png");
    EXPECT_EQ (header->getIconName(), "guitar.png"); // shown at once, before the store answers
}
} // namespace

namespace
{
// The ruler lanes' labels answer a popup click with the lane's hide item and
// the "Lanes" list; a choice goes to the owner as the lane's visibility.
TEST (TracksArrangementPanel, TheLaneHeaderMenuHidesOrTogglesTheLaneUnderIt)
{
    TracksArrangementPanel panel;
    panel.setBounds (0, 0, 1000, 600);
    std::vector<Virodad::Arrangement::SetLaneVisibleIntent> sent;
    panel.onIntent = [&] (const Virodad::Arrangement::ArrangementIntent& i)
    {
        // Other kinds of intent are dropped here, so the count below covers visibility requests
        // only.
        if (const auto* v = std::get_if<Virodad::Arrangement::SetLaneVisibleIntent> (&i))
            sent.push_back (*v);
    };
    // Ruler 30..50, markers 50..70, time signature 70..92, tempo 92..136, harmony 136..176.
    const std::pair<juce::Point<int>, int> hits[]{{{10, 35}, 0}, {{10, 60}, 1}, {{279, 80}, 2}, {{10, 100}, 3},
                                                  {{10, 170}, 4}, {{10, 180}, -1}, {{290, 60}, -1}, {{10, 20}, -1}};
    // The points test the edges too: x 279 is the last column of the 280 px labels and 290 is past
    // them; y 20 is above the ruler and 180 below harmony. Those outside give -1.
    for (const auto& [at, lane] : hits)
        EXPECT_EQ (panel.rulerLaneHeaderAt (at), lane) << at.toString();

    panel.setRulerLaneVisible (0, false); // the markers move up to y 30
    EXPECT_EQ (panel.rulerLaneHeaderAt ({10, 35}), 1);

    // The first item hides the lane that was clicked; "Lanes" and the five names follow. "Ruler"
    // has no "+" because it was hidden just above.
    juce::StringArray texts;
    const auto menu = panel.makeLaneHeaderMenu (1);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            texts.add (it.getItem().text + (it.getItem().isTicked ? "+" : ""));
    EXPECT_EQ (texts.joinIntoString ("|"), "Hide marker lane|Lanes|Ruler|Markers+|Time signature+|Tempo+|Harmony+");

    // A choice is a lane number, and the intent asks for the opposite of the lane's present state:
    // the hidden ruler (0) is to be shown, the visible harmony lane (4) hidden. 7 sends nothing.
    panel.applyLaneHeaderMenuChoice (0);
    panel.applyLaneHeaderMenuChoice (4);
    panel.applyLaneHeaderMenuChoice (7); // no such lane
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].row, Virodad::Arrangement::LaneRow::ruler);
    EXPECT_TRUE (sent[0].visible) << "a hidden lane is shown again";
    EXPECT_EQ (sent[1].row, Virodad::Arrangement::LaneRow::harmony);
    EXPECT_FALSE (sent[1].visible);

    EXPECT_FALSE (panel.showLaneHeaderMenu ({500, 35})) << "not on a label";
}
} // namespace
