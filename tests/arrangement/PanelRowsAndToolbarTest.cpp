/*
 * Drives the arrangement panel and its parts through mouse handlers, header callbacks and toolbar
 * clicks, then checks two things: the intents that come out of onIntent and the state the panel
 * shows straight away. A recorder turns the intents into short text and keeps them until take()
 * empties it, so an expected string covers everything raised since the last take(). Most tests
 * share a fixture with four laid-out tracks, while the splitter, snap box and marquee tests build
 * their own objects. Track index -1 stands for the master row throughout.
 */
#include "arrangement/view/TracksArrangementPanel.h"
#include "support/MouseEvents.h"

#include <variant>

#include <gtest/gtest.h>

namespace
{
namespace Arr = Virodad::Arrangement;
using VirodadTest::dragEventOn;
using VirodadTest::mouseEventOn;

// The edits a panel raised, as short text.
struct Sent
{
    juce::StringArray lines;
    // The callback keeps this recorder's address, so the recorder has to stay where it is for as
    // long as the panel can raise intents.
    void attach (TracksArrangementPanel& p)
    {
        // std::visit hands over the concrete intent type, and overload resolution on add() then
        // picks the text for it.
        p.onIntent = [this] (const Arr::ArrangementIntent& i) { std::visit ([this] (const auto& x) { add (x); }, i); };
    }
    static juce::String list (const std::vector<int>& v)
    {
        juce::StringArray a;
        for (int x : v)
            a.add (juce::String (x));
        return a.joinIntoString (",");
    }
    void add (const Arr::SetTrackHeightIntent& x)
    {
        // Index and id are both written out, so a mix-up of the two shows in the expected string.
        lines.add ("height " + juce::String (x.trackIndex) + " " + juce::String (x.height) + " id " + juce::String (x.trackId));
    }
    void add (const Arr::SetTrackCollapsedIntent& x) { lines.add ("collapse " + juce::String (x.trackIndex) + (x.collapsed ? " on" : " off")); }
    void add (const Arr::SelectTrackIntent& x) { lines.add ("select " + juce::String (x.trackIndex) + " id " + juce::String (x.trackId)); }
    void add (const Arr::SelectTracksIntent& x) { lines.add ("selectTracks " + juce::String (x.primaryTrackIndex) + " of " + list (x.trackIndices)); }
    void add (const Arr::SelectMasterIntent&) { lines.add ("master"); }
    void add (const Arr::ToggleTrackSoloIntent& x) { lines.add ("solo " + juce::String (x.trackIndex) + " id " + juce::String (x.trackId)); }
    void add (const Arr::ToggleTrackMuteIntent& x) { lines.add ("mute " + juce::String (x.trackIndex)); }
    void add (const Arr::BeginBatchIntent& x) { lines.add ("begin " + x.label); }
    void add (const Arr::EndBatchIntent&) { lines.add ("end"); }
    void add (const Arr::SetTrackArmedIntent& x) { lines.add ("arm " + juce::String (x.trackIndex) + (x.armed ? " on" : " off")); }
    void add (const Arr::SetTrackTypeFilterIntent& x) { lines.add ("filter " + juce::String (x.filterMask)); }
    void add (const Arr::RemoveTrackIntent& x) { lines.add ("remove " + juce::String (x.trackIndex) + " id " + juce::String (x.trackId)); }
    void add (const Arr::RemoveTracksIntent& x) { lines.add ("removeTracks " + list (x.trackIndices)); }
    void add (const Arr::CutClipsIntent&) { lines.add ("cut"); }
    void add (const Arr::PasteClipsAtPlayheadIntent& x) { lines.add ("paste " + juce::String (x.trackIndex)); }
    void add (const Arr::ShowAddTrackDialogIntent&) { lines.add ("addTrackDialog"); }
    void add (const Arr::AddTrackIntent& x)
    {
        lines.add ("addTrack " + juce::String (x.insertIndex) + " kind " + juce::String (x.trackType));
    }
    void add (const Arr::SelectAllClipsIntent&) { lines.add ("selectAllClips"); }
    // Catches the intent types without an overload above, since an exact non-template match wins
    // over a template. An unexpected intent therefore appears as "other" and breaks the string
    // comparison instead of going unnoticed.
    template <typename Other> void add (const Other&) { lines.add ("other"); }
    // Returns the collected lines and empties the list. Without the clear, the next check would
    // also see the intents of the steps before it.
    juce::String take()
    {
        auto t = lines.joinIntoString ("; ");
        lines.clear();
        return t;
    }
};

// Four rows of every kind (ids 900 + 7 x index, unlike their indexes), laid out.
struct Rows : public ::testing::Test
{
    TracksArrangementPanel panel;
    Sent sent;

