// Under the last row of the running window's track column: "Add track..."
// opens the Add Track dialog and "Load preset..." the track preset picker;
// both follow the rows as tracks come and go.

#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/TrackPresetManager.h"
#include "dialogs/AddTrackDialog.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/SharpIconButton.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Two tracks and no clips are enough here: the rows start as two, so the dialog's new track is the
// third, and the preset is saved from trackId 512, the first of them.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Column", "global": {"bpm": 90.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 600,
  "tracks": [{"trackId": 512, "index": 0, "type": 0, "name": "Sub", "internalInstrumentId": "sub",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
             {"trackId": 508, "index": 1, "type": 1, "name": "Room", "effectOutputBusTargets": [0],
              "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class ArrangementInfoButtons : public VirodadTest::ProjectWindowFixture
{
protected:
    // The preset entry cache is static and outlives this fixture's shell, so it is emptied here;
    // otherwise entries read in this test could show up in the next one of the same process.
    void TearDown() override
    {
        Virodad::TrackPresetManager::clearEntryCache();
        ProjectWindowFixture::TearDown();
    }
    // The column's own buttons: those inside the info viewport.
    juce::Component* infoColumn() { return shell->getArrangementPanel().getHeader (0)->getParentComponent(); }
    // Matches on the direct parent as well as the tooltip, so a button with the same tooltip
    // inside a header or elsewhere in the window is passed over. Gives null when no button fits.
    // Header 0 must exist, since the column is found through it.
    juce::Button* columnButton (const juce::String& tip)
    {
        auto* column = infoColumn();
        return find<juce::Button> ([&] (juce::Button& b) { return b.getParentComponent() == column && b.getTooltip() == tip; });
    }
    static juce::CallOutBox* openCallOut()
    {
        // The picker's box is looked for among the desktop's top-level components rather than
        // among the window's children. Boxes that are not showing are skipped.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)); box != nullptr && box->isShowing())
                return box;
        return nullptr;
    }
    // The bottom of the last row in the column.
    int rowsBottom()
    {
        auto& panel = shell->getArrangementPanel();
        int bottom = 0;
        // Each row counts as ending 2 px below its header. Taking the maximum keeps the result
        // independent of the order the rows are laid out in.
        for (int t = 0; t < panel.getTrackCount(); ++t)
            bottom = std::max (bottom, panel.getHeader (t)->getBottom() + 2);
        // The master row counts only while it is visible; hidden, it contributes 0 and the tracks
        // alone decide.
        return std::max (bottom, panel.getMasterLane().isVisible() ? panel.getMasterLane().getBottom() + 2 : 0);
    }
};

TEST_F (ArrangementInfoButtons, TheButtonsUnderTheRowsAddATrackOrLoadAPreset)
{
    ASSERT_TRUE (openWindow (project));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getArrangementPanel().getHeader (1) != nullptr
                                                 && shell->getArrangementPanel().getHeader (1)->isShowing(); }, 5000));
    pumpMessages (10);
    auto* add = columnButton ("Add track...");
    auto* preset = columnButton ("Load preset...");
    ASSERT_NE (add, nullptr);
    ASSERT_NE (preset, nullptr);
    const int width = infoColumn()->getWidth();
    // The add button is centred and at most 60 px wide, with 6 px kept free on both sides: a
    // column of 200 gives x 70 and width 60, one of 50 gives x 6 and width 38. The preset button
    // ends 6 px before the right edge.
    EXPECT_EQ (add->getBounds(), juce::Rectangle<int> ((width - std::min (60, width - 12)) / 2, rowsBottom() + 6,
                                                       std::min (60, width - 12), 24));
    EXPECT_EQ (preset->getBounds(), juce::Rectangle<int> (width - 30, rowsBottom() + 6, 24, 24));
    screenshot ("arrangement_info_column_buttons");

    click (*add);
    pumpMessages (5);
    ASSERT_FALSE (shell->getOpenDialogWindows().empty());
    auto* window = dynamic_cast<juce::DialogWindow*> (shell->getOpenDialogWindows().back().get());
    ASSERT_NE (window, nullptr);
    ASSERT_NE (dynamic_cast<AddTrackDialog*> (window->getContentComponent()), nullptr);
    auto* dialog = dynamic_cast<AddTrackDialog*> (window->getContentComponent());
    // triggerClick posts the click as a message, so the track appears only once messages are
    // pumped. The store is awaited first, then the panel's rows, because the position check below
    // needs the third header.
    dialog->okButtonRef().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks.size() == 3; }, 3000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getArrangementPanel().getTrackCount() == 3; }, 3000));
    pumpMessages (10);
    EXPECT_EQ (add->getY(), rowsBottom() + 6) << "the button moved down with the new row";

    const auto saved = shell->executeControlCommand (
        "track.preset.save", juce::JSON::parse (R"({"trackId": 512, "name": "Warm Sub", "category": "Low End"})"));
    ASSERT_TRUE (static_cast<bool> (saved["ok"])) << juce::JSON::toString (saved);
    // Drops any entry list read before the save, so the picker has to look the presets up afresh.
    Virodad::TrackPresetManager::clearEntryCache();
    click (*preset);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return openCallOut() != nullptr; }, 3000)) << "no preset picker";
    screenshotOf (*openCallOut(), "arrangement_info_column_preset_picker");
    openCallOut()->dismiss();
    pumpMessages (10);
}
} // namespace
