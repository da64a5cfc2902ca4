// Two view commands in the running window: Tab and Shift+Tab walk the focus
// through the browser, the tracks area and the bottom tabs that show, and the
// surround monitor mode steps round from what the engine plays, saved.

#include "app/settings/SettingsFile.h"
#include "shell/ProjectWindowFixture.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "widgets/CommandSet.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Panels", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 30,
  "tracks": [
    {"trackId": 27, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}]
})";

// The same track with one clip, so that opening it brings the "Content" tab.
constexpr const char* projectWithClip = R"({
  "version": 1, "projectTitle": "Panels", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 30,
  "tracks": [
    {"trackId": 27, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [31]}],
  "contents": [
    {"id": 31, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 0.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 1.0, "velocity": 90}]}]
})";

class PanelAndMonitorCommands : public VirodadTest::ProjectWindowFixture
{
protected:
    // Where the focus is: "browser", "tracks", or the bottom tab's name.
    juce::String where()
    {
        const auto panel = shell->getActivePanelName();
        return panel == "bottom" ? shell->getCurrentBottomTabName() : panel;
    }
    juce::StringArray walk (int presses, bool reverse)
    {
        juce::StringArray seen;
        for (int i = 0; i < presses; ++i)
        {
            key (juce::KeyPress::tabKey, reverse ? juce::ModifierKeys::shiftModifier : 0);
            seen.add (where());
        }
        return seen;
    }
};

TEST_F (PanelAndMonitorCommands, TabWalksTheShownPanelsAndShiftTabWalksBack)
{
    ASSERT_TRUE (openWindow (projectWithClip));
    if (!shell->isBrowserVisible())
        shell->toggleBrowserVisible();
    shell->setBottomPanelVisible (true);
    // The "Content" tab is in the bar while a clip is open.
    VirodadStore::SelectContentAction select;
    select.contentId = 31;
    shell->getStore().dispatch (select);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->isBottomTabOpen ("Content"); }, 3000));
    for (const auto* tab : {"Content", "Rack", "Mixer"})
        ASSERT_TRUE (shell->isBottomTabOpen (tab)) << tab;
    shell->setActivePanel (1);
    pumpMessages (5);
    ASSERT_EQ (where(), "browser");

    EXPECT_EQ (walk (5, false), (juce::StringArray{"tracks", "Content", "Rack", "Mixer", "browser"}));
    EXPECT_EQ (walk (3, true), (juce::StringArray{"Mixer", "Rack", "Content"}));

    // A hidden browser and a closed tab leave the round.
    shell->toggleBrowserVisible();
    shell->setBottomTabClosed ("Mixer", true);
    shell->setActivePanel (0);
    pumpMessages (5);
    EXPECT_EQ (walk (3, false), (juce::StringArray{"Content", "Rack", "tracks"}));
}

// A key no component of the main window took reaches the shell through the
// window's listener: it is still the main window's, so Tab and Shift+Tab walk.
TEST_F (PanelAndMonitorCommands, TheWindowsLeftoverTabStillWalksThePanels)
{
    ASSERT_TRUE (openWindow (project));
    if (!shell->isBrowserVisible())
        shell->toggleBrowserVisible();
    shell->setBottomPanelVisible (true);
    shell->setActivePanel (2);
    ASSERT_TRUE (shell->selectBottomTabByName ("Mixer"));
    pumpMessages (5);
    auto& listener = static_cast<juce::KeyListener&> (*shell);
    EXPECT_TRUE (listener.keyPressed (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0), &window));
    pumpMessages (5);
    EXPECT_EQ (where(), "Rack");
    EXPECT_TRUE (listener.keyPressed (juce::KeyPress (juce::KeyPress::tabKey), &window));
    pumpMessages (5);
    EXPECT_EQ (where(), "Mixer");
}

