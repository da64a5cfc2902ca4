/*
 * Drives selection, colour and song length through the shell's store and reads back what the
 * arrangement and the mixer show. The usual order is to dispatch, pump the pending messages,
 * refresh or sync the views and then inspect them. The return from the master is different: there
 * the selection is handed to the views directly, without a new dispatch.
 */
#include "shell/ops/OpsShellFixture.h"
#include "arrangement/headers/TrackInfoComponent.h"
#include "mixer/panel/MixerPanel.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "theme/AppearanceChoices.h"
#include "widgets/ColorPickerButton.h"
#include "shell/ShellMixer.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

// The arrangement's rows and the mixer's strips show what is selected: the
// store's tracks with their primary one, or the master, never both.
namespace
{
class TrackSelectionViews : public VirodadTest::OpsShellFixture
{
protected:
    // Collects, from top to bottom, the rows whose header is marked selected. A row without a
    // header is skipped, so it reads as unmarked instead of being dereferenced.
    std::vector<int> markedRows()
    {
        std::vector<int> rows;
        auto& panel = shell->getArrangementPanel();
        for (int i = 0; i < panel.getTrackCount(); ++i)
            if (auto* header = panel.getHeader (i); header != nullptr && header->selected)
                rows.push_back (i);
        return rows;
    }
};

TEST_F (TrackSelectionViews, TheMasterClearsTheRowsAndATrackSelectionComesBackWithItsPrimaryRow)
{
    using Type = VirodadStore::TrackState::Type;
    addTrack (Type::Instrument);
    const int bass = addTrack (Type::Audio);
    const int lead = addTrack (Type::Instrument);
    auto& store = shell->getStore();
    auto& arrangement = shell->getArrangementPanel();
    auto& strips = shell->getMixer().getPanel();
    // The primary track is not the first of the list.
    store.dispatch (VirodadStore::SelectTracksAction{lead, {bass, lead}, VirodadStore::makeActionUndoInfo ("Select tracks", false, false)});
    // Lets messages queued by the dispatch run before the views are refreshed and read.
    VirodadTest::pumpMessages (3);
    shell->refreshArrangementAndMixerViews();
    EXPECT_EQ (markedRows(), (std::vector<int>{bass, lead}));
    EXPECT_FALSE (strips.masterSelected);

    shell->showMasterRack();
    shell->refreshArrangementAndMixerViews();
    EXPECT_TRUE (markedRows().empty()) << "the master's row is the selection";
    EXPECT_EQ (arrangement.getSelectedTrack(), -1);
    EXPECT_TRUE (strips.masterSelected);

    // The master gives up the rack first; the same list and primary track then bring back the rows
    // that it had cleared.
    shell->setRackShowsMaster (false);
    shell->syncTrackSelectionViews ({bass, lead}, lead);
    EXPECT_EQ (markedRows(), (std::vector<int>{bass, lead}));
    EXPECT_EQ (arrangement.getSelectedTrack(), lead);
    EXPECT_FALSE (strips.masterSelected);
}

TEST_F (TrackSelectionViews, TheSelectedRowsSlidersAndTheColourButtonFollowItsTrack)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    auto& store = shell->getStore();
    store.dispatch (VirodadStore::SelectTracksAction{track, {track}, VirodadStore::makeActionUndoInfo ("Select tracks", false, false)});
    // Sets the index and the custom hex together, so the last check shows that the button resolves
    // the pair the way trackColourFor does.
    store.dispatch (VirodadStore::SetTrackColorAction{track, 13, "336699", VirodadStore::makeActionUndoInfo ("Set track color", true, false)});
    VirodadTest::pumpMessages (3);
    auto* header = shell->getArrangementPanel().getHeader (track);
    ASSERT_NE (header, nullptr);
    const auto& stored = store.getState().tracks[(size_t)track];
    // A gesture the views did not finish leaves the row's sliders elsewhere.
    header->setVolumePan (0.1f, -0.9f);

    // The knobs were just moved to 0.1 and -0.9; the sync has to bring them back to the values in
    // the store.
    shell->syncSelectedTrackHeader();
    EXPECT_FLOAT_EQ ((float)header->volumeKnob.getValue(), stored.volume);
    EXPECT_FLOAT_EQ ((float)header->panKnob.getValue(), stored.pan);
    auto* button = shell->getTrackColourButton();
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getColour(), Virodad::trackColourFor ("336699", 13));
}
} // namespace

// The ruler runs four beats past the song's end, and at least sixteen.
TEST_F (TrackSelectionViews, TheRulerRunsFourBeatsPastTheSongsEndAndAtLeastSixteen)
{
    auto& store = shell->getStore();
    auto& arrangement = shell->getArrangementPanel();
    // The rule is the larger of end + 4 and 16: 8 gives 12 and is raised to 16, 37.5 gives 41.5,
    // and an end of -1 also gives 16.
    for (const auto& [end, ruler] : {std::pair{-1.0, 16.0}, std::pair{8.0, 16.0}, std::pair{37.5, 41.5}})
    {
        store.dispatch (VirodadStore::SetSongBoundsAction{0.0, end, VirodadStore::makeActionUndoInfo ("Song end", false, false)});
        VirodadTest::pumpMessages (3);
        shell->refreshArrangementAndMixerViews();
        EXPECT_EQ (arrangement.getRulerLength(), ruler) << "song end " << end;
    }
}
