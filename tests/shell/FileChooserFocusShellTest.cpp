// The running window after a file dialog: the dialog is another program's
// window that holds the keyboard while open, and when it closes the main
// window takes the keys back, so a shortcut works without a click first.

#include "shell/ProjectLifecycleController.h"
#include "widgets/CommandSet.h"
#include "shell/ProjectWindowFixture.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* dialogsProject = R"({
  "version": 1, "projectTitle": "Dialogs", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 880,
  "tracks": [{"trackId": 871, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "synth",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class FileChooserFocus : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
};

// For a chooser of the shell (Import MIDI) and one of the project (Save
// Project As): while it is open another window has the focus; once it has
// answered (cancelled) the window is focused
// with the keys in the shell.
TEST_F (FileChooserFocus, TheWindowHasTheKeysAgainWhenTheDialogCloses)
{
    ASSERT_TRUE (openWindow (dialogsProject));
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    window.toFront (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return peer->isFocused(); }, 3000)) << "the window never had the focus";

    struct Case
    {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"Import MIDI", [&] { chooseMenuItem (0, "Import MIDI or clip file..."); }},
        {"Save Project As", [&] { ASSERT_TRUE (shell->getMainCommands().execute ("file.saveAs").succeeded); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        int dialog = -1;
        std::function<void (const juce::File&)> answer;
        shell->getProjectController().dialogs.runChooser = [&] (juce::FileChooser&, int, std::function<void (const juce::File&)> chosen)
        {
            dialog = VirodadTest::focusForeignWindow();
            answer = std::move (chosen);
        };
        c.open();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return answer != nullptr; }, 3000)) << "no chooser";
        ASSERT_GT (dialog, 0) << "no dialog window";
        ASSERT_TRUE (pumpMessagesUntil ([&] { return !peer->isFocused(); }, 3000));

        VirodadTest::endForeignWindow (dialog);
        pumpMessages (10);
        answer (juce::File());
        EXPECT_FALSE (shell->isFileChooserActive());
        EXPECT_TRUE (pumpMessagesUntil ([&] { return peer->isFocused(); }, 3000)) << "the window did not take the keys back";
        EXPECT_TRUE (shell->hasKeyboardFocus (true)) << "the keys are not in the shell";
    }
}
} // namespace
