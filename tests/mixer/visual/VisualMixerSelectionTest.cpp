/*
 * Sends synthetic mouse events to a visual mixer panel and checks what comes out: the stored
 * selection, undo steps, width overrides, camera mode and tooltips. SelectionRig sits between
 * panel and store: it logs each selection intent as text and passes the panel's intents on, so a
 * later press works on the state that the earlier one left. A test normally calls select() first,
 * which also empties the log, then makes a gesture and compares both log and store. Puck and chip
 * positions are asked of the panel, not written down as pixels.
 */
#include "VisualMixerRig.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace M = Virodad::Mixer;
namespace V = Virodad::VisualMixer;
using VisualMixerTest::VisualRig;

namespace
{
// The visual rig with the panel's intents written down as text; a plain selection
// reaches the store as a one-track selection so later presses see it.
struct SelectionRig : VisualRig
{
    SelectionRig()
    {
        // Installed after the base constructor has made and attached the panel. Only the two
        // selection intents are logged; others, such as a move, are forwarded silently, so an
        // empty log means no selection intent rather than no intent.
        panel->onIntent = [this] (const M::Intent& intent) {
            if (const auto* one = std::get_if<M::TrackSelectedIntent> (&intent))
            {
                said.add ("select " + juce::String (one->trackIndex));
                send (M::TrackSelectionChangedIntent{one->trackIndex, {one->trackIndex}});
                // Returning here keeps a plain selection from being sent a second time by the
                // forwarding below.
                return;
            }
            if (const auto* many = std::get_if<M::TrackSelectionChangedIntent> (&intent))
            {
                juce::StringArray list;
                for (int i : many->selectedTrackIndices)
                    list.add (juce::String (i));
                said.add ("selection " + list.joinIntoString (","));
            }
            send (intent);
        };
    }
    // The order of positions is kept, which the Shift cases depend on. The log is cleared last, so
    // it holds just what the next gesture raises.
    void select (std::vector<int> positions)
    {
        auto s = state();
        s.editorView.selectedTrackIndices = std::move (positions);
        store.replaceState (s, false);
        said.clear();
    }
    std::vector<int> selection() const { return state().editorView.selectedTrackIndices; }
    void click (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        panel->mouseDown (VirodadTest::mouseEventOn (*panel, at, mods));
        panel->mouseUp (VirodadTest::mouseEventOn (*panel, at, mods));
    }
    // Moves in equal steps: 60 pixels across in 6 steps gives drag events at 10, 20 and so on up
    // to 60. Every event also carries the press point. With equal ends the drag events are still
    // sent, with no distance covered.
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {}, int steps = 6)
    {
        panel->mouseDown (VirodadTest::mouseEventOn (*panel, from, mods));
        for (int i = 1; i <= steps; ++i)
            panel->mouseDrag (VirodadTest::dragEventOn (*panel, from, from + (to - from) * ((float)i / (float)steps), mods));
        panel->mouseUp (VirodadTest::dragEventOn (*panel, from, to, mods));
    }
    juce::StringArray said;
};

const juce::ModifierKeys ctrl{juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier};
const juce::ModifierKeys shift{juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier};
} // namespace

