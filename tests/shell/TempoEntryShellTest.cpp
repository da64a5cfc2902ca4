// The tempo typed in: a double click on the toolbar's tempo value opens the
// "Set BPM" prompt with the current tempo; what the user confirms is clamped
// to the tempo range and becomes one "Set BPM" step; a cancelled or empty
// entry changes nothing.

#include "shell/ProjectWindowFixture.h"
#include "shell/MainToolbar.h"
#include "shell/ToolbarText.h"
#include "widgets/ValueTexts.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The tempo has two decimals, so the prompt's starting text shows whether both are kept.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Tempo", "global": {"bpm": 97.25, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 5, "nextTrackId": 9, "tracks": [], "contents": []
})";

using Prompt = Virodad::ThemedDialog::detail::NumericInputDialogContent;

// Looks for the prompt by content type and window name together, and gives null when there is
// none. The tests use it both ways: to wait for the prompt to open and to wait for it to be gone.
Prompt* openPrompt()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<Prompt*> (w->getContentComponent()); c != nullptr && w->getName() == "Set BPM")
                return c;
    return nullptr;
}

class TempoEntry : public VirodadTest::ProjectWindowFixture
{
protected:
    // Returns null if no prompt appears within 3 seconds, so callers assert on the result before
    // using it.
    Prompt* askForTempo()
    {
        auto& label = shell->getToolbar().bpmValueLabel;
        doubleClickAt (label, label.getLocalBounds().getCentre().toFloat());
        Prompt* prompt = nullptr;
        // The condition also stores what it found, so the pointer from the last poll is the one
        // returned.
        pumpMessagesUntil ([&] { return (prompt = openPrompt()) != nullptr; }, 3000);
        return prompt;
    }
    double bpm() const { return shell->getStore().getState().project.bpm; }
};

TEST_F (TempoEntry, TheTypedTempoIsClampedAndIsOneStep)
{
    ASSERT_TRUE (openWindow (project));
    struct Case
    {
        const char* typed;
        double bpm;
    };
    // 300 is cut to 240 and 12 raised to 30; text without a number also ends at 30, and blanks
    // around a number are ignored. The order matters: 97.25, 240, 30, 121.5, 30 changes the tempo
    // at every entry, whereas "abc" next to "12" would leave nothing to record as a step.
    const Case cases[] = {{"300", 240.0}, {"abc", 30.0}, {" 121.5 ", 121.5}, {"12", 30.0}};
    double before = bpm();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto* prompt = askForTempo();
        ASSERT_NE (prompt, nullptr) << "no prompt";
        EXPECT_EQ (prompt->getPrompt().getText(), "Enter project tempo in BPM:");
        EXPECT_EQ (prompt->getEditor().getText(), Virodad::formatBpmText (before));
        EXPECT_EQ (prompt->getStep(), 0.1);
        EXPECT_EQ (prompt->getDecimals(), 2);
        // Counted before the entry, so that exactly one new label can be asked for afterwards.
        const int steps = shell->getStore().getUndoLabels().size();
        prompt->getEditor().setText (c.typed, juce::sendNotification);
        click (prompt->okButton);
        // Waits for both the closed window and the new tempo; prompt is not used after this. The
        // exact comparison works because 240, 30 and 121.5 have exact double values.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return openPrompt() == nullptr && bpm() == c.bpm; }, 3000))
            << "tempo " << bpm();
        EXPECT_EQ (shell->getToolbar().bpmValueLabel.getText(), Virodad::formatBpmText (c.bpm));
        const auto labels = shell->getStore().getUndoLabels();
        EXPECT_EQ (labels.size(), steps + 1);
        EXPECT_EQ (labels[labels.size() - 1], "Set BPM") << labels.joinIntoString ("|");
        // The next prompt must open with the clamped value: after "300" it shows 240.
        before = c.bpm;
        // The next entry comes later than a knob drag's run of merged steps.
        juce::Thread::sleep ((int) shell->getStore().getMergeWindowMs() + 50);
    }
}

TEST_F (TempoEntry, ACancelledOrEmptyEntryChangesNothing)
{
    ASSERT_TRUE (openWindow (project));
    // The whole list is kept, not its size, so a renamed or replaced step would be noticed too.
    const auto steps = shell->getStore().getUndoLabels();
    for (const bool cancel : {true, false})
    {
        SCOPED_TRACE (cancel ? "cancel" : "empty");
        auto* prompt = askForTempo();
        ASSERT_NE (prompt, nullptr) << "no prompt";
        EXPECT_EQ (prompt->getEditor().getText(), "97.25");
        // The cancelled entry is a valid tempo, which would show if it were taken over; the empty
        // one is confirmed with OK, so there the blanks alone must prevent the change.
        prompt->getEditor().setText (cancel ? "180" : "   ", juce::sendNotification);
        click (cancel ? prompt->cancelButton : prompt->okButton);
        ASSERT_TRUE (pumpMessagesUntil ([] { return openPrompt() == nullptr; }, 3000));
        // Gives a late change the time to arrive before the checks below.
        pumpMessages (10);
        EXPECT_EQ (bpm(), 97.25);
        EXPECT_EQ (shell->getStore().getUndoLabels(), steps);
    }
}
} // namespace
