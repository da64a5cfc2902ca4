// The frame-rate read-out of the title bar, switched on and off in the
// Preferences window of the running program.

#include "app/settings/SettingsFile.h"
#include "dialogs/preferences/PreferenceRows.h"
#include "dialogs/preferences/PreferencesDialog.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ShellTitleBar.h"
#include "shell/PreferencesFromMenu.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Counting", "global": {"bpm": 96.0, "beatsPerBar": 3, "beatUnit": 4},
  "nextContentId": 57, "nextTrackId": 31,
  "tracks": [{"trackId": 29, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [55]}],
  "contents": [{"id": 55, "trackIndex": 0, "type": 0, "name": "Chords", "startBeat": 3.0, "lengthBeats": 6.0,
                "lengthIsManual": true, "notesData": [{"note": 57, "start": 0.0, "duration": 2.0, "velocity": 80}]}]
})";

class FrameRateReadoutShell : public VirodadTest::ProjectWindowFixture
{
protected:

    // Settings > Preferences... > "Title bar", the switch clicked, the window closed.
    void clickShowFpsInThePreferences()
    {
        auto [preferences, dialog] = VirodadTest::openPreferencesFromMenu (*shell, "titleBar");
        ASSERT_NE (dialog, nullptr);
        auto* row = dialog->findRow<Virodad::PreferenceRows::ThemedBooleanPropertyComponent>();
        ASSERT_NE (row, nullptr);
        ASSERT_EQ (row->getButton().getButtonText(), "Show FPS counter in title bar");
        click (row->getButton());
        pumpMessages (10);
        preferences.reset();
        pumpMessages (10);
    }

    // The title bar's visible labels that show a frame rate.
    std::vector<const juce::Label*> shownRateLabels()
    {
        std::vector<const juce::Label*> found;
        auto* bar = shell->getTitleBar();
        for (auto* child : bar->getChildren())
            if (auto* label = dynamic_cast<const juce::Label*> (child))
                if (label->isShowing() && label->getText().contains ("FPS") && !label->getBounds().isEmpty()
                    && bar->getLocalBounds().contains (label->getBounds()))
                    found.push_back (label);
        return found;
    }
};

TEST_F (FrameRateReadoutShell, TheSwitchShowsTheLoadLineInTheTitleBarAndHidesItAgain)
{
    ASSERT_TRUE (openWindow (project));
    ASSERT_TRUE (shownRateLabels().empty()) << "off by default";

    clickShowFpsInThePreferences();
    ASSERT_EQ (shownRateLabels().size(), 1u) << "the read-out appears at once";
    // 210 px wide, 6 px left of the browser toggle.
    EXPECT_EQ (shownRateLabels()[0]->getWidth(), 210);
    EXPECT_EQ (shownRateLabels()[0]->getRight(), shell->getTitleBar()->getBrowserToggle().getX() - 6);
    const auto settings = Virodad::settingsFile();
    EXPECT_TRUE (settings.loadFileAsString().contains ("showFps=\"1\"")) << settings.getFullPathName();

    // Once a second the clock task puts the load monitor's line in, frames counted from the window's paints.
    const bool lineShown = pumpMessagesUntil (
        [&]
        {
            shell->repaint();
            const auto labels = shownRateLabels();
            return labels.size() == 1 && labels[0]->getText().contains (" FPS,P ");
        },
        4000);
    ASSERT_TRUE (lineShown) << (shownRateLabels().empty() ? "no read-out" : shownRateLabels()[0]->getText());
    EXPECT_TRUE (shownRateLabels()[0]->getText().matchesWildcard ("* FPS,P *% *ms*", false));

    clickShowFpsInThePreferences();
    EXPECT_TRUE (shownRateLabels().empty()) << "switched off, the read-out goes";
    EXPECT_TRUE (settings.loadFileAsString().contains ("showFps=\"0\""));
}

// Switched on in an earlier session, the read-out is there when the window opens.
TEST_F (FrameRateReadoutShell, TheSavedSwitchShowsTheReadoutAtStart)
{
    ASSERT_TRUE (Virodad::settingsFile().replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<VirodadSettings volume="0.8" showFps="1"/>)"));
    ASSERT_TRUE (openWindow (project));
    EXPECT_EQ (shownRateLabels().size(), 1u);
}
} // namespace
