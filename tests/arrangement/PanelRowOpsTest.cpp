// Row operations, grouped header gestures, automation rows from the view
// model and the routing view, driven through the panel's own rows.

#include "arrangement/view/TracksArrangementPanel.h"
#include "support/MouseEvents.h"

#include "theme/ThemePalette.h"

#include <cmath>
#include <variant>

#include <gtest/gtest.h>

namespace
{
namespace Arr = Virodad::Arrangement;
using VirodadTest::dragEventOn;
using VirodadTest::mouseEventOn;

// Given to presses and drags so that they count as made with the left button.
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

// Turns each intent into a short line of text, in the order sent, so that a test can compare a
// whole sequence with one string. attach() hooks it to a panel, the add() overloads write the
// lines, and take() hands them over.
struct Sent
{
    juce::StringArray lines;
    void attach (TracksArrangementPanel& p)
    {
        // std::visit picks the add() overload for the record's type. A type without its own
        // overload lands in the template below and shows as "other", so an unexpected intent still
        // breaks a comparison. The callback keeps this, so the recorder must not move while
        // attached.
        p.onIntent = [this] (const Arr::ArrangementIntent& i) { std::visit ([this] (const auto& x) { add (x); }, i); };
    }
    // Rounds to two decimals, so that a float such as 1.8f, which is not exact as a double, prints
    // as 1.8. Whole numbers print without decimals, so indexes and ids can go through it too.
    static juce::String n (double v) { return juce::String (std::round (v * 100.0) / 100.0); }
    template <typename T>
    static juce::String list (const std::vector<T>& v)
    {
        // Elements are widened to 64 bits first, so int indexes and 64-bit ids print the same way:
        // {1, 2, 3} becomes "1,2,3".
        juce::StringArray a;
        for (auto x : v)
            a.add (juce::String ((juce::int64) x));
        return a.joinIntoString (",");
    }
    // Writes both the index and the id. Row 2 carries id 522 at the start, so a line with the
    // right index but another track's id does not match.
    void add (const Arr::SetTrackVolumeIntent& x) { lines.add ("volume " + n (x.trackIndex) + " " + n (x.volume) + " id " + n ((double) x.trackId)); }
    void add (const Arr::SetTrackPanIntent& x) { lines.add ("pan " + n (x.trackIndex) + " " + n (x.pan) + " id " + n ((double) x.trackId)); }
    void add (const Arr::BeginBatchIntent& x) { lines.add ("begin " + x.label); }
    void add (const Arr::EndBatchIntent&) { lines.add ("end"); }
    void add (const Arr::SetTrackArmedIntent& x) { lines.add ("arm " + juce::String (x.trackIndex) + (x.armed ? " on" : " off")); }
    void add (const Arr::SelectTrackIntent& x) { lines.add ("select " + n (x.trackIndex) + " id " + n ((double) x.trackId)); }
    void add (const Arr::SelectTracksIntent& x) { lines.add ("selectTracks " + list (x.trackIndices)); }
    void add (const Arr::MoveTrackIntent& x) { lines.add ("moveTrack " + n (x.fromIndex) + " " + n (x.toIndex) + " id " + n ((double) x.fromTrackId)); }
    void add (const Arr::RemoveTrackIntent& x) { lines.add ("remove " + n (x.trackIndex) + " id " + n ((double) x.trackId)); }
    void add (const Arr::SetTrackIconIntent& x) { lines.add ("icon " + n (x.trackIndex) + " " + x.iconFileName + " id " + n ((double) x.trackId)); }
    void add (const Arr::ShowTrackColourPickerIntent& x) { lines.add ("colour " + n (x.trackIndex) + " id " + n ((double) x.trackId)); }
    void add (const Arr::ShowMultiTrackColourPickerIntent& x) { lines.add ("colours " + list (x.trackIndices)); }
    void add (const Arr::ShowMasterColourPickerIntent&) { lines.add ("masterColour"); }
    void add (const Arr::ToggleTrackAutomationLanesIntent& x) { lines.add ("automationShown " + n (x.trackIndex) + (x.show ? " on" : " off")); }
    void add (const Arr::SelectClipsIntent& x) { lines.add ("selectClips " + list (x.contentIds)); }
    void add (const Arr::SelectClipIntent& x) { lines.add ("selectClip " + n (x.trackIndex) + " " + n ((double) x.contentId)); }
    void add (const Arr::DeselectAllClipsIntent&) { lines.add ("deselectAll"); }
    void add (const Arr::AddTrackIntent& x) { lines.add ("addTrack " + n (x.insertIndex) + " kind " + n (x.trackType)); }
    void add (const Arr::SetTrackTypeFilterIntent& x) { lines.add ("filter " + n (x.filterMask)); }
    void add (const Arr::SelectMasterIntent&) { lines.add ("master"); }
    void add (const Arr::SetTrackHeightIntent& x)
    {
        // The last two numbers are the automation area and the rows counted in the height; "area
        // -1 rows 0" is what a row without automation rows sends.
        lines.add ("height " + n (x.trackIndex) + " " + n (x.height) + " id " + n ((double) x.trackId) + " area "
                   + n (x.automationSpace) + " rows " + n (x.automationLanesInHeight));
    }
    void add (const Arr::DropSampleOnTrackIntent& x) { lines.add ("dropSample " + n (x.trackIndex) + " at " + n (x.beat)); }
    template <typename Other>
    void add (const Other&) { lines.add ("other"); }
    // Empties the log as it reads it, so each check sees only what came since the last call.
    // Called without using the result, it throws away the intents of the set-up.
    juce::String take()
    {
        auto t = lines.joinIntoString ("; ");
        lines.clear();
        return t;
    }
};

// Four rows, one of every kind, ids 500 + 11 x index (unlike their indexes).
struct RowOps : public ::testing::Test
{
    TracksArrangementPanel panel;
    Sent sent;
    std::vector<TracksArrangementPanel::TrackRow> list = std::vector<TracksArrangementPanel::TrackRow> (4);

