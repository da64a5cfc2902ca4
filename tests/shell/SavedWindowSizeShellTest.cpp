// The main window's size across restarts: the settings keep the shell's
// size, and the next start gives the shell exactly that size back, however
// many times the program starts.

#include "app/settings/SettingsFile.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

constexpr const char* sizesProject = R"({
  "version": 1, "projectTitle": "Sizes", "global": {"bpm": 90.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 520,
  "tracks": [{"trackId": 517, "index": 0, "type": 0, "name": "Pad", "internalInstrumentId": "synth",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class SavedWindowSize : public VirodadTest::ProjectWindowFixture
{
protected:
    // Left empty so that no base set-up runs ahead of the test, which calls it itself and must
    // write the settings file before the first shell opens.
    void SetUp() override {}

    static juce::Point<int> savedSize()
    {
        // A missing or unparsable file gives a null document, returned as 0 x 0, and an absent
        // attribute reads as 0 too. Neither can pass for 1234 x 777.
        const auto xml = juce::parseXML (Virodad::settingsFile());
        if (xml == nullptr)
            return {};
        return {xml->getIntAttribute ("windowWidth"), xml->getIntAttribute ("windowHeight")};
    }
};

TEST_F (SavedWindowSize, EachStartGivesTheShellTheSizeItWasSavedWith)
{
    ShellHomeFixture::SetUp();
    ASSERT_TRUE (Virodad::settingsFile().replaceWithText (
        R"(<?xml version="1.0" encoding="UTF-8"?>)" "\n" R"(<VirodadSettings windowWidth="1234" windowHeight="777"/>)"));

    // The second and third starts read what the one before them saved. If a round trip added a
    // border of, say, 2 pixels, the width would already be 1236 and the comparison would fail.
    for (int start = 1; start <= 3; ++start)
    {
        SCOPED_TRACE ("start " + juce::String (start));
        ASSERT_TRUE (openWindow (sizesProject, false));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return shell->getWidth() == 1234 && shell->getHeight() == 777; }, 3000))
            << "the shell is " << shell->getWidth() << " x " << shell->getHeight() << ", the window "
            << window.getWidth() << " x " << window.getHeight() << ", saved " << shell->settingsValues().windowWidth;
        shell->saveSettings();
        EXPECT_EQ (savedSize(), juce::Point<int> (1234, 777));
        closeShell();
    }
}
} // namespace