TEST_F (PanelAndMonitorCommands, TabWithOnlyTheTracksAreaChangesNothing)
{
    ASSERT_TRUE (openWindow (project));
    if (shell->isBrowserVisible())
        shell->toggleBrowserVisible();
    shell->setBottomPanelVisible (false);
    shell->setActivePanel (0);
    pumpMessages (5);
    const auto tab = shell->getCurrentBottomTabName();
    EXPECT_EQ (walk (2, false), (juce::StringArray{"tracks", "tracks"}));
    EXPECT_EQ (shell->getCurrentBottomTabName(), tab);
}

TEST_F (PanelAndMonitorCommands, CtrlShiftCCollapsesWhatTheFocusedPanelShows)
{
    ASSERT_TRUE (openWindow (project));
    if (!shell->isBrowserVisible())
        shell->toggleBrowserVisible();
    shell->setBottomPanelVisible (true);
    const auto& track = [this]() -> const VirodadStore::TrackState& { return shell->getStore().getState().tracks[0]; };
    const auto ctrlShiftC = [this] { key ('c', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier); };

    EXPECT_EQ (menuTexts (2, "Context Tabs"), (juce::StringArray{"Mixer", "Visual Mixer", "Inputs"}));

    shell->setActivePanel (1);
    EXPECT_EQ (menuItemId (2, "Collapse All Tracks"), 851) << "the item of no target reads as for the tracks";
    ctrlShiftC();
    EXPECT_FALSE (track().collapsed) << "the browser has nothing to collapse";
    EXPECT_FALSE (track().mixerCollapsed);

    shell->setActivePanel (2);
    ASSERT_TRUE (shell->selectBottomTabByName ("Mixer"));
    pumpMessages (5);
    EXPECT_EQ (menuItemId (2, "Collapse All Channels"), 851);
    ctrlShiftC();
    EXPECT_TRUE (track().mixerCollapsed);
    EXPECT_FALSE (track().collapsed);
    EXPECT_EQ (menuItemId (2, "Expand All Channels"), 851);

    shell->setActivePanel (0);
    ctrlShiftC();
    EXPECT_TRUE (track().collapsed);
    ctrlShiftC();
    EXPECT_FALSE (track().collapsed);
    EXPECT_TRUE (track().mixerCollapsed);
}

TEST_F (PanelAndMonitorCommands, HomeGoesToTheSongStart)
{
    auto withStart = juce::String (project).replace (R"("beatUnit": 4})", R"("beatUnit": 4, "songStartBeat": 8.0})");
    ASSERT_TRUE (withStart.contains ("songStartBeat"));
    ASSERT_TRUE (openWindow (withStart));
    VirodadStore::SetPlayheadPositionAction seek;
    seek.positionBeats = 20.0;
    seek.undo = VirodadStore::makeActionUndoInfo ("Seek", false, false);
    shell->getStore().dispatch (seek);
    key (juce::KeyPress::homeKey);
    EXPECT_DOUBLE_EQ (shell->getStore().getState().transport.positionBeats, 8.0);
    EXPECT_NEAR (engine.getTempoMap().secondsToBeat (engine.positionSamples.load() / juce::jmax (1.0, engine.getEngineSampleRate())), 8.0, 0.01)
        << "the engine's play position follows";
}

// Alt+Left and Alt+Right jump between the song start, the markers and the
// song end, each taken as not below 0: a song end that is not set stands at 0,
// so with the start at beat 8 the previous stop from beat 4 is beat 0.
TEST_F (PanelAndMonitorCommands, AltLeftBeforeALateSongStartGoesToTheUnsetEndAtZero)
{
    auto withStart = juce::String (project).replace (R"("beatUnit": 4})", R"("beatUnit": 4, "songStartBeat": 8.0})");
    ASSERT_TRUE (openWindow (withStart));
    ASSERT_LT (shell->getStore().getState().project.songEndBeat, 0.0) << "no song end is set";
    const auto seekTo = [this] (double beat)
    {
        VirodadStore::SetPlayheadPositionAction seek;
        seek.positionBeats = beat;
        seek.undo = VirodadStore::makeActionUndoInfo ("Seek", false, false);
        shell->getStore().dispatch (seek);
    };
    seekTo (4.0);
    key (juce::KeyPress::leftKey, juce::ModifierKeys::altModifier);
    EXPECT_DOUBLE_EQ (shell->getStore().getState().transport.positionBeats, 0.0);
    seekTo (4.0);
    key (juce::KeyPress::rightKey, juce::ModifierKeys::altModifier);
    EXPECT_DOUBLE_EQ (shell->getStore().getState().transport.positionBeats, 8.0) << "the next stop is the song start";
}