    RowOps()
    {
        panel.setBounds (0, 0, 1400, 700);
        for (int i = 0; i < 4; ++i)
        {
            list[(size_t) i].trackId = 500 + 11 * i;
            // The kind equals the index, so bit t of the type filter stands for row t: 15 shows
            // all four, and 13 leaves out row 1.
            list[(size_t) i].kind = i;
            list[(size_t) i].name = "T" + juce::String (i);
        }
        // Chosen so that a grouped gesture runs into a limit: row 2 starts at volume 1.9, just
        // under 2, and row 0 at pan -0.8, just above -1.
        list[0].volume = 1.5f;
        list[2].volume = 1.9f;
        list[0].pan = -0.8f;
        list[2].pan = 0.1f;
        panel.setTrackRows (list);
        // Attached last, so the log starts without anything the rows' set-up may send.
        sent.attach (panel);
    }
    // Also takes -1, which gives the master row's header. The result is dereferenced unchecked, so
    // the row must exist.
    TrackInfoComponent& header (int t) { return *panel.getHeader (t); }
    // A knob turned by the user: pressed, moved to a value, released.
    void turnKnob (juce::Slider& knob, float value)
    {
        // Press and release frame the change, as the grouped edit opens and closes with the
        // gesture. The value is sent synchronously, so the listeners have run before the release.
        knob.mouseDown (mouseEventOn (knob, {10.0f, 10.0f}, left));
        knob.setValue (value, juce::sendNotificationSync);
        knob.mouseUp (mouseEventOn (knob, {10.0f, 10.0f}));
    }
    // A header pressed at its name and dragged by dy in the info column.
    void dragHeader (int t, int dy)
    {
        auto& h = header (t);
        // The drag starts 6 px below the header's top. The button is left down afterwards, so a
        // test can look at the panel in mid-drag before it calls releaseHeader().
        const juce::Point<float> down (60.0f, 6.0f);
        h.mouseDown (mouseEventOn (h, down, left));
        h.mouseDrag (dragEventOn (h, down, down.translated (0.0f, (float) dy), left));
    }
    void releaseHeader (int t) { header (t).mouseUp (mouseEventOn (header (t), {60.0f, 6.0f})); }
    juce::StringArray names()
    {
        // Joins the label shown in the header with the id in the row data, as "T1@511", so that a
        // reorder which moves only one of the two shows up.
        juce::StringArray a;
        for (int t = 0; t < panel.getTrackCount(); ++t)
            a.add (header (t).nameLabel.getText() + "@" + juce::String (panel.getRows().trackIdAt (t)));
        return a;
    }
};

TEST_F (RowOps, AKnobOnASelectedRowMovesTheWholeSelectionInOneUndoGroup)
{
    // Rows 0 and 2 are selected with row 1 left out between them, so a gesture that took a range
    // instead of the selection would show.
    panel.selectTrack (0, 0);
    panel.selectTrack (2, TracksArrangementPanel::toggleSelection);
    sent.take();
    struct Case
    {
        const char* what;
        int track;
        bool pan;
        float value;
        const char* expected;
    };
    // Pan moves by the same distance on both rows: row 2 goes from 0.1 to -0.2, which is -0.3, and
    // row 0 would go from -0.8 to -1.1, so it stops at -1. In the volume case row 2 rises from 1.9
    // along with row 0 and stops at 2. The third case comes last because its press replaces the
    // selection with row 1.
    const Case cases[]{
        {"volume: the other track clamps at 2", 0, false, 1.8f,
         "begin Set track volume; volume 0 1.8 id 500; volume 2 2 id 522; end"},
        {"pan from the second row: the first clamps at -1", 2, true, -0.2f,
         "begin Set track pan; pan 0 -1 id 500; pan 2 -0.2 id 522; end"},
        {"an unselected row: that row alone, selected first", 1, false, 0.5f, "begin Track selected; selectTracks 1; arm 0 off; arm 1 on; end; volume 1 0.5 id 511"},
    };
    for (const auto& c : cases)
    {
        auto& h = header (c.track);
        turnKnob (c.pan ? h.panKnob : h.volumeKnob, c.value);
        EXPECT_EQ (sent.take(), c.expected) << c.what;
    }
    // No view model has been applied since the gesture, so the value on the other header was put
    // there by the panel itself.
    EXPECT_FLOAT_EQ ((float) header (2).volumeKnob.getValue(), 2.0f) << "the other header shows its new value at once";
    EXPECT_FLOAT_EQ ((float) header (0).panKnob.getValue(), -1.0f);

    // Without an intent callback nothing is sent and the others stay.
    panel.onIntent = nullptr;
    // The last case left row 1 selected alone, so the pair is selected again. Row 2's knob then
    // still reads 2 after row 0 is turned to 0.4.
    panel.selectTrack (0, 0);
    panel.selectTrack (2, TracksArrangementPanel::toggleSelection);
    turnKnob (header (0).volumeKnob, 0.4f);
    EXPECT_FLOAT_EQ ((float) header (2).volumeKnob.getValue(), 2.0f);
}

TEST_F (RowOps, DraggingAHeaderMovesTheRowAndKeepsTheSelectionOnItsTrack)
{
    // Another row than the dragged one is selected, so the press can be seen to move the selection
    // and the arming to row 0.
    panel.selectTrack (1, 0);
    sent.take();
    // Row 0 dragged down past the middle of row 2: it lands after it.
    dragHeader (0, 47 * 2 + 30);
    // The info column shows where it lands: the insertion bar between rows 2 and 3.
    juce::Image picture (juce::Image::RGB, panel.getInfoContent().getWidth(), 400, true);
    {
        // The graphics context ends with this block, before the pixels are read.
        juce::Graphics g (picture);
        panel.getInfoContent().paintEntireComponent (g, false);
    }
    // Rows start 47 px apart, so row 3 begins at 141. The press at 6 plus the drag of 124 puts the
    // pointer at 130, below the middle of row 2, which spans 94 to 141; the bar therefore lies at
    // that row's lower edge.
    const int barY = 3 * 47;
    EXPECT_EQ (picture.getPixelAt (100, barY).getARGB(), ThemePalette::instance().app.dragDrop.trackInsertLine.getARGB());
    // Ten pixels further down the colour must differ, else a wholly filled column would pass as a
    // bar.
    EXPECT_NE (picture.getPixelAt (100, barY + 10).getARGB(), ThemePalette::instance().app.dragDrop.trackInsertLine.getARGB());
    releaseHeader (0);
    // The press selects and arms first, and the move follows on release. The target 2 is the index
    // the row has once it is taken out and put back, not the gap it was dropped in.
    EXPECT_EQ (sent.take(), "begin Track selected; selectTracks 0; arm 1 off; arm 0 on; end; moveTrack 0 2 id 500");
    // The rows are already in the new order although no view model came back: the panel moves them
    // itself.
    EXPECT_EQ (names().joinIntoString (" "), "T1@511 T2@522 T0@500 T3@533");
    EXPECT_EQ (panel.getLane (2)->trackIndex, 2);
    EXPECT_EQ (header (2).getTrackIndex(), 2) << "renumbered";
    EXPECT_EQ (panel.getSelectedTrack(), 2) << "the press selected track 500, which is now row 2";
    EXPECT_EQ (panel.getLane (2)->getY(), 2 * 47) << "laid out in its new place";

    // Dropped where it was: nothing moves, nothing is sent.
    dragHeader (1, 5);
    releaseHeader (1);
    // These lines come from the press alone, which moves the selection from row 2 to row 1; no
    // moveTrack follows.
    EXPECT_EQ (sent.take(), "begin Track selected; selectTracks 1; arm 2 off; arm 1 on; end");

    // The master row goes between two tracks; the tracks stay in order.
    panel.moveRowToDisplayPosition (-1, 1);
    // In the display order -1 stands for the master row and the other numbers are track indexes.
    EXPECT_EQ (panel.getRows().displayOrder(), (std::vector<int>{0, -1, 1, 2, 3}));
    // No track index changed, so there is nothing to send.
    EXPECT_EQ (sent.take(), "");
    // A track dragged above the master row takes the master's place before it.
    panel.moveRowToDisplayPosition (3, 0);
    EXPECT_EQ (sent.take(), "moveTrack 3 0 id 533");
    // On screen the order was T1, master, T2, T0, T3 and becomes T3, T1, master, T2, T0. Tracks
    // are numbered from the top again, so the master now follows index 1.
    EXPECT_EQ (panel.getRows().displayOrder(), (std::vector<int>{0, 1, -1, 2, 3}));
    EXPECT_EQ (names().joinIntoString (" "), "T3@533 T1@511 T2@522 T0@500");
}

TEST_F (RowOps, RemovingARowRenumbersTheRestAndNeverTheLastTrack)
{
    // A row below the one to be removed is selected, so its index has to change with the removal.
    panel.selectTrack (3, 0);
    sent.take();
    panel.getLane (1)->onDeleteTrack (1);
    // The selected track 533 was row 3 and is row 2 once row 1 is gone, so the selection is sent
    // again under its new index.
    EXPECT_EQ (sent.take(), "remove 1 id 511; begin Track selected; selectTracks 2; end");
    EXPECT_EQ (names().joinIntoString (" "), "T0@500 T2@522 T3@533");
    // Lane and splitter each keep an index of their own, and both have to follow the row; the lane
    // also moves up from 141 to 94.
    EXPECT_EQ (panel.getLane (2)->trackIndex, 2);
    EXPECT_EQ (panel.getLaneSplitter (2)->rowIndex, 2);
    EXPECT_EQ (panel.getLane (2)->getY(), 2 * 47);
    // Takes row 0 twice: first T0, then T2, which has moved into its place.
    for (int i = 0; i < 2; ++i)
        panel.removeTrackAndReselect (0);
    EXPECT_EQ (names().joinIntoString (" "), "T3@533");
    sent.take();
    panel.removeTrackAndReselect (0);
    EXPECT_EQ (panel.getTrackCount(), 1) << "the last track stays";
    // The refused removal sends no "remove" line, only the selection of the row that stays.
    EXPECT_EQ (sent.take(), "begin Track selected; selectTracks 0; end");
}

// A header's icon picker is for the whole selection when its row is part of
// it, else for its own track; the panel's selection routine gives the
// selection and the row the icon; the colour strip acts on the selection when
// the row is part of it.
TEST_F (RowOps, AHeadersIconIsForItsTrackAndItsColourStripForTheSelection)
{
    panel.selectTrack (1, 0);
    // Extends from row 1 to row 3, so row 2 is selected as well and row 0 is the only track
    // outside.
    panel.selectTrack (3, TracksArrangementPanel::extendSelection);
    sent.take();
    header (2).handleIconChosen ("star.png");
    // One intent for each selected row, in index order, with no begin and end around them.
    EXPECT_EQ (sent.take(), "icon 1 star.png id 511; icon 2 star.png id 522; icon 3 star.png id 533");
    EXPECT_EQ (header (2).getIconName(), "star.png");
    EXPECT_EQ (header (3).getIconName(), "star.png");
    // Kept for comparison: the next choice, made on row 0, must not reach row 3.
    const auto selectedIcon = header (3).getIconName();
    header (0).handleIconChosen ("moon.png");
    EXPECT_EQ (sent.take(), "icon 0 moon.png id 500") << "a row outside the selection keeps to itself";
    EXPECT_EQ (header (3).getIconName(), selectedIcon);
    // Row 0 lies outside the selection, yet gets the icon too. It comes after the selected rows,
    // in contrast to handleIconChosen() above, which served row 0 alone.
    panel.setIconForSelection (0, "sun.png");
    EXPECT_EQ (sent.take(), "icon 1 sun.png id 511; icon 2 sun.png id 522; icon 3 sun.png id 533; icon 0 sun.png id 500")
        << "the selection and the row itself";
    EXPECT_EQ (header (3).getIconName(), "sun.png");

    // The colour strip at the header's left edge, pressed with the mouse.
    const auto pressStrip = [this] (int t)
    {
        // x 3 is inside the strip at the left edge, away from the name at which dragHeader()
        // presses.
        auto& h = header (t);
        h.mouseDown (mouseEventOn (h, {3.0f, 20.0f}, left));
        h.mouseUp (mouseEventOn (h, {3.0f, 20.0f}));
    };
    pressStrip (2);
    // A press on a row that is already selected leaves the selection whole, so one intent carries
    // all three indexes.
    EXPECT_EQ (sent.take(), "colours 1,2,3");
    pressStrip (0);
    // Row 0 was not selected, so the press selects it first and the picker then opens for that
    // single track.
    EXPECT_EQ (sent.take(), "begin Track selected; selectTracks 0; arm 1 off; arm 0 on; end; colour 0 id 500");
    pressStrip (-1);
    EXPECT_EQ (sent.take(), "master; masterColour") << "the master's own picker";
}

// The view model's automation rows: shown, kept, updated and dropped, the
// rows' heights following, and nothing sent while it applies.
// While the panel rests (a project loads), a row it makes rests like the
// others, and all take input again when the rest ends.
TEST_F (RowOps, ARowMadeWhileThePanelRestsRestsToo)
{
    panel.setInteractionSuspended (true);
    auto more = list;
    // A copy of row 1 with an id of its own, so that it counts as a fifth track and not as the
    // same one twice.
    more.push_back (list[1]);
    more.back().trackId = 777;
    panel.setTrackRows (more);
    ASSERT_EQ (panel.getTrackCount(), 5);
    // Covers the four old lanes and the new one at index 4, which was made after the suspension
    // began.
    for (int t = 0; t < 5; ++t)
        EXPECT_TRUE (panel.getLane (t)->isSuspended()) << t;
    panel.setInteractionSuspended (false);
    for (int t = 0; t < 5; ++t)
        EXPECT_FALSE (panel.getLane (t)->isSuspended()) << t;
}

TEST_F (RowOps, AutomationRowsFollowTheViewModelAndTheirRowsResize)
{
    // Builds a lane with a single point at beat 0, enough to tell later whether its points were
    // replaced.
    const auto laneVm = [] (const char* id, float point)
    {
        Arr::AutomationLaneVM l;
        l.parameterId = id;
        l.displayName = juce::String (id).toUpperCase();
        l.points = {{0.0, point}};
        return l;
    };
    Arr::ArrangementViewModel model;
    model.tracks.resize (4);
    model.trackClips.resize (4);
    // Repeats the ids, kinds and names the panel already has, so that the automation lanes are
    // what the model adds.
    for (int i = 0; i < 4; ++i)
    {
        model.tracks[(size_t) i] = {};
        model.tracks[(size_t) i].valid = true;
        model.tracks[(size_t) i].trackId = list[(size_t) i].trackId;
        model.tracks[(size_t) i].kind = i;
        model.tracks[(size_t) i].name = list[(size_t) i].name;
    }
    // All four kind bits are set, so no row is hidden and all heights and positions count.
    model.trackTypeFilter = 15;
    model.automationChanged = true;
    model.trackLanes.resize (4);
    model.trackLanes[1].lanes = {laneVm ("volume", 0.2f), laneVm ("pan", 0.5f)};
    model.trackLanes[3].lanes = {laneVm ("volume", 0.7f)};
    panel.setViewModel (model);
    // The reference is used through the later models as well: updating a row keeps its lane
    // component.
    auto& audio = *panel.getLane (1);
    EXPECT_EQ (audio.getAutomationRows().size(), 2u);
    // 45 px for the row itself and 50 for each of the two automation rows, 145 in all.
    EXPECT_EQ (audio.getHeight(), 45 + 2 * 50) << "an audio row grows by 50 px per automation row";
    EXPECT_EQ (panel.getLane (3)->getHeight(), 45) << "a bus row's first automation row is free";
    EXPECT_TRUE (header (1).getHasShownAutomationLanes());
    EXPECT_EQ (header (1).getShownAutomationParameter(), "volume") << "the chosen target is shown: it stays";

    // "volume" dropped, "pan" given new points: the stale row goes, the other stays in place.
    model.trackLanes[1].lanes = {laneVm ("pan", 0.9f)};
    panel.setViewModel (model);
    ASSERT_EQ (audio.getAutomationRows().size(), 1u);
    EXPECT_EQ (audio.getAutomationRows()[0].parameterId, "pan");
    // The row holds its lane data as an optional, so its presence is asserted before it is read.
    ASSERT_TRUE (audio.getAutomationRows()[0].lane.has_value());
    EXPECT_FLOAT_EQ (audio.getAutomationRows()[0].lane->points[0].value, 0.9f);
    EXPECT_EQ (audio.getHeight(), 45 + 50);
    EXPECT_EQ (header (1).visibleTrackLaneIds.count ("volume"), 0u);
    EXPECT_EQ (header (1).getShownAutomationParameter(), "pan") << "a hidden chosen target gives way to the first shown";
    // Row 1 starts at 47, is now 95 high and has a 2 px gap below it, which puts row 2 at 144.
    // With two automation rows it would start at 194.
    EXPECT_EQ (panel.getLane (2)->getY(), 47 + 95 + 2) << "the rows below move up";
    EXPECT_EQ (sent.take(), "") << "applying the model sends nothing";

    // The header's hide-all: the rows go at once, the row shrinks, the store is told
    // (of the automation area too: no rows, sized by them).
    header (1).onSetAutomationLanesVisible (1, false);
    EXPECT_TRUE (audio.getAutomationRows().empty());
    EXPECT_EQ (audio.getHeight(), 45);
    EXPECT_FALSE (header (1).getHasShownAutomationLanes());
    // The new height goes out before the visibility change.
    EXPECT_EQ (sent.take(), "height 1 45 id 511 area -1 rows 0; automationShown 1 off");

    // A row hidden by id on the master lane.
    model.masterLanes.lanes = {laneVm ("volume", 0.3f), laneVm ("pan", 0.3f)};
    panel.setViewModel (model);
    // The master lane takes its rows from masterLanes, not from the per-track list, and is
    // addressed as row -1.
    EXPECT_EQ (panel.getMasterLane().getAutomationRows().size(), 2u);
    panel.hideAutomationRow (-1, "volume");
    EXPECT_EQ (panel.getMasterLane().getAutomationRows().size(), 1u);
    // As on the bus row, one automation row adds no height, so the master lane is back at 45.
    EXPECT_EQ (panel.getMasterLane().getHeight(), 45);
}

// The routing view: offered once available, shown with the owner's
// component, the track view hidden meanwhile.
TEST_F (RowOps, TheRoutingTabShowsTheAttachedComponentAndItsPopOut)
{
    juce::Component* tab = nullptr;
    juce::Rectangle<int> bounds;
    // The call fills tab and bounds only for a tab that can be reached; neither a routing view nor
    // a window is there yet.
    EXPECT_FALSE (panel.getHeaderTabTarget (true, tab, bounds)) << "not showing";
    juce::Component routing;
    panel.setRoutingComponent (&routing);
    panel.setRoutingViewAvailable (true);
    juce::Component window;
    window.setBounds (0, 0, 1400, 700);
    window.addAndMakeVisible (panel);
    // The panel has to be on screen for its tabs to count as targets, so it goes into a real
    // desktop window.
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (panel.getHeaderTabTarget (true, tab, bounds));
    ASSERT_FALSE (bounds.isEmpty());
    // The press alone switches the view; no release is sent.
    tab->mouseDown (mouseEventOn (*tab, bounds.getCentre().toFloat(), left));
    EXPECT_EQ (panel.getViewMode(), TracksArrangementPanel::TrackAreaView::Routing);
    EXPECT_TRUE (routing.isVisible());
    // The component fills the panel below the 30 px header: 700 - 30 = 670.
    EXPECT_EQ (routing.getBounds(), juce::Rectangle<int> (0, 30, 1400, 670));
    EXPECT_FALSE (panel.getLanesViewport().isVisible()) << "the track view goes meanwhile";
    EXPECT_FALSE (panel.getToolbarButton (TracksArrangementPanel::addTrackTool).isVisible());
    juce::Component* lane = nullptr;
    juce::Rectangle<float> area;
    EXPECT_FALSE (panel.getRulerLaneTarget ("lanes/1", lane, area)) << "ruler lanes are targets in the track view only";

    // "Open in window" only while the owner can pop it out.
    juce::Button* popOut = nullptr;
    // The button has no accessor here, so it is looked up by name among the children of the
    // component that holds the tabs. If it is missing or no button, the pointer stays null and the
    // assertion stops the test.
    for (auto* c : tab->getChildren())
        if (c->getName() == "popOutTab")
            popOut = dynamic_cast<juce::Button*> (c);
    ASSERT_NE (popOut, nullptr);
    EXPECT_FALSE (popOut->isVisible());
    int opened = 0;
    panel.onOpenInWindow = [&opened] { ++opened; };
    // Setting the callback is a plain assignment, so the layout is run by hand before the button
    // is looked at.
    panel.resized();
    EXPECT_TRUE (popOut->isVisible());
    EXPECT_EQ (popOut->getRight(), tab->getWidth() - 10 - 2);
    popOut->triggerClick();
    // triggerClick() only posts a message, so the message loop has to run briefly before the click
    // can be counted.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (opened, 1);

    // The tab withdrawn while shown: back to the tracks.
    panel.setRoutingViewAvailable (false);
    EXPECT_EQ (panel.getViewMode(), TracksArrangementPanel::TrackAreaView::Tracks);
    EXPECT_FALSE (routing.isVisible());
    EXPECT_TRUE (panel.getLanesViewport().isVisible());
    EXPECT_TRUE (panel.getToolbarButton (TracksArrangementPanel::addTrackTool).isVisible());
    // The callback is still set, so it is the withdrawn view that hides the button.
    EXPECT_FALSE (popOut->isVisible());
    EXPECT_FALSE (panel.getHeaderTabTarget (true, tab, bounds)) << "no routing tab";
    // The panel belongs to the fixture and outlives this local window, so it is taken out before
    // the window goes.
    window.removeChildComponent (&panel);
}

// Clip selections published, and the owner's collaboration answers reaching the lanes.
TEST_F (RowOps, LaneSelectionsAndLocksGoThroughThePanel)
{
    TrackLaneComponent::ClipVM a, b;
    a.contentId = a.sourceContentId = 71;
    a.startBeat = 0.0;
    a.lengthBeats = 4.0;
    // The copy shares the length of 4 beats, so the clips cover beats 0 to 4 on row 0 and 8 to 12
    // on row 2.
    b = a;
    b.contentId = b.sourceContentId = 93;
    b.startBeat = 8.0;
    panel.setTrackClips (0, {a}, 1);
    panel.setTrackClips (2, {b}, 2);
    sent.take();
    // Shift-click one clip, then the other: each publishes the whole selection.
    auto& first = *panel.getLane (0);
    auto& third = *panel.getLane (2);
    const auto shiftClick = [] (TrackLaneComponent& lane, float x)
    {
        const juce::ModifierKeys mods (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        lane.mouseDown (mouseEventOn (lane, {x, 20.0f}, mods));
        lane.mouseUp (mouseEventOn (lane, {x, 20.0f}, mods));
    };
    // x 30 has to fall on clip 71 and x 170 on clip 93, so these positions depend on the panel's
    // horizontal zoom. The clips are on different lanes, which means the selection has to be
    // gathered by the panel.
    shiftClick (first, 30.0f);
    shiftClick (third, 170.0f);
    // Each click publishes, so the log holds more than this; only the last intent, with both ids,
    // is compared.
    EXPECT_TRUE (sent.take().endsWith ("selectClips 71,93"));
    EXPECT_EQ (panel.selectedClipEntries().size(), 2u);

    // A clip another user holds is not dragged.
    juce::StringArray asked;
    // Refuses everything and notes what it was asked, so that the text reaching the owner can be
    // checked as well as the answer.
    panel.canEditResource = [&asked] (const juce::String& scope)
    {
        asked.add (scope);
        return false;
    };
    panel.getResourceLockState = [] (const juce::String&) { return 2; };
    EXPECT_FALSE (first.canEditCollabItem ("content/71"));
    EXPECT_EQ (first.getCollabLockState ("track/500"), 2);
    // With no callbacks set, the lanes fall back to defaults that leave a single user free to
    // edit.
    panel.canEditResource = nullptr;
    panel.getResourceLockState = nullptr;
    EXPECT_TRUE (first.canEditCollabItem ("content/71")) << "no owner answer: editable";
    EXPECT_EQ (first.getCollabLockState ("track/500"), -1) << "no owner answer: no session";
    // One entry only: the second question came after the callback was taken away and never reached
    // it.
    EXPECT_EQ (asked.joinIntoString (","), "content/71");

    // x 400 is well to the right of clip 93, on the empty part of the lane.
    third.mouseDown (mouseEventOn (third, {400.0f, 20.0f}, left));
    third.mouseUp (mouseEventOn (third, {400.0f, 20.0f}));
    EXPECT_TRUE (panel.selectedClipEntries().empty()) << "an empty-area click clears it";
}
// A master row shown last stays last: new tracks come above it, also after a
// track row was dragged (which leaves the master's place at the row count);
// a master row the user placed between tracks keeps its place.
TEST_F (RowOps, ANewTrackComesAboveAMasterRowShownLast)
{
    // Plays the store's part: addTrack() only asks for a track, and the row appears once a longer
    // list is handed back. The size of the list goes into the id, so the new ones are 804, 805 and
    // 806.
    const auto storeAnswers = [this] (int kind)
    {
        TracksArrangementPanel::TrackRow row;
        row.trackId = 800 + (juce::int64) list.size();
        row.kind = kind;
        list.push_back (row);
        panel.setTrackRows (list);
    };
    EXPECT_TRUE (panel.addTrack (1));
    // The insert index 4 is one past the last of the four tracks; the master row is not counted.
    EXPECT_EQ (sent.take(), "addTrack 4 kind 1");
    storeAnswers (1);
    EXPECT_EQ (panel.getRows().displayOrder(), (std::vector<int>{0, 1, 2, 3, 4, -1}));
    int top = 0, height = 0;
    ASSERT_TRUE (panel.getRows().getRowTopAndHeight (4, top, height));
    // The lane's real position is compared with the row layout, so a correct order that was not
    // laid out would still fail.
    EXPECT_EQ (panel.getLane (4)->getY(), top);
    EXPECT_LT (top, panel.getMasterLane().getY()) << "drawn above the master row";

    panel.moveRowToDisplayPosition (0, 2);
    sent.take();
    EXPECT_EQ (panel.getRows().displayOrder().back(), -1);
    panel.addTrack (3);
    storeAnswers (3);
    // The second new track has index 5 and again lands before -1.
    EXPECT_EQ (panel.getRows().displayOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5, -1})) << "after a row drag";

