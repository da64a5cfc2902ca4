// A track lane's menu in the running window: "Replace Instrument..." opens the
// instrument picker for that lane's track (not the selected one), and the
// choice replaces its instrument as one undo step; "Export track as audio..."
// opens the export dialog; "Load clip from file..." puts the chosen clip file
// on that lane at the clicked beat; a project clip dragged from the browser
// onto a lane lands there too.

#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/ProjectTreeItems.h"
#include "interchange/audio/ExportWavDialog.h"
#include "shell/InstrumentSelectorComponent.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Swap", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 60,
  "tracks": [
    {"trackId": 52, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 18, "index": 1, "type": 0, "name": "Chords", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

InstrumentSelectorComponent* openPicker()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* p = dynamic_cast<InstrumentSelectorComponent*> (child))
                    return p;
    return nullptr;
}

class LaneReplaceInstrument : public VirodadTest::ProjectWindowFixture
{
protected:
    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
        ProjectWindowFixture::TearDown();
    }

    void openLaneMenu (int track)
    {
        auto& lane = *shell->getArrangementPanel().getLane (track);
        const juce::Point<float> at (300.0f, lane.getHeight() * 0.5f);
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier);
        press (lane, at, right);
        release (lane, at);
    }
};

TEST_F (LaneReplaceInstrument, TheLanesMenuReplacesThatTracksInstrument)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    shell->selectTrack (0);
    pumpMessages (20);
    openLaneMenu (1);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Replace Instrument...") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Replace Instrument..."));

    InstrumentSelectorComponent* picker = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (picker = openPicker()) != nullptr; }, 3000)) << "no instrument picker";
    int item = -1;
    for (int i = 0; i < (int) picker->getOptions().size() && item < 0; ++i)
        if (picker->getOptions()[(size_t) i].id == "synth")
            item = i;
    juce::StringArray ids;
    for (const auto& o : picker->getOptions())
        ids.add (o.id);
    ASSERT_GE (item, 0) << ids.joinIntoString (",");
    const auto undoBefore = shell->getStore().getUndoCount();
    picker->itemChosen (item);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks[1].internalInstrumentId == "synth"; }, 5000));
    EXPECT_EQ (shell->getStore().getState().tracks[0].internalInstrumentId, "sub") << "the selected track keeps its own";
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore + 1);
    EXPECT_TRUE (pumpMessagesUntil ([] { return openPicker() == nullptr; }, 3000)) << "the picker closes";
}

TEST_F (LaneReplaceInstrument, TheLanesExportItemOpensTheExportDialog)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    shell->selectTrack (0);
    pumpMessages (20);
    openLaneMenu (1);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Export track as audio...") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Export track as audio..."));
    const auto dialogOpen = [&] {
        for (auto& open : shell->getOpenDialogWindows())
            if (auto* w = dynamic_cast<juce::DialogWindow*> (open.get()))
                if (dynamic_cast<ExportWavDialog*> (w->getContentComponent()) != nullptr)
                    return true;
        return false;
    };
    EXPECT_TRUE (pumpMessagesUntil (dialogOpen, 3000)) << "no export dialog among " << shell->getOpenDialogWindows().size();
}
} // namespace

namespace
{
TEST_F (LaneReplaceInstrument, TheLanesLoadClipItemPutsTheChosenFileOnThatLane)
{
    ASSERT_TRUE (openWindow (project));
    const auto clipFile = home.getChildFile ("Riff.kelvclip");
    ASSERT_TRUE (clipFile.replaceWithText (R"({"clipType": "notes", "name": "Riff", "lengthBeats": 2,
        "notesData": [{"note": 60, "velocity": 100, "start": 0, "duration": 0.5},
                      {"note": 64, "velocity": 90, "start": 1, "duration": 0.5}]})"));
    int asked = 0;
    shell->getProjectController().dialogs.runChooser =
        [&] (juce::FileChooser&, int, std::function<void (const juce::File&)> chosen)
    {
        ++asked;
        chosen (clipFile);
    };
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    shell->selectTrack (0);
    pumpMessages (20);
    openLaneMenu (1);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Load clip from file...") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Load clip from file..."));
    const auto& store = shell->getStore();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store.getState().trackContents (1).size() == 1; }, 3000))
        << "choosers asked: " << asked;
    EXPECT_EQ (asked, 1);
    EXPECT_TRUE (store.getState().trackContents (0).empty()) << "the lane's track, not the selected one";
    const auto* clip = store.getState().trackContents (1)[0];
    EXPECT_EQ (clip->notesData.size(), 2);
    EXPECT_GT (clip->startBeat, 0.0) << "at the clicked beat, right of the lane's start";
    EXPECT_FALSE (shell->isFileChooserActive());
}

TEST_F (LaneReplaceInstrument, AProjectClipDroppedOnALaneLandsThereAtTheBeat)
{
    ASSERT_TRUE (openWindow (project));
    const auto clipFile = home.getChildFile ("Hook.kelvclip");
    ASSERT_TRUE (clipFile.replaceWithText (R"({"clipType": "notes", "name": "Hook", "lengthBeats": 2,
        "notesData": [{"note": 67, "velocity": 100, "start": 0, "duration": 0.5}]})"));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    pumpMessages (10);

    // The payload the browser's Project tab gives a dragged clip row.
    Virodad::Browser::ProjectClipItem row (nullptr, {"c-1", "Hook", "notes", clipFile.getFullPathName()});
    auto* lane = panel.getLane (1);
    const double z = panel.getPixelsPerBeat();
    const auto at = panel.getLocalPoint (lane, juce::Point<int> ((int) (4.0 * z) + 1, lane->getHeight() / 2));
    const juce::DragAndDropTarget::SourceDetails drop (row.getDragSourceDescription(), nullptr, at);
    ASSERT_TRUE (panel.isInterestedInDragSource (drop));
    panel.itemDragMove (drop);
    panel.itemDropped (drop);
    const auto& store = shell->getStore();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store.getState().trackContents (1).size() == 1; }, 3000)) << "nothing landed";
    EXPECT_TRUE (store.getState().trackContents (0).empty());
    const auto* clip = store.getState().trackContents (1)[0];
    EXPECT_EQ (clip->notesData.size(), 1);
    EXPECT_NEAR (clip->startBeat, 4.0, 0.26);
}
} // namespace

