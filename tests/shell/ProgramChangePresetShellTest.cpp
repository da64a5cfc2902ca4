// A program change from a MIDI input in the running window, over a project
// written here: on the channel of a track with a built-in instrument it picks
// that instrument's preset at the program's place in the preset list.

#include "effects/editors/InternalEffectPresetManager.h"
#include "shell/MidiController.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/PresetBar.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Programs", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 50,
  "tracks": [
    {"trackId": 48, "trackUid": "u-bass", "index": 0, "type": 0, "name": "Bass", "internalInstrumentId": "sub"},
    {"trackId": 3, "trackUid": "u-loop", "index": 1, "type": 1, "name": "Loop"}],
  "contents": []
})";

class ProgramChangePreset : public VirodadTest::ProjectWindowFixture
{
protected:
    void sendFromDevice (const juce::MidiMessage& message)
    {
        auto* controller = shell->getMidiController();
        ASSERT_NE (controller, nullptr);
        std::thread input ([&] { controller->onMessageFromDevice (message, "Pads", 1); });
        input.join();
    }
    int marker() { return (int) shell->getStore().getState().tracks[0].internalInstrumentState.getProperty ("marker", 0); }
};

TEST_F (ProgramChangePreset, TheProgramPicksThePresetAtItsPlaceInTheList)
{
    // Installed: "Init" and one in a folder; the user's own folder: one more.
    const auto installed = home.getChildFile ("Installed presets");
    const auto sub = installed.getChildFile ("internal-sub");
    ASSERT_TRUE (sub.getChildFile ("Bass").createDirectory());
    ASSERT_TRUE (sub.getChildFile ("Bass").getChildFile ("Deep.json").replaceWithText (R"({"device": {"marker": 2}, "modulators": []})"));
    ASSERT_TRUE (sub.getChildFile ("Init.json").replaceWithText (R"({"marker": 1})"));
    const Virodad::ScopedInstalledPresetsRoot installation{installed};
    const auto mine = getInternalEffectPresetFolder (InternalEffectPresetManager{"sub"});
    ASSERT_TRUE (mine.createDirectory());
    ASSERT_TRUE (mine.getChildFile ("Zapper.json").replaceWithText (R"({"marker": 3})"));
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    PresetBar* bar = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (bar = find<PresetBar>()) != nullptr; }, 5000)) << "no preset bar in the rack";

    struct Case
    {
        int channel, program, marker;
        const char* shown;
        const char* what;
    };
    // The list: "Init" first, then by folder ("" before "Bass"), then name.
    const Case cases[] = {
        {1, 1, 3, "Zapper", "the second entry: the user's preset"},
        {1, 0, 1, "Init", "program 0: \"Init\""},
        {1, 2, 2, "Deep", "a preset saved with modulators gives its device part"},
        {1, 3, 2, "Deep", "past the list: nothing changes"},
        {2, 1, 2, "Deep", "the channel of a track without a built-in instrument"},
    };
    for (const auto& c : cases)
    {
        sendFromDevice (juce::MidiMessage::programChange (c.channel, c.program));
        if (c.marker == marker())
            pumpMessages (20); // a change would have had time to arrive
        else
            ASSERT_TRUE (pumpMessagesUntil ([&] { return marker() == c.marker; }, 3000)) << c.what << ": " << marker();
        EXPECT_EQ (marker(), c.marker) << c.what;
        bar = find<PresetBar>();
        ASSERT_NE (bar, nullptr);
        EXPECT_EQ (bar->getSelectedPresetName(), c.shown) << c.what;
    }
    EXPECT_TRUE (shell->getStore().getUndoLabels().contains ("Update internal instrument"));
}
} // namespace

#include "Common/AppLog.h"

namespace
{
// The preset a program change picks is written to the application log as it happens.
TEST_F (ProgramChangePreset, TheChosenPresetIsLogged)
{
    const auto installed = home.getChildFile ("Installed presets");
    ASSERT_TRUE (installed.getChildFile ("internal-sub").createDirectory());
    ASSERT_TRUE (installed.getChildFile ("internal-sub").getChildFile ("Init.json").replaceWithText (R"({"marker": 7})"));
    const Virodad::ScopedInstalledPresetsRoot installation{installed};
    ASSERT_TRUE (openWindow (project));
    const auto previousLog = Virodad::AppLog::getLogFile();
    const auto log = home.getChildFile ("program-change.log");
    Virodad::AppLog::setLogFile (log);
    sendFromDevice (juce::MidiMessage::programChange (1, 0));
    const bool changed = pumpMessagesUntil ([&] { return marker() == 7; }, 3000);
    Virodad::AppLog::setLogFile (previousLog);
    ASSERT_TRUE (changed);
    EXPECT_TRUE (log.loadFileAsString().contains ("[StandardMidi] Program Change 0 -> preset 'Init' for instrument 'sub'"))
        << log.loadFileAsString();
}
} // namespace