    // The master between tracks: a new track is appended after the last one.
    panel.moveRowToDisplayPosition (-1, 3);
    panel.addTrack (0);
    storeAnswers (0);
    // The master keeps its place after three tracks, and the new track 6 goes to the very end,
    // below it.
    EXPECT_EQ (panel.getRows().displayOrder(), (std::vector<int>{0, 1, 2, -1, 3, 4, 5, 6}));
}

TEST_F (RowOps, HidingTheSelectedRowsKindSelectsTheFirstVisibleTrack)
{
    panel.selectTrack (1, 0);
    sent.take();
    panel.toggleTrackTypeFilter (1); // audio hidden
    // The filter goes from 15 to 13 as bit 1, worth 2, is cleared. Row 1 is then hidden, so
    // selection and arming pass to row 0, the first row still shown.
    EXPECT_EQ (sent.take(), "filter 13; begin Track selected; selectTracks 0; arm 1 off; arm 0 on; end");
    EXPECT_TRUE (panel.isTrackHiddenByFilter (1));
    EXPECT_FALSE (panel.getLane (1)->isVisible());
    panel.deselectAllTracks();
    sent.take();
    panel.toggleTrackTypeFilter (3); // buses and the master row hidden
    // Clearing bit 3, worth 8, takes 13 to 5, which leaves kinds 0 and 2. The same bit governs the
    // master row.
    EXPECT_EQ (sent.take(), "filter 5; begin Track selected; selectTracks 0; end") << "the master row was the selection";
    EXPECT_FALSE (panel.getMasterLane().isVisible());
    // The store's filter moves the selection too, without a user selection.
    panel.selectTrack (2, 0);
    sent.take();
    // The mask is 11: only bit 2, worth 4, is missing, so the selected row 2 is the one that
    // disappears.
    panel.setTrackTypeFilter (1 | 2 | 8);
    // The change came from the store, so the panel moves its selection without reporting it back.
    EXPECT_EQ (sent.take(), "");
    EXPECT_EQ (panel.getSelectedTrack(), 0);
}