// Ctrl toggles (never emptying the selection), Shift adds, a plain click selects one track.
TEST (VisualMixerSelection, ClicksWithModifiers)
{
    struct Case
    {
        const char* name;
        std::vector<int> before;
        int clicked;
        juce::ModifierKeys mods;
        std::vector<int> after;
        // The whole log joined with ";", so one intent too many fails the comparison even if the
        // final selection is right.
        const char* said;
    };
    const Case cases[] = {
        {"plain click selects one", {0, 2}, 1, {}, {1}, "select 1"},
        {"ctrl adds an unselected track", {0}, 2, ctrl, {0, 2}, "selection 0,2"},
        {"ctrl removes one of several", {0, 2}, 2, ctrl, {0}, "select 0"},
        {"ctrl keeps the only selected track", {1}, 1, ctrl, {1}, "select 1"},
        {"shift appends", {2}, 0, shift, {2, 0}, "selection 2,0"},
        {"shift on a selected track adds nothing", {0, 2}, 2, shift, {0, 2}, "selection 0,2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh rig for each case, so no selection, log entry or undo step carries over.
        SelectionRig rig;
        rig.select (c.before);
        const auto undo = rig.store.getUndoCount();
        rig.click (rig.puckCentre (c.clicked), c.mods);
        EXPECT_EQ (rig.selection(), c.after);
        EXPECT_EQ (rig.said.joinIntoString (";"), c.said);
        EXPECT_EQ (rig.store.getUndoCount(), undo) << "selecting is no undo step";
        // A press on a puck can turn into a move, so a click must not leave a transaction open
        // after the release.
        EXPECT_FALSE (rig.store.isInTransaction());
    }
}

TEST (VisualMixerSelection, LassoSelectsThePucksInsideAndShiftKeepsTheOldOnes)
{
    SelectionRig rig;
    auto& p = *rig.panel;
    // Around tracks 0 (centre, unity) and 1 (pan -0.5, unity), not 2 (pan 0.6, -6 dB) or 3 (gain 1.5).
    const auto a = rig.puckCentre (1) + juce::Point<float> (-20.0f, -20.0f), b = rig.puckCentre (0) + juce::Point<float> (20.0f, 20.0f);
    rig.select ({3});
    // The press is 20 pixels up and left of puck 1's centre, clear of its body; on the puck it
    // would begin a move. The events are sent one by one because the lasso can be observed only
    // between press and release.
    p.mouseDown (VirodadTest::mouseEventOn (p, a));
    p.mouseDrag (VirodadTest::dragEventOn (p, a, b));
    EXPECT_TRUE (p.isLassoActive());
    p.mouseUp (VirodadTest::dragEventOn (p, a, b));
    EXPECT_FALSE (p.isLassoActive());
    EXPECT_EQ (rig.selection(), (std::vector<int>{0, 1})) << "in track-list order, the old selection dropped";

    // Track 3 lies outside the lasso and track 0 inside it, so this covers both a kept track and
    // one that would otherwise be listed twice.
    rig.select ({3, 0});
    rig.drag (a, b, shift);
    EXPECT_EQ (rig.selection(), (std::vector<int>{3, 0, 1})) << "kept, then appended without duplicates";

    // A click on empty plot space, or a lasso of at most 2 x 2 pixels, leaves the selection alone.
    const auto empty = juce::Point<float> (40.0f, 380.0f);
    rig.select ({2});
    rig.click (empty);
    rig.drag (empty, empty + juce::Point<float> (2.0f, 2.0f));
    EXPECT_EQ (rig.selection(), (std::vector<int>{2}));
    // Selecting track 2 again would leave the same selection, so the log is checked as well.
    EXPECT_TRUE (rig.said.isEmpty());
}

TEST (VisualMixerSelection, DraggingOneOfSeveralSelectedPucksMovesThemAllInOneStep)
{
    SelectionRig rig;
    auto& p = *rig.panel;
    rig.select ({0, 2});
    // A copy, so it keeps the old values while the drag edits the store.
    const auto before = rig.state();
    const auto undo = rig.store.getUndoCount();
    const auto from = rig.puckCentre (0);
    const auto to = from + juce::Point<float> (60.0f, -30.0f);
    rig.drag (from, to);
    EXPECT_FALSE (rig.store.isInTransaction());
    ASSERT_EQ (rig.store.getUndoCount(), undo + 1);
    EXPECT_EQ (rig.store.getUndoLabels()[0], "Move tracks in mixer");
    // Both tracks must shift by the same amount, the difference between what the plot maps to the
    // two pointer positions. Nothing is clamped here, so the drag has to stay short enough to keep
    // both tracks within their ranges.
    const auto [p0, g0] = V::panAndVolumeAt (p.plotBounds(), from);
    const auto [p1, g1] = V::panAndVolumeAt (p.plotBounds(), to);
    for (int i : {0, 2})
    {
        EXPECT_NEAR (rig.state().tracks[(size_t)i].pan, before.tracks[(size_t)i].pan + (p1 - p0), 1e-4f) << i;
        EXPECT_NEAR (rig.state().tracks[(size_t)i].volume, before.tracks[(size_t)i].volume + (g1 - g0), 1e-4f) << i;
    }
    EXPECT_EQ (rig.state().tracks[1].pan, before.tracks[1].pan) << "an unselected track stays";
    EXPECT_EQ (rig.selection(), (std::vector<int>{0, 2})) << "a move keeps the selection";

    // Pressing one of them without moving (up to 2 pixels) selects it alone on release.
    rig.select ({0, 2});
    // Asked again because the move above has shifted this puck.
    const auto at = rig.puckCentre (2);
    rig.drag (at, at + juce::Point<float> (1.5f, 1.0f));
    EXPECT_EQ (rig.selection(), (std::vector<int>{2}));
    EXPECT_EQ (rig.store.getUndoCount(), undo + 1);
    EXPECT_NEAR (rig.state().tracks[2].pan, before.tracks[2].pan + (p1 - p0), 1e-4f) << "and it stays where the move left it";
}

// The chips and the width row answer the press before any puck or lasso does.
TEST (VisualMixerSelection, ChipsAndTheWidthRow)
{
    SelectionRig rig;
    auto& p = *rig.panel;
    // An empty rectangle would send the clicks below to a meaningless point, so the test stops
    // here instead.
    ASSERT_FALSE (p.modeChipBounds().isEmpty());
    ASSERT_FALSE (p.panEnergyChipBounds().isEmpty());
    ASSERT_FALSE (p.widthRowBounds().isEmpty());
    EXPECT_TRUE (p.resetChipBounds().isEmpty()) << "no override yet";

    const bool ghosts = p.areGhostsShown(), energy = p.isPanEnergyShown();
    // In the plot this chip toggles the ghosts; in the room the same chip steps the camera.
    rig.click (p.modeChipBounds().getCentre().toFloat());
    EXPECT_NE (p.areGhostsShown(), ghosts);
    rig.click (p.panEnergyChipBounds().getCentre().toFloat());
    EXPECT_NE (p.isPanEnergyShown(), energy);

    // The width row narrows the selected tracks from the press on, and follows the drag.
    rig.select ({1, 2});
    const auto row = p.widthRowBounds().toFloat();
    const float left = row.getX() + 56.0f;
    EXPECT_EQ (p.widthSliderValueAt (left - 10.0f), 0.0f);
    EXPECT_EQ (p.widthSliderValueAt (row.getRight()), 1.0f);
    rig.drag ({left, row.getCentreY()}, {left + 20.0f, row.getCentreY()});
    const auto ids = std::make_pair (rig.state().tracks[1].trackId, rig.state().tracks[2].trackId);
    // Must hold before at() below, which throws for a missing key.
    ASSERT_EQ (p.getWidthOverrides().count (ids.first), 1u);
    EXPECT_NEAR (p.getWidthOverrides().at (ids.first), p.widthSliderValueAt (left + 20.0f), 1e-5f);
    EXPECT_EQ (p.getWidthOverrides().count (ids.second), 1u);
    EXPECT_EQ (p.getWidthOverrides().count (rig.state().tracks[0].trackId), 0u);
    EXPECT_EQ (rig.selection(), (std::vector<int>{1, 2})) << "the row is no lasso";
    // The overrides are keyed by track id and the engine is asked by number; equal values show
    // that the width reached the right track.
    EXPECT_EQ (rig.engine.stereoWidths.width (1), p.getWidthOverrides().at (ids.first));

    // A double click on the row gives full width back; the reset chip clears every override.
    p.mouseDoubleClick (VirodadTest::mouseEventOn (p, {left + 20.0f, row.getCentreY()}));
    // Full width is stored as no entry at all, for both selected tracks.
    EXPECT_TRUE (p.getWidthOverrides().empty());
    // A drag without length: the press alone sets an override, which brings the reset chip back.
    rig.drag ({left, row.getCentreY()}, {left, row.getCentreY()});
    ASSERT_FALSE (p.resetChipBounds().isEmpty());
    rig.click (p.resetChipBounds().getCentre().toFloat());
    EXPECT_TRUE (p.getWidthOverrides().empty());
    EXPECT_EQ (rig.engine.stereoWidths.width (1), 1.0f);
}

TEST (VisualMixerSelection, TooltipsSayWhatIsUnderThePointer)
{
    SelectionRig rig;
    auto& p = *rig.panel;
    EXPECT_TRUE (p.tooltipAt (p.widthRowBounds().getCentre().toFloat()).startsWith ("Track width override\n"));
    EXPECT_TRUE (p.tooltipAt (p.panEnergyChipBounds().getCentre().toFloat()).startsWith ("Show or hide the pan energy curve"));
    EXPECT_EQ (p.tooltipAt (rig.puckCentre (0)), "");
    p.setCameraMode (1);
    EXPECT_TRUE (p.tooltipAt (p.modeChipBounds().getCentre().toFloat()).startsWith ("Room view: pan, frequency and depth"));
    EXPECT_EQ (p.tooltipAt ({60.0f, 300.0f}), "Drag to turn the room. Right-click for the camera and the drag direction.");

    struct Case
    {
        float hz;
        const char* text;
    };
    // Below 1000 whole hertz are shown, then kilohertz with one decimal, and whole kilohertz
    // higher up. 9999 still gets its decimal although it rounds to 10.0, while 12600 becomes 13.
    for (const auto& c : {Case{20.0f, "20 Hz"}, Case{999.4f, "999 Hz"}, Case{1000.0f, "1.0 kHz"}, Case{2460.0f, "2.5 kHz"},
                          Case{9999.0f, "10.0 kHz"}, Case{12600.0f, "13 kHz"}})
        EXPECT_EQ (VisualMixerPanel::formatFrequency (c.hz), c.text) << c.hz;
    const auto* kick = [&] {
        for (const auto& c : rig.presenter().getViewModel().channels)
            if (c.name == "Kick")
                return &c;
        // The cast gives both returns the same type, which the lambda's deduced return type
        // requires.
        return (const M::ChannelVM*)nullptr;
    }();
    ASSERT_NE (kick, nullptr);
    EXPECT_EQ (p.trackInfoText (*kick), "Kick\nNo signal yet - play the song to measure this track.");
}

// The camera chip steps Orbit, Front, Top, Side and back to the plot; a drag in the room turns it to Orbit.
TEST (VisualMixerSelection, TheRoomsChipAndDrag)
{
    SelectionRig rig;
    auto& p = *rig.panel;
    p.setCameraMode (1);
    std::vector<int> modes;
    // From mode 1 the clicks give 2, 3 and 0. The fourth stays at 0, because in the plot the chip
    // no longer steps the camera.
    for (int i = 0; i < 4; ++i)
    {
        rig.click (p.modeChipBounds().getCentre().toFloat());
        modes.push_back (p.getCameraMode());
    }
    EXPECT_EQ (modes, (std::vector<int>{2, 3, 0, 0}));
    p.setCameraMode (2);
    rig.drag ({60.0f, 300.0f}, {120.0f, 280.0f});
    // Orbit is mode 4 and precedes mode 1 in the chip's round of 4, 1, 2, 3, 0, so the next click
    // gives 1.
    EXPECT_EQ (p.getCameraMode(), 4);
    rig.click (p.modeChipBounds().getCentre().toFloat());
    EXPECT_EQ (p.getCameraMode(), 1);
    EXPECT_TRUE (rig.said.isEmpty()) << "turning the room selects nothing";
}