TEST_F (PanelAndMonitorCommands, MonitorModeStartsFromTheSettingsAndStepsRoundSaved)
{
    ShellHomeFixture::SetUp();
    ASSERT_TRUE (Virodad::settingsFile().replaceWithText ("<VirodadSettings monitorMode=\"Discrete\"/>"));
    ASSERT_TRUE (openWindow (project));
    EXPECT_EQ (engine.getMasterOutputMode(), Virodad::discreteOutput) << "the saved mode reaches the engine";

    // As the command palette and the control server run it: by id.
    auto* registry = Virodad::CommandRegistry::instance();
    ASSERT_NE (registry, nullptr);
    const std::pair<int, const char*> steps[] = {{Virodad::stereoFoldOutput, "StereoFold"},
                                                 {Virodad::binauralOutput, "Binaural"},
                                                 {Virodad::discreteOutput, "Discrete"}};
    for (const auto& [mode, name] : steps)
    {
        registry->execute ("view.cycleMonitorMode");
        pumpMessages (2);
        EXPECT_EQ (engine.getMasterOutputMode(), mode) << name;
        const auto saved = juce::parseXML (Virodad::settingsFile());
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getStringAttribute ("monitorMode"), name);
    }

    // The control server's command sets the engine too, without saving.
    const auto reply = shell->executeControlCommand ("surround.setMonitorMode", juce::JSON::parse (R"({"mode": "binaural"})"));
    EXPECT_EQ (engine.getMasterOutputMode(), Virodad::binauralOutput);
    EXPECT_EQ (reply["data"]["monitorMode"].toString(), "Binaural") << juce::JSON::toString (reply);
    EXPECT_EQ (shell->executeControlCommand ("surround.getState", {})["data"]["monitorMode"].toString(), "Binaural");
    EXPECT_EQ (juce::parseXML (Virodad::settingsFile())->getStringAttribute ("monitorMode"), "Discrete");
}

// The control server's layout command goes through the shell's own setter:
// stereo is taken as one undo step, a multichannel layout is not selectable.
TEST_F (PanelAndMonitorCommands, TheLayoutCommandTakesStereoThroughTheShellsSetter)
{
    const auto surround = juce::String (project).replace (R"("beatUnit": 4})", R"("beatUnit": 4, "masterLayout": 2})");
    ASSERT_TRUE (openWindow (surround));
    auto& store = shell->getStore();
    ASSERT_EQ (store.getState().project.masterLayout, 2);
    const auto steps = store.getUndoLabels().size();

    auto reply = shell->executeControlCommand ("surround.setMasterLayout", juce::JSON::parse (R"({"layout": 3})"));
    EXPECT_EQ (reply["data"]["layoutName"].toString(), "7.1") << juce::JSON::toString (reply);
    EXPECT_EQ (store.getUndoLabels().size(), steps);

    reply = shell->executeControlCommand ("surround.setMasterLayout", juce::JSON::parse (R"({"layout": 0})"));
    EXPECT_EQ (reply["data"]["layoutName"].toString(), "Stereo") << juce::JSON::toString (reply);
    EXPECT_EQ (store.getState().project.masterLayout, 0);
    ASSERT_EQ (store.getUndoLabels().size(), steps + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Set master speaker layout");
}
} // namespace