TEST_F (RowOps, ADropOnALaneLeavesTheKeyboardFocusWithThePanel)
{
    juce::Component window;
    window.setBounds (0, 0, 1400, 700);
    window.addAndMakeVisible (panel);
    window.addToDesktop (0);
    window.setVisible (true);
    juce::TextEditor elsewhere;
    window.addAndMakeVisible (elsewhere);
    elsewhere.setBounds (0, 0, 10, 10);
    // The focus is first put on another component, so that finding it in the panel afterwards is
    // owed to the drop.
    elsewhere.grabKeyboardFocus();
    panel.getLane (0)->onAudioFileDropped (0, juce::File ("/tmp/x.wav"), 2.0);
    EXPECT_EQ (sent.take(), "dropSample 0 at 2");
    // The argument true also accepts the focus on a child of the panel.
    EXPECT_TRUE (panel.hasKeyboardFocus (true));
    window.removeChildComponent (&panel);
}

TEST_F (RowOps, TheRulerTakesItsPlayheadAndLengthOnlyWhenTheyChange)
{
    // A number no real position uses marks that no playhead has been set.
    EXPECT_EQ (panel.getRulerPlayhead(), -9999.0) << "unset";
    panel.setPlayheadBeat (8.0, true);
    EXPECT_EQ (panel.getRulerPlayhead(), 8.0);
    // The second argument tells whether playback runs; the line moves in both cases, backwards
    // too.
    panel.setPlayheadBeat (6.0, false);
    EXPECT_EQ (panel.getRulerPlayhead(), 6.0) << "stopped: the line stays where playback starts";
    panel.setRulerLength (300.0);
    EXPECT_EQ (panel.getRulerLength(), 300.0);
}
} // namespace

