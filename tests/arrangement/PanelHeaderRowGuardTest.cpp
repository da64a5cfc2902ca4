// A header acts only for the row it is the header of: a header whose stored
// index names another row (a stale one) sends nothing and changes nothing,
// and the questions it asks answer their defaults.

#include "arrangement/view/TracksArrangementPanel.h"

#include <variant>

#include <gtest/gtest.h>

namespace
{
namespace Arr = Virodad::Arrangement;

// Sets up a panel with four rows (ids 700, 713, 726 and 739) and counts the intents it sends
// without looking at what they hold. The tests raise header callbacks directly and read the count,
// the selection and the rows afterwards, so an effect that stays inside the panel is caught as
// well as one that is sent.
struct HeaderRowGuard : public ::testing::Test
{
    TracksArrangementPanel panel;
    // Tests set this back to 0 just before the step they measure, since selecting or renaming
    // earlier may have counted too.
    int intents = 0;

    HeaderRowGuard()
    {
        panel.setBounds (0, 0, 1400, 700);
        std::vector<TracksArrangementPanel::TrackRow> list (4);
        for (int i = 0; i < 4; ++i)
        {
            // Ids lie far from the indexes, so an id and an index cannot be mixed up unnoticed.
            list[(size_t) i].trackId = 700 + 13 * i;
            list[(size_t) i].kind = i % 3;
            list[(size_t) i].name = "R" + juce::String (i);
        }
        panel.setTrackRows (list);
        // Set after the rows are in place, so building them is not counted.
        panel.onIntent = [this] (const Arr::ArrangementIntent&) { ++intents; };
    }
    // Dereferences without a check: t has to be a row the panel has.
    TrackInfoComponent& header (int t) { return *panel.getHeader (t); }
};

TEST_F (HeaderRowGuard, AHeaderWhoseIndexNamesAnotherRowActsOnNothing)
{
    // Row 2's header believes it is row 1.
    auto& stale = header (2);
    // Index 1 is a real row, so a plain range check would let these calls through. The guard has
    // to compare the header itself with the one the panel keeps for that row.
    stale.setTrackIndex (1);
    const int t = stale.getTrackIndex();
    const juce::Rectangle<int> area (10, 10, 20, 20);
    // A copy taken before the first case. All cases compare with it, so a selection changed by one
    // of them also shows in the ones after it.
    const auto selectedBefore = panel.selectedTrackIndexes();

    struct Case
    {
        const char* what;
        std::function<void()> raise;
    };
    // The callbacks are called as plain functions, without mouse events. An unassigned
    // std::function throws when called, so the table also requires that the panel has set each of
    // them. Volume and pan run through start, change and end, as a whole gesture does.
    const Case cases[]{
        {"select", [&] { stale.onSelect (t, {}); }},
        {"solo", [&] { stale.onSoloChanged (t, true); }},
        {"mute", [&] { stale.onMuteChanged (t, true); }},
        {"arm", [&] { stale.onArmToggled (t, true, {}); }},
        {"monitor", [&] { stale.onMonitorChanged (t, true); }},
        {"volume", [&] { stale.onVolumeGestureStart (t); stale.onVolumeChanged (t, 0.5f); stale.onVolumeGestureEnd (t); }},
        {"pan", [&] { stale.onPanGestureStart (t); stale.onPanChanged (t, 0.5f); stale.onPanGestureEnd (t); }},
        {"colour strip", [&] { stale.onColourStripClicked (t, area); }},
        {"open rack", [&] { stale.onOpenRack (t); }},
        {"name click", [&] { stale.onNameClicked (t); }},
        {"rename", [&] { stale.onRenamed (t, "Wrong"); }},
        {"icon", [&] { stale.onIconChosen (t, "drums.png"); }},
        {"MIDI input menu", [&] { stale.onShowMidiInputMenu (t, area); }},
        {"audio input menu", [&] { stale.onShowAudioInputMenu (t, area); }},
        {"selection colour", [&] { stale.onChangeSelectedTracksColour (t, area); }},
        {"replace instrument", [&] { stale.onReplaceInstrument (t, area); }},
        {"modulator source", [&] { stale.onChooseModulatorSource (t, area); }},
        {"save preset", [&] { stale.onSaveTrackPreset (t, area); }},
        {"load preset", [&] { stale.onLoadTrackPreset (t, juce::File ("/tmp/x.vtp")); }},
        {"latency", [&] { stale.onLatencyCommand (t, 0); }},
        {"surround", [&] { stale.onShowSurroundPanner (t, area); }},
        {"duplicate", [&] { stale.onDuplicateTrack (t); }},
        {"delete", [&] { stale.onDeleteTrack (t); }},
        {"move", [&] { stale.onReorder (t, 3); }},
        {"collapse", [&] { stale.onSetCollapsed (t, true); }},
        {"automation shown", [&] { stale.onSetAutomationLanesVisible (t, false); }},
        {"automation lane", [&] { stale.onShowTrackAutomationLane (t, "volume"); }},
        {"clip automation lane", [&] { stale.onShowClipAutomationLane (t, "volume"); }},
    };
    for (const auto& c : cases)
    {
        intents = 0;
        c.raise();
        EXPECT_EQ (intents, 0) << c.what;
        EXPECT_EQ (panel.getTrackCount(), 4) << c.what;
        EXPECT_EQ (panel.selectedTrackIndexes(), selectedBefore) << c.what;
        // Looks at all four rows, so a change to row 1 (the index sent) is found as well as one to
        // row 2 (the header's real place).
        for (int row = 0; row < 4; ++row)
        {
            EXPECT_FALSE (panel.getRows().rows[(size_t) row].collapsed) << c.what;
            EXPECT_EQ (header (row).nameLabel.getText(), "R" + juce::String (row)) << c.what;
        }
    }

    // This answers three parameters for any row, so an empty list can only mean that the stale
    // header's question was turned away.
    panel.getAutomatableParameters = [] (int) { return std::vector<Virodad::AutomatableParam> (3); };
    EXPECT_TRUE (stale.getAutomatableParams (t).empty());

    // The same header, back at its own row, acts again.
    stale.setTrackIndex (2);
    intents = 0;
    stale.onRenamed (2, "Right");
    EXPECT_EQ (intents, 1);
    // The same source that gave the stale header nothing now gives its three entries.
    EXPECT_EQ (stale.getAutomatableParams (2).size(), 3u);
}

// A header that is no longer in the panel's list answers the selection
// questions with their defaults and cannot delete the selection.
TEST_F (HeaderRowGuard, AHeaderOutsideTheListAnswersDefaults)
{
    panel.selectTrack (0, 0);
    // Row 3 stays outside the selection: its header reports the panel's selection, not its own
    // state.
    panel.selectTrack (1, TracksArrangementPanel::toggleSelection);
    auto& own = header (3);
    EXPECT_EQ (own.getSelectedTrackCount(), 2);
    EXPECT_EQ (own.getSelectedTrackIndices(), (std::vector<int>{0, 1}));

    // Row 3 goes from the end: its callbacks, kept by a copy of the header's members, still run.
    auto count = own.getSelectedTrackCount;
    auto indices = own.getSelectedTrackIndices;
    auto removeSelected = own.onDeleteSelectedTracks;
    // From here on only the copied callbacks are called; own is not touched again.
    panel.setTrackCount (3);
    ASSERT_EQ (panel.getTrackCount(), 3);
    // The same callback answered 2 while its header was in the list.
    EXPECT_EQ (count(), 0);
    EXPECT_TRUE (indices().empty());
    intents = 0;
    removeSelected();
    EXPECT_EQ (intents, 0);
    EXPECT_EQ (panel.getTrackCount(), 3);
}
} // namespace
