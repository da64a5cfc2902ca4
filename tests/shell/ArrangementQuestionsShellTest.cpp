// The arrangement's own questions in the running window: a paste that does
// not fit the chosen track is refused with its reason, and arming a frozen
// track offers to unfreeze it.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "support/RoutedProjects.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
namespace Dialog = Virodad::ThemedDialog::detail;

// The three rows are a drums track holding one clip, an empty audio track and a frozen instrument
// track. The tests address them by index 0, 1 and 2, not by the track ids 41, 86 and 12. The path
// of the render is put in by text replacement, so the word RENDER in capitals must appear nowhere
// else in the JSON.
juce::String project (const juce::File& render)
{
    return juce::String (R"({
  "version": 1, "projectTitle": "Asks", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 800, "nextTrackId": 95,
  "tracks": [
    {"trackId": 41, "index": 0, "type": 2, "name": "Beat", "effectOutputBusTargets": [0],
     "effectOutputBusSendLevels": [1.0], "contentIds": [733]},
    {"trackId": 86, "index": 1, "type": 1, "name": "Room", "effectOutputBusTargets": [0],
     "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 12, "index": 2, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "frozen": true, "freezeFilePath": "RENDER", "freezeSampleRate": 44100.0, "freezeLengthSeconds": 2.0,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [
    {"id": 733, "trackIndex": 0, "type": 3, "name": "Groove", "startBeat": 0.0, "lengthBeats": 4.0,
     "lengthIsManual": true}]
})")
        .replace ("RENDER", render.getFullPathName());
}

// Searches the open top-level windows from the last to the first and needs both the content type
// and the window name to match, so another box of the same type is passed over. It returns null
// when there is no match, which lets the tests poll it for a box to appear and again for it to go.
// The window keeps ownership of the content, so the pointer is of use only while the dialog is
// open.
template <typename Content>
Content* openDialog (const juce::String& title)
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<Content*> (w->getContentComponent()); c != nullptr && w->getName() == title)
                return c;
    return nullptr;
}

class ArrangementQuestions : public VirodadTest::ProjectWindowFixture
{
protected:
    void open()
    {
        // The folder and the sample come first, because the project names a file in that folder as
        // the frozen track's render.
        home.createDirectory();
        VirodadTest::RoutedProjects::writeLevelSample (home);
        ASSERT_TRUE (openWindow (project (home.getChildFile ("level.wav"))));
        auto& panel = shell->getArrangementPanel();
        // Row 2 is the last in the project and the one whose arm button is clicked later.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getHeader (2) != nullptr && panel.getHeader (2)->isShowing(); }, 5000));
        pumpMessages (10);
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave its question open. Cancelling finishes
        // asynchronously, so messages are pumped before the base fixture takes the window down.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
        ProjectWindowFixture::TearDown();
    }
    const VirodadStore::AppState& state() { return shell->getStore().getState(); }
};

// A drums clip copied and pasted with the toolbar's buttons: onto the audio
// track refused with the kinds named, nothing pasted; onto a drums track pasted.
TEST_F (ArrangementQuestions, APasteThatDoesNotFitTheTrackIsRefusedWithItsReason)
{
    open();
    auto& panel = shell->getArrangementPanel();
    auto* lane = panel.getLane (0);
    const double z = panel.getPixelsPerBeat();
    // Beat 1 lies inside the clip, which covers beats 0 to 4, so the click selects it for the
    // copy.
    clickAt (*lane, {(float) (1.0 * z), lane->getHeight() * 0.5f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().editorView.selectedContentIds.size() == 1; }, 3000)) << "the clip is not selected";
    click (panel.getToolbarButton (9)); // "Copy selected clips"
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! state().editorView.clipboardContents.empty(); }, 3000)) << "nothing copied";
    click (panel.getHeader (1)->nameLabel);
    // The paste goes to the selected track, so the selection must have arrived before the button
    // is pressed.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getSelectedTrack() == 1; }, 3000));
    const auto contentsBefore = state().contents.size();
    click (panel.getToolbarButton (10)); // "Paste clips onto selected track"
    Dialog::MessageDialogContent* box = nullptr;
    // The condition stores what it finds in box, so the wait ends with the pointer the checks
    // below use.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (box = openDialog<Dialog::MessageDialogContent> ("Paste Error")) != nullptr; }, 3000))
        << "no refusal";
    EXPECT_EQ (box->message.getText(), "Cannot paste this clip into the selected track because the track type is incompatible.\n\n"
                                       "Clipboard contains a 'Drums' clip, but the target track is a 'Audio' track.");
    // The total would also show a clip pasted on some other row; the next check looks at the audio
    // track alone.
    EXPECT_EQ (state().contents.size(), contentsBefore);
    EXPECT_TRUE (state().trackContents (1).empty());

    // The drums track takes it.
    box->okButton.triggerClick();
    // triggerClick only posts the click, so the box closes while messages are pumped. From here on
    // box must not be used.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return openDialog<Dialog::MessageDialogContent> ("Paste Error") == nullptr; }, 3000));
    click (panel.getHeader (0)->nameLabel);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getSelectedTrack() == 0; }, 3000));
    // No second copy is made: the clipboard must have outlived the refusal. The original clip and
    // the pasted one make two.
    click (panel.getToolbarButton (10));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return state().trackContents (0).size() == 2; }, 3000)) << "not pasted";
}

// Arming the frozen track asks; "Unfreeze" thaws it, "Keep Frozen" keeps it.
TEST_F (ArrangementQuestions, ArmingAFrozenTrackOffersToUnfreezeIt)
{
    open();
    // Keeping the track frozen has to come first. After an unfreeze there would be no frozen track
    // left to ask about in the second pass.
    for (const bool unfreeze : {false, true})
    {
        SCOPED_TRACE (unfreeze);
        auto& arm = shell->getArrangementPanel().getHeader (2)->armButton;
        // The first pass leaves the track armed, and another click would then disarm it instead of
        // raising the question, so it is disarmed beforehand.
        if (state().tracks[2].armed)
        {
            click (arm);
            ASSERT_TRUE (pumpMessagesUntil ([&] { return ! state().tracks[2].armed; }, 3000));
        }
        click (arm);
        Dialog::OkCancelDialogContent* box = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (box = openDialog<Dialog::OkCancelDialogContent> ("Frozen Track")) != nullptr; }, 3000))
            << "no offer";
        EXPECT_EQ (box->message.getText(), "\"Lead\" is frozen - you won't hear live input while it plays the cached render.\n\n"
                                           "Unfreeze it to hear what you play?");
        EXPECT_EQ (box->okButton.getButtonText(), "Unfreeze");
        EXPECT_EQ (box->cancelButton.getButtonText(), "Keep Frozen");
        click (unfreeze ? box->okButton : box->cancelButton);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return openDialog<Dialog::OkCancelDialogContent> ("Frozen Track") == nullptr; }, 3000));
        // With "Keep Frozen" this holds at once, as the track is still frozen; with "Unfreeze" it
        // waits until the flag has cleared.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return state().tracks[2].frozen != unfreeze; }, 3000));
        // Both answers arm the track; the choice decides only whether it thaws.
        EXPECT_TRUE (state().tracks[2].armed);
    }
}
} // namespace