TEST_F (RowOps, TheMasterRowIsDraggedBetweenTracksByItsHeader)
{
    ASSERT_EQ (panel.getRows().displayOrder().back(), -1);
    // The master header starts at 4 x 47 = 188. Pressed at 194 and dragged up by 141, the pointer
    // ends at 53, over row 1. The exact landing place is left open; the test asks only that the
    // end was left.
    dragHeader (-1, -(47 * 3));
    releaseHeader (-1);
    const auto order = panel.getRows().displayOrder();
    EXPECT_NE (order.back(), -1) << "the master row left the end";
    // Leaves out -1, so that the order of the tracks can be compared wherever the master landed.
    std::vector<int> tracks;
    for (int row : order)
        if (row >= 0)
            tracks.push_back (row);
    EXPECT_EQ (tracks, (std::vector<int>{0, 1, 2, 3})) << "the tracks keep their order";
    // The press may send a selection, so the log is searched for a move instead of being expected
    // empty.
    EXPECT_FALSE (sent.take().contains ("moveTrack")) << "moving the master row moves no track";
}

namespace
{
// What the model says of a row only lands where its entry is valid; rows it
// leaves out keep what they show; a grid that differs by rounding alone stays.
TEST_F (RowOps, AModelAppliesOnlyItsValidEntriesAndLeavesTheOtherRowsAsTheyAre)
{
    const auto clipOf = [] (juce::int64 id, double start)
    {
        Arr::ClipVM c;
        c.contentId = id;
        c.sourceContentId = id;
        c.startBeat = start;
        return c;
    };
    Arr::ArrangementViewModel model;
    model.trackTypeFilter = 15;
    model.tracks.resize (4);
    model.trackClips.resize (4);
    for (size_t i = 0; i < 4; ++i)
    {
        model.tracks[i].valid = true;
        model.tracks[i].trackId = list[i].trackId;
        model.tracks[i].kind = (int) i;
        model.tracks[i].name = "Named " + juce::String ((int) i);
        // Clip entries have a valid flag of their own, apart from that of the track entry; the
        // second model uses the two on different rows.
        model.trackClips[i].valid = true;
        model.trackClips[i].signature = 10 + i;
        model.trackClips[i].clips = {clipOf (90 + (juce::int64) i, 2.0)};
    }
    panel.setViewModel (model);
    ASSERT_EQ (panel.getLane (1)->getClips().size(), 1u);

    // Row 1's entry not valid, clip entry of lane 0 not valid, only three rows described.
    Arr::ArrangementViewModel next = model;
    next.tracks.resize (3);
    next.trackClips.resize (3);
    next.tracks[1].valid = false;
    // An empty name and id 0 would show at once in the label and the row data if the invalid entry
    // were applied.
    next.tracks[1].name = "";
    next.tracks[1].trackId = 0;
    next.trackClips[0].valid = false;
    next.trackClips[0].clips.clear();
    for (size_t i = 0; i < 3; ++i)
    {
        next.tracks[i].name = "Renamed " + juce::String ((int) i);
        // Every entry gets a new signature, lane 0's included, so an unchanged signature cannot be
        // what keeps its old clip.
        next.trackClips[i].signature = 20 + i;
    }
    // The loop above has just given row 1 a name again, so it is emptied once more.
    next.tracks[1].name = "";
    panel.setViewModel (next);

    // The model describes three rows while the panel has four: a shorter list does not remove a
    // track.
    EXPECT_EQ (panel.getRows().trackCount(), 4) << "the extra row stays";
    EXPECT_EQ (header (0).nameLabel.getText(), "Renamed 0");
    EXPECT_EQ (header (1).nameLabel.getText(), "Named 1") << "an invalid entry leaves its row alone";
    EXPECT_EQ (panel.getRows().rows[1].trackId, list[1].trackId);
    EXPECT_EQ (header (3).nameLabel.getText(), "Named 3");
    ASSERT_EQ (panel.getLane (0)->getClips().size(), 1u) << "an invalid clip entry is not applied";
    // Clip 90 is from the first model; the second one's entry for this lane was empty as well as
    // invalid.
    EXPECT_EQ (panel.getLane (0)->getClips()[0].contentId, 90);
    EXPECT_EQ (panel.getLane (3)->getClips().size(), 1u);
    EXPECT_EQ (sent.take(), "") << "applying the model sends nothing";

    Arr::TimelineInfo timeline;
    timeline.gridSnap = 0.25;
    panel.setTimeline (timeline);
    ASSERT_EQ (panel.getSelectedSnapBeats(), 0.25);
    // The difference is large enough for a double to hold, so an exact 0.25 below shows that the
    // new value was not taken.
    timeline.gridSnap = 0.25 + 1e-12;
    panel.setTimeline (timeline);
    EXPECT_EQ (panel.getSelectedSnapBeats(), 0.25) << "within 1e-9 the grid stays as it is";
    timeline.gridSnap = 0.5;
    panel.setTimeline (timeline);
    EXPECT_EQ (panel.getSelectedSnapBeats(), 0.5);
}
} // namespace

