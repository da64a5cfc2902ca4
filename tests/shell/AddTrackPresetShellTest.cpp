// The Add Track dialog of the running window lists the user's track presets
// in its "Preset" mode, and OK builds the new track from the chosen one.

#include "browser/TrackPresetManager.h"
#include "dialogs/AddTrackDialog.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The track's instrument, volume and name are easy to recognise, so a track built from the preset
// can be told from a default one.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Presets", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 4100,
  "tracks": [{"trackId": 4093, "index": 0, "type": 0, "name": "Deep Sub", "internalInstrumentId": "sub",
              "volume": 0.42, "pan": -0.25,
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class AddTrackPresetShell : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override { ASSERT_TRUE (openWindow (project)); }
    void TearDown() override
    {
        // The entry cache is static and would outlive this test's home folder, so it is emptied
        // before the next test.
        Virodad::TrackPresetManager::clearEntryCache();
        ProjectWindowFixture::TearDown();
    }
};

TEST_F (AddTrackPresetShell, APresetChosenInTheDialogBuildsTheNewTrack)
{
    const auto saved = shell->executeControlCommand (
        "track.preset.save", juce::JSON::parse (R"({"trackId": 4093, "name": "Night Sub", "category": "Low End"})"));
    ASSERT_TRUE (static_cast<bool> (saved["ok"])) << juce::JSON::toString (saved);
    // Makes the dialog look the presets up afresh, with the one just saved among them.
    Virodad::TrackPresetManager::clearEntryCache();

    key ('t', juce::ModifierKeys::commandModifier);
    ASSERT_FALSE (shell->getOpenDialogWindows().empty());
    auto* window = dynamic_cast<juce::DialogWindow*> (shell->getOpenDialogWindows().back().get());
    ASSERT_NE (window, nullptr);
    auto* dialog = dynamic_cast<AddTrackDialog*> (window->getContentComponent());
    ASSERT_NE (dialog, nullptr);
    dialog->setMode (1);
    pumpMessages (5);
    auto& box = dialog->presetBox();
    // Zero stands for "not found", as a ComboBox does not allow it as an item id.
    int item = 0;
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == "Night Sub  [Low End]")
            item = box.getItemId (i);
    ASSERT_NE (item, 0) << "the user's preset is offered";
    // The synchronous notification fills the name field before the next line reads it.
    box.setSelectedId (item, juce::sendNotificationSync);
    EXPECT_EQ (dialog->nameField().getText(), "Night Sub");

    const auto undoBefore = shell->getStore().getUndoCount();
    dialog->okButtonRef().triggerClick();
    // triggerClick() posts the click, so the track appears once messages are pumped.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks.size() == 2; }));
    // Gives late messages time to arrive, so a second undo entry would be counted below.
    pumpMessages (20);
    const auto& added = shell->getStore().getState().tracks[1];
    EXPECT_EQ (added.name, "Night Sub");
    EXPECT_EQ (added.internalInstrumentId, "sub");
    EXPECT_NEAR (added.volume, 0.42f, 1.0e-6f);
    // Track, instrument and volume must come in a single step, so that one undo removes the new
    // track whole.
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore + 1) << "one step";
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Add track");
}
} // namespace