    Rows()
    {
        panel.setBounds (0, 0, 1400, 600);
        std::vector<TracksArrangementPanel::TrackRow> list (4);
        for (int i = 0; i < 4; ++i)
        {
            // Gives 900, 907, 914 and 921.
            list[(size_t) i].trackId = 900 + 7 * i;
            // The kind number is also the bit position in the type filter: kind 3 is bit 8, so a
            // mask of 7 hides the buses.
            list[(size_t) i].kind = i; // instrument, audio, drums, bus
            list[(size_t) i].name = "T" + juce::String (i);
        }
        panel.setTrackRows (list);
        // Attached last, so nothing the panel may raise while it is being filled reaches the
        // recorder.
        sent.attach (panel);
    }

    // Presses on the grip and moves it down by dy pixels, or up when dy is negative. There is no
    // mouse-up, so the callers check what is reported during the drag itself.
    void dragSplitter (TrackRowSplitter& s, int dy)
    {
        s.mouseDown (mouseEventOn (s, {10.0f, 1.0f}));
        s.mouseDrag (dragEventOn (s, {10.0f, 1.0f}, {10.0f, 1.0f + (float) dy}));
    }
    // Calls the header's selection callback directly instead of sending a mouse event, which lets
    // a test choose the modifiers and even address a row that is hidden.
    void clickHeader (int track, juce::ModifierKeys mods)
    {
        auto& h = *panel.getHeader (track);
        h.onSelect (track, mods);
    }
};

TEST (TrackRowSplitter, DragsClampToItsLimitsAndReportOnlyChanges)
{
    struct Case
    {
        const char* what;
        int minHeight, maxHeight, current, dy;
        int reported; // -1: nothing
    };
    // The new height is current + dy, held between the limits: 60 + 25 = 85, 60 - 50 = 10 becomes
    // 45, and 390 + 40 = 430 becomes 400. In the last case 20 + 80 is cut back to 20, which equals
    // the current height and so counts as no change.
    const Case cases[]{
        {"grows with the pointer", 45, 400, 60, 25, 85},
        {"stops at the minimum", 45, 400, 60, -50, 45},
        {"stops at the maximum", 45, 400, 390, 40, 400},
        {"no movement, no call", 45, 400, 60, 0, -1},
        {"a collapsed row never moves", 20, 20, 20, 80, -1},
    };
    for (const auto& c : cases)
    {
        TrackRowSplitter s (3);
        s.setBounds (0, 100, 200, 2);
        s.setLimits (c.minHeight, c.maxHeight, c.current);
        // The start value -1 doubles as the "no call" mark in the table, so an untouched variable
        // matches the cases that expect silence.
        int row = -9, reported = -1;
        s.onHeightDragged = [&] (int r, int h)
        {
            row = r;
            reported = h;
        };
        s.mouseDown (mouseEventOn (s, {5.0f, 1.0f}));
        s.mouseDrag (dragEventOn (s, {5.0f, 1.0f}, {5.0f, 1.0f + (float) c.dy}));
        EXPECT_EQ (reported, c.reported) << c.what;
        // Row and stored height are checked just for the cases with a call, because row still
        // holds its start value otherwise.
        if (c.reported >= 0)
        {
            EXPECT_EQ (row, 3) << c.what;
            EXPECT_EQ (s.currentHeight, c.reported) << c.what;
        }
    }
}

TEST_F (Rows, DraggingARowSplitterSetsThatRowsHeightWithItsTrackId)
{
    auto& grip = *panel.getLaneSplitter (2);
    EXPECT_EQ (grip.getY(), panel.getLane (2)->getBottom()) << "the grip sits in the gap under its row";
    EXPECT_EQ (grip.getHeight(), 2);
    dragSplitter (grip, 30);
    // Rows start 45 px high, so a 30 px drag gives 75. The id is 900 + 7 x 2 = 914.
    EXPECT_EQ (sent.take(), "height 2 75 id 914");
    EXPECT_EQ (panel.getLane (2)->getHeight(), 75);
    EXPECT_EQ (panel.getHeader (2)->getHeight(), 75) << "both columns follow";
    EXPECT_EQ (panel.getInfoSplitter (2)->currentHeight, 75);

    // The header column's grip drags the same row; the master's drags the master.
    dragSplitter (*panel.getInfoSplitter (0), 500);
    // 45 + 500 = 545 is cut to the upper limit of 400.
    EXPECT_EQ (sent.take(), "height 0 400 id 900");
    dragSplitter (*panel.getLaneSplitter (-1), 15);
    // The master row goes out as index -1 with track id 0, and 45 + 15 = 60.
    EXPECT_EQ (sent.take(), "height -1 60 id 0");
    EXPECT_EQ (panel.getMasterLane().getHeight(), 60);

    // Collapsed rows cannot be dragged at all.
    panel.getHeader (1)->onSetCollapsed (1, true);
    EXPECT_EQ (sent.take(), "collapse 1 on");
    EXPECT_EQ (panel.getLane (1)->getHeight(), 20);
    // Collapsing sets both limits to the collapsed height. The range then holds a single value, so
    // the drag below ends where it began and raises no intent.
    EXPECT_EQ (panel.getLaneSplitter (1)->minHeight, 20);
    EXPECT_EQ (panel.getLaneSplitter (1)->maxHeight, 20);
    dragSplitter (*panel.getLaneSplitter (1), 40);
    EXPECT_EQ (sent.take(), "");
    panel.getHeader (1)->onSetCollapsed (1, false);
    // Expanding has to bring back the full range as well as the height, or the row would stay
    // stuck at its collapsed size.
    EXPECT_EQ (panel.getLaneSplitter (1)->minHeight, 45);
    EXPECT_EQ (panel.getLaneSplitter (1)->maxHeight, 400);
    EXPECT_EQ (panel.getLaneSplitter (1)->currentHeight, 45);
}

TEST_F (Rows, ClicksSelectRangesAndTogglesAndGroupsSoloAndMute)
{
    clickHeader (0, {});
    // Selecting and arming come from one click, so they travel between a begin and an end.
    EXPECT_EQ (sent.take(), "begin Track selected; selectTracks 0 of 0; arm 0 on; end") << "a plain click arms the track";
    clickHeader (2, juce::ModifierKeys::shiftModifier);
    // The range runs from the track of the last plain click, 0, to the shift-clicked one, 2, which
    // becomes the primary track.
    EXPECT_EQ (sent.take(), "selectTracks 2 of 0,1,2");
    EXPECT_EQ (panel.selectedTrackIndexes(), (std::vector<int>{0, 1, 2}));
    // Track 1 is already selected, so ctrl takes it out of 0,1,2 and leaves 0,2.
    clickHeader (1, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (sent.take(), "selectTracks 0 of 0,2") << "the current track moves to a selected one";

    // Solo on a selected track: the selection in one undo group.
    panel.getHeader (2)->onSoloChanged (2, true);
    // The callback came from track 2, yet both selected tracks are changed, in index order.
    EXPECT_EQ (sent.take(), "begin Solo tracks; solo 0 id 900; solo 2 id 914; end");
    EXPECT_TRUE (panel.getHeader (0)->soloButton.getToggleState()) << "the headers show it at once";
    // On an unselected track: that track alone, no group.
    panel.getHeader (1)->onMuteChanged (1, true);
    EXPECT_EQ (sent.take(), "mute 1");

    // Ctrl-click cannot take away the last selected track.
    clickHeader (3, {});
    sent.take();
    clickHeader (3, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (panel.selectedTrackIndexes(), (std::vector<int>{3}));

    // A click on the master row: no track, the master is the selection.
    panel.getHeader (-1)->onSelect (-1, {});
    // The recorder was not emptied after the ctrl-click, so this text covers that click as well as
    // the one on the master row.
    EXPECT_EQ (sent.take(), "selectTracks 3 of 3; master");
    EXPECT_TRUE (panel.selectedTrackIndexes().empty());
    EXPECT_EQ (panel.getSelectedTrack(), -1);

    // Rows hidden by the filter are skipped by a range and cannot be clicked.
    panel.setTrackTypeFilter (1 | 4 | 8); // no audio
    clickHeader (0, {});
    clickHeader (3, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (panel.selectedTrackIndexes(), (std::vector<int>{0, 2, 3}));
    sent.take();
    clickHeader (1, {});
    EXPECT_EQ (sent.take(), "");
}

TEST_F (Rows, ToolbarButtonsFollowTheSelectionAndTheClipboard)
{
    using TB = TracksArrangementPanel::ToolbarButton;
    bool clipboard = true;
    // The flag is captured by reference, so changing it later alters the panel's next answer
    // without setting the callback again.
    panel.hasClipInClipboard = [&clipboard] { return clipboard; };
    // The clipboard already counts as filled here. Paste is disabled all the same, because no
    // track is current to paste into.
    for (int b : {TB::addClipTool, TB::cutClipsTool, TB::copyClipsTool, TB::pasteClipsTool, TB::pasteAliasClipsTool,
                  TB::deleteClipsTool})
        EXPECT_FALSE (panel.getToolbarButton (b).isEnabled()) << b;

    clickHeader (1, {});
    sent.take();
    EXPECT_TRUE (panel.getToolbarButton (TB::addClipTool).isEnabled());
    EXPECT_TRUE (panel.getToolbarButton (TB::pasteClipsTool).isEnabled());
    EXPECT_FALSE (panel.getToolbarButton (TB::cutClipsTool).isEnabled()) << "no clip selected yet";
    panel.getToolbarButton (TB::pasteClipsTool).triggerClick();
    // triggerClick() posts a message instead of clicking at once, so the message loop has to run
    // before the intent can be read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (sent.take(), "paste 1");

    TrackLaneComponent::ClipVM clip;
    clip.contentId = 55;
    clip.startBeat = 0.0;
    clip.lengthBeats = 4.0;
    clip.selected = true;
    panel.setTrackClips (1, {clip}, 7);
    // setTrackClips() does not update the buttons by itself, so without this call cut and delete
    // would still be disabled.
    panel.refreshToolbarState();
    EXPECT_TRUE (panel.getToolbarButton (TB::cutClipsTool).isEnabled());
    EXPECT_TRUE (panel.getToolbarButton (TB::deleteClipsTool).isEnabled());

    clipboard = false;
    panel.setSelectedTrack (-1);
    EXPECT_FALSE (panel.getToolbarButton (TB::pasteClipsTool).isEnabled());
    EXPECT_FALSE (panel.getToolbarButton (TB::addClipTool).isEnabled()) << "no current track";
    EXPECT_FALSE (panel.getToolbarButton (TB::deleteTrackTool).isEnabled());

    // Every visible button lies inside the header bar and none overlaps another.
    std::vector<juce::Rectangle<int>> placed;
    // Buttons are measured in the panel's coordinates, since the bounds of two buttons with
    // different parents could not be compared directly. Testing against the ones placed so far
    // covers every pair once.
    for (int b = 0; b < TB::toolbarButtonCount; ++b)
    {
        auto& button = panel.getToolbarButton (b);
        if (! button.isVisible())
            continue;
        const auto r = panel.getLocalArea (button.getParentComponent(), button.getBounds());
        EXPECT_TRUE (juce::Rectangle<int> (0, 0, panel.getWidth(), TracksArrangementPanel::headerHeight).contains (r)) << b;
        for (const auto& other : placed)
            EXPECT_FALSE (other.intersects (r)) << b;
        placed.push_back (r);
    }
    // Keeps the loop above from passing merely because hardly a button was visible.
    EXPECT_GE (placed.size(), 10u) << "at 1400 px most of the toolbar shows";
}

// "Select all" marks every clip at once, tells the headers which rows hold a
// selected clip and asks the store to follow.
TEST_F (Rows, SelectAllClipsMarksTheLanesAndTheHeadersAndSendsTheIntent)
{
    using TB = TracksArrangementPanel::ToolbarButton;
    TrackLaneComponent::ClipVM clip;
    clip.contentId = 61;
    clip.startBeat = 1.0;
    clip.lengthBeats = 2.0;
    panel.setTrackClips (0, {clip}, 3);
    // The same object is handed over again under a new id, so the two rows hold clips with equal
    // times but different ids.
    clip.contentId = 62;
    panel.setTrackClips (2, {clip}, 4);
    panel.refreshToolbarState();
    EXPECT_FALSE (panel.getToolbarButton (TB::copyClipsTool).isEnabled());
    EXPECT_FALSE (panel.getHeader (0)->hasSelectedClip);
    sent.take();

    panel.selectAllClips();
    // The checks below hold although no store answers in this test: the panel marks the clips
    // itself and sends the intent along.
    EXPECT_EQ (sent.take(), "selectAllClips");
    EXPECT_TRUE (panel.getLane (0)->getClips()[0].selected);
    EXPECT_TRUE (panel.getLane (2)->getClips()[0].selected);
    EXPECT_TRUE (panel.getToolbarButton (TB::copyClipsTool).isEnabled());
    // Rows 0 and 2 hold the clips. The empty rows 1 and 3 must stay unmarked even though
    // everything was selected.
    const bool expected[]{true, false, true, false};
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (panel.getHeader (t)->hasSelectedClip, expected[t]) << t;

    // No track: the master row is the selection, and nothing is sent for it.
    panel.clearSelection();
    EXPECT_EQ (sent.take(), "");
    EXPECT_EQ (panel.getSelectedTrack(), -1);
    EXPECT_FALSE (panel.getToolbarButton (TB::addClipTool).isEnabled());
}

// Making a clip the active one brings the clip buttons in line with the lanes.
TEST_F (Rows, SettingTheActiveClipRefreshesTheClipButtons)
{
    using TB = TracksArrangementPanel::ToolbarButton;
    TrackLaneComponent::ClipVM clip;
    clip.contentId = 55;
    clip.lengthBeats = 4.0;
    clip.selected = true;
    panel.setTrackClips (2, {clip}, 9);
    // The clip arrives already selected, yet the button is still disabled; this fixes the starting
    // point that setActiveContent() has to change.
    EXPECT_FALSE (panel.getToolbarButton (TB::cutClipsTool).isEnabled());

    panel.setActiveContent (55);
    EXPECT_TRUE (panel.getToolbarButton (TB::cutClipsTool).isEnabled());
    EXPECT_TRUE (panel.getToolbarButton (TB::copyClipsTool).isEnabled());
    EXPECT_TRUE (panel.getToolbarButton (TB::deleteClipsTool).isEnabled());
    // An assertion that ends the test here, because the next line dereferences the pointer.
    ASSERT_NE (panel.getActiveClip(), nullptr);
    EXPECT_EQ (panel.getActiveClip()->contentId, 55);
}

TEST_F (Rows, TheTypeFilterKeepsOneTypeAndHidesTheMasterWithTheBuses)
{
    // Builds a fresh menu on every call, so the text shows the filter as it is at that moment: "+"
    // for a ticked entry, "-" for an unticked one. The menu is a named local because the iterator
    // refers to it during the loop.
    const auto ticked = [this]
    {
        juce::String s;
        const auto menu = panel.makeTrackFilterMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            s << it.getItem().text << (it.getItem().isTicked ? "+ " : "- ");
        return s.trim();
    };
    EXPECT_EQ (ticked(), "Instrument+ Audio+ Drums+ Bus+");
    panel.toggleTrackTypeFilter (3);
    // All four types shown is 15, and taking out bit 8 leaves 7.
    EXPECT_EQ (sent.take(), "filter 7");
    EXPECT_FALSE (panel.getMasterLane().isVisible()) << "no buses: no master row";
    EXPECT_FALSE (panel.getLane (3)->isVisible());
    EXPECT_FALSE (panel.getLaneSplitter (3)->isVisible()) << "the row's grip goes with it";
    EXPECT_EQ (ticked(), "Instrument+ Audio+ Drums+ Bus-");

    // Going from 7 to 6 to 4 leaves the drums as the one visible type.
    for (int t : {0, 1})
        panel.toggleTrackTypeFilter (t);
    sent.take();
    // Accepting this toggle would make the mask 0 and hide every row, so the panel refuses it and
    // sends nothing.
    panel.toggleTrackTypeFilter (2); // the last one shown stays
    EXPECT_EQ (sent.take(), "");
    EXPECT_EQ (panel.currentFilterBits(), 4);
    EXPECT_EQ (ticked(), "Instrument- Audio- Drums+ Bus-");

    // The store's mask brings the menu along.
    panel.setTrackTypeFilter (15);
    EXPECT_EQ (ticked(), "Instrument+ Audio+ Drums+ Bus+");
    EXPECT_TRUE (panel.getMasterLane().isVisible());
}

// The filter icon's strength over its own: 0.7 at rest and 0.9 under the mouse
// like its neighbours, until a filter is used; then 0.95 while types are hidden and 1.0 under the mouse.
TEST_F (Rows, TheFilterButtonLooksLikeItsNeighboursUntilTheFilterIsUsed)
{
    // A cast to a reference throws if the button is of another type, so the test fails here
    // instead of going on with a null pointer.
    auto& button = dynamic_cast<juce::ImageButton&> (panel.getToolbarButton (TracksArrangementPanel::filterTool));
    ASSERT_TRUE (button.getNormalImage().isValid());
    button.setBounds (0, 0, 24, 24);
    // Returns the highest alpha found in the image, which stands for the strength the icon is
    // drawn with.
    const auto strongest = [] (const juce::Image& image)
    {
        int alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = std::max (alpha, (int) image.getPixelAt (x, y).getAlpha());
        return alpha;
    };
    // The icon's own peak is the divisor, so the ratios below measure the opacity added by the
    // button and not how opaque the picture is. With a peak of 255, drawing at 0.7 gives about
    // 178, and 178 / 255 is 0.698, within the tolerance.
    const float icon = (float) strongest (button.getNormalImage());
    const auto shown = [&] (juce::Button::ButtonState state)
    {
        button.setState (state);
        return (float) strongest (button.createComponentSnapshot (button.getLocalBounds())) / icon;
    };
    EXPECT_EQ (button.getTooltip(), "Filter visible track types");
    EXPECT_NEAR (shown (juce::Button::buttonNormal), 0.7f, 0.02f);
    EXPECT_NEAR (shown (juce::Button::buttonOver), 0.9f, 0.02f);
    panel.toggleTrackTypeFilter (3);
    EXPECT_NEAR (shown (juce::Button::buttonNormal), 0.95f, 0.02f);
    EXPECT_NEAR (shown (juce::Button::buttonOver), 1.0f, 0.02f);
    panel.toggleTrackTypeFilter (3);
    EXPECT_NEAR (shown (juce::Button::buttonNormal), 0.7f, 0.02f);
    // Showing all types again restores the resting strength, but the hover strength stays at 1.0
    // instead of falling back to 0.9: having used the filter once is remembered.
    EXPECT_NEAR (shown (juce::Button::buttonOver), 1.0f, 0.02f);
    button.setState (juce::Button::buttonNormal);
}

TEST_F (Rows, RemovingTheSelectionKeepsTheLastTrack)
{
    clickHeader (0, {});
    clickHeader (3, juce::ModifierKeys::shiftModifier);
    sent.take();
    panel.getToolbarButton (TracksArrangementPanel::deleteTrackTool).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // All four tracks were selected and one has to remain, so the last one is spared. The
    // selection that follows uses the index after the removal, which is why old track 3 appears as
    // 0.
    EXPECT_EQ (sent.take(), "removeTracks 0,1,2; selectTracks 0 of 0") << "the kept track is selected";
    ASSERT_EQ (panel.getTrackCount(), 1) << "the rows go at once";
    EXPECT_EQ (panel.getRows().trackIdAt (0), 921);
    EXPECT_EQ (panel.getHeader (0)->getTrackIndex(), 0);
    // Restores four rows for the single-track case. Names and kinds are left at their defaults, as
    // the checks below look at index and id alone.
    std::vector<TracksArrangementPanel::TrackRow> list (4);
    for (int i = 0; i < 4; ++i)
        list[(size_t) i].trackId = 900 + 7 * i;
    panel.setTrackRows (list);
    clickHeader (2, {});
    sent.take();
    panel.removeSelectedTracks();
    // A lone track goes out as "remove" with its id instead of as a list. Old track 3 moves up
    // into index 2 and is selected there.
    EXPECT_EQ (sent.take(), "remove 2 id 914; selectTracks 2 of 2");
}

TEST (GridSnapComboBox, AdaptiveFirstThenTheStepsFromABarDown)
{
    Virodad::GridSnapComboBox box (Virodad::GridSnapComboBox::withAdaptiveEntry);
    int calls = 0;
    // A value that none of the choices below yields, so a callback that did not run cannot look
    // like a match.
    double reported = 99.0;
    box.onSnapChanged = [&] (double beats)
    {
        ++calls;
        reported = beats;
    };
    juce::StringArray texts;
    int separators = 0;
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        if (it.getItem().isSeparator)
            ++separators;
        else
            texts.add (it.getItem().text);
    EXPECT_EQ (texts.joinIntoString (" "), "Adaptive Off 1/1 1/2 1/4 1/8 1/8T 1/16 1/16T 1/32 1/32T 1/64 1/64T");
    EXPECT_EQ (separators, 1);
    EXPECT_EQ (box.getSelectedId(), 14);
    EXPECT_EQ (calls, 0) << "the start notifies nobody";

    box.beatsPerBar = 3.0;
    // Id 12 is a whole bar and so follows beatsPerBar, -1 stands for adaptive and 0 for off. The
    // triplet eighth is half a beat x 2/3 = 1/3. The order matters: the box starts on 14, and
    // choosing the current entry again would notify nobody.
    const std::pair<int, double> choices[]{{12, 3.0}, {14, -1.0}, {1, 0.0}, {9, 1.0 / 3.0}};
    for (const auto& [id, beats] : choices)
    {
        // The synchronous notification runs the callback before this call returns, so the value
        // can be compared on the next line.
        box.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (reported, beats) << id;
    }

    Virodad::GridSnapComboBox plain (Virodad::GridSnapComboBox::withoutAdaptiveEntry);
    // The thirteen entries listed above less "Adaptive"; getNumItems() does not count separators.
    EXPECT_EQ (plain.getNumItems(), 12);
    EXPECT_EQ (plain.getSelectedId(), 11) << "\"1/4\"";
    // With one beat per bar, "1/1" and "1/4" both last 1.0 beat. "1/1" comes first in the list, so
    // a plain first-match search would pick the wrong entry.
    plain.beatsPerBar = 1.0;
    ASSERT_TRUE (plain.selectSnapBeats (1.0, juce::dontSendNotification));
    EXPECT_EQ (plain.getText(), "1/4") << "a one-beat bar does not stand in for a quarter";
}
} // namespace

#include "support/GoldenImages.h"

namespace
{
// The header bar with both toolbar groups at a roomy width, one clip selected
// on the current track so the clip buttons show enabled.
TEST_F (Rows, HeaderBarGolden)
{
    clickHeader (1, {});
    TrackLaneComponent::ClipVM clip;
    clip.contentId = 55;
    clip.lengthBeats = 4.0;
    clip.selected = true;
    panel.setTrackClips (1, {clip}, 7);
    // Needed before the snapshot, or the clip buttons would be drawn in their disabled look.
    panel.refreshToolbarState();
    // The fixed scale of 1.0 keeps the picture at 1400 pixels wide, so it can be compared with the
    // stored image whatever the display scale is.
    const auto drawn = panel.createComponentSnapshot ({0, 0, 1400, TracksArrangementPanel::headerHeight}, true, 1.0f);
    EXPECT_TRUE (VirodadTest::matchesGolden (
        drawn, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/arrangement/golden/headerBar.png")));
}
} // namespace

namespace
{
// A narrower recorder for clip selection and seeking. Other intents, track selection included,
// come out as "other", so a stray one still spoils the expected text.
struct Sel
{
    juce::StringArray lines;
    void attach (TracksArrangementPanel& p)
    {
        p.onIntent = [this] (const Arr::ArrangementIntent& i)
        {
            if (const auto* s = std::get_if<Arr::SelectClipsIntent> (&i))
            {
                juce::StringArray ids;
                for (auto id : s->contentIds)
                    ids.add (juce::String (id));
                lines.add ("select " + ids.joinIntoString (","));
            }
            else if (std::holds_alternative<Arr::DeselectAllClipsIntent> (i))
                lines.add ("deselect");
            else if (const auto* seek = std::get_if<Arr::SeekIntent> (&i))
                lines.add ("seek " + juce::String (seek->positionBeats));
            else
                lines.add ("other");
        };
    }
    juce::String take()
    {
        auto t = lines.joinIntoString ("; ");
        lines.clear();
        return t;
    }
};

// Builds an unselected notes clip whose content id and source content id are the same. Start and
// length are in beats.
TrackLaneComponent::ClipVM clipAt (juce::int64 id, double start, double length)
{
    TrackLaneComponent::ClipVM c;
    c.contentId = c.sourceContentId = id;
    c.kind = TrackLaneComponent::notesKind;
    c.startBeat = start;
    c.lengthBeats = length;
    return c;
}

// A drag below the rows draws a marquee; its release selects the clips it
// covers on every row it reaches; a still click seeks instead.
TEST (ArrangementMarquee, SelectsWhatItCoversAndAStillClickSeeks)
{
    TracksArrangementPanel panel;
    panel.setBounds (0, 0, 1200, 600);
    std::vector<TracksArrangementPanel::TrackRow> list (2);
    list[0].trackId = 41;
    list[1].trackId = 42;
    panel.setTrackRows (list);
    // Row 0 holds beats 2 to 6 and 20 to 22, row 1 holds beats 3 to 5.
    panel.setTrackClips (0, {clipAt (301, 2.0, 4.0), clipAt (302, 20.0, 2.0)}, 1);
    panel.setTrackClips (1, {clipAt (303, 3.0, 2.0)}, 2);
    Sel sent;
    sent.attach (panel);
    auto& content = panel.getLanesContent();
    // Lane -1 is the master, and 20 px under its bottom edge is empty space where a press starts a
    // marquee instead of hitting a clip.
    const float below = (float) panel.getLane (-1)->getBottom() + 20.0f;
    const float firstRowY = (float) panel.getLane (0)->getY() + 10.0f;

    const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
    const auto press = [&] (juce::Point<float> at) { content.mouseDown (mouseEventOn (content, at, leftButton)); };
    const auto drag = [&] (juce::Point<float> from, juce::Point<float> to)
    { content.mouseDrag (dragEventOn (content, from, to, leftButton)); };
    const auto release = [&] (juce::Point<float> from, juce::Point<float> to)
    { content.mouseUp (dragEventOn (content, from, to)); };

    // From below the rows up into the first row, over beats 1..5 (20 px a beat).
    const juce::Point<float> from (20.0f, below), to (100.0f, firstRowY);
    press (from);
    ASSERT_TRUE (panel.isMarqueeActive());
    drag (from, to);
    juce::Image drawn (juce::Image::ARGB, content.getWidth(), content.getHeight(), true);
    {
        // Paints the content together with its child lanes while the drag is still going on, since
        // the release ends the marquee.
        juce::Graphics g (drawn);
        content.paintEntireComponent (g, false);
    }
    // Both pixels lie at the same height, 5 px above the drag's start. x = 60 is within the
    // dragged span of 20 to 100 and x = 300 is not, so a difference in colour comes from the
    // marquee.
    const auto inside = drawn.getPixelAt (60, (int) below - 5);
    const auto outside = drawn.getPixelAt (300, (int) below - 5);
    EXPECT_NE (inside, outside) << "the marquee is drawn over the rows";
    release (from, to);
    // Clip 301 runs on to beat 6, past the marquee's end at beat 5, so touching a clip is enough
    // to select it. Both rows go out in one intent.
    EXPECT_EQ (sent.take(), "select 301,303") << "both rows it reached, not the clip at beat 20";
    EXPECT_FALSE (panel.isMarqueeActive());
    EXPECT_TRUE (panel.getToolbarButton (TracksArrangementPanel::cutClipsTool).isEnabled());

    // Over empty space after a selection: the selection is cleared.
    const juce::Point<float> emptyFrom (600.0f, below), emptyTo (700.0f, below + 30.0f);
    press (emptyFrom);
    drag (emptyFrom, emptyTo);
    release (emptyFrom, emptyTo);
    EXPECT_EQ (sent.take(), "deselect");
    // And again with nothing selected: nothing at all.
    press (emptyFrom);
    drag (emptyFrom, emptyTo);
    release (emptyFrom, emptyTo);
    // The clearing intent depends on there being a selection to clear, so a second empty marquee
    // stays silent.
    EXPECT_EQ (sent.take(), "");

    // A still click seeks unless the owner switched click-to-seek off; the beat is snapped.
    const juce::Point<float> still (151.0f, below);
    panel.setClickSeekMode (0);
    EXPECT_EQ (panel.getLane (0)->clickLocateMode, 0) << "the lanes follow the panel's mode";
    press (still);
    release (still, still);
    EXPECT_EQ (sent.take(), "");
    panel.setClickSeekMode (1);
    press (still);
    release (still, still);
    EXPECT_EQ (sent.take(), "seek 8");
}
} // namespace