// Automation rows come only from the entries the model has: a row beyond its
// lanes, or one whose track entry is not valid, keeps the rows it shows.
TEST_F (RowOps, AutomationRowsOfRowsTheModelLeavesOutStay)
{
    Arr::AutomationLaneVM volume;
    volume.parameterId = "volume";
    volume.displayName = "VOLUME";
    volume.points = {{0.0, 0.4f}};
    Arr::ArrangementViewModel model;
    model.trackTypeFilter = 15;
    model.tracks.resize (4);
    model.trackClips.resize (4);
    for (size_t i = 0; i < 4; ++i)
    {
        model.tracks[i].valid = true;
        model.tracks[i].trackId = list[i].trackId;
        model.tracks[i].kind = (int) i;
        model.tracks[i].name = list[i].name;
    }
    // The copy made below carries this flag along, so the second model also announces automation
    // changes, and rows stay only for the reasons tested.
    model.automationChanged = true;
    model.trackLanes.resize (4);
    model.trackLanes[1].lanes = {volume};
    model.trackLanes[3].lanes = {volume};
    panel.setViewModel (model);
    ASSERT_EQ (panel.getLane (1)->getAutomationRows().size(), 1u);
    ASSERT_EQ (panel.getLane (3)->getAutomationRows().size(), 1u);

    auto next = model;
    next.trackLanes.resize (3);
    // For a valid entry an empty list would take the row's automation away; here the entry is made
    // invalid, so the list must not be read as "none". Row 3 is cut off by the resize instead.
    next.trackLanes[1].lanes.clear();
    next.tracks[1].valid = false;
    panel.setViewModel (next);
    EXPECT_EQ (panel.getLane (1)->getAutomationRows().size(), 1u) << "an invalid entry leaves its row alone";
    EXPECT_EQ (panel.getLane (3)->getAutomationRows().size(), 1u) << "a row beyond the model's lanes stays";
    EXPECT_EQ (sent.take(), "") << "applying the model sends nothing";
}
