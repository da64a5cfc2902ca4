// Opening another project while the running window shows the first one: what
// the window showed of the old project must not stay, and what it shows of
// the new one is there once the load ends. Both projects are written here and
// opened the way the program opens a file.

#include "app/settings/SettingsFile.h"
#include "browser/BrowserDropController.h"
#include "remote/server/TlsCredentials.h"
#include "shell/PluginEditorGuards.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ProjectLifecycleController.h"
#include "support/WatchedChild.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Two delays on the second track; ids unlike the program's own.
const char* const firstProject = R"({
  "version": 1, "projectTitle": "Echoes", "global": {"bpm": 97.0},
  "nextContentId": 410, "nextTrackId": 64,
  "tracks": [
    {"trackId": 58, "trackUid": "aa01bb02cc03dd04ee05ff0600112233", "index": 0, "type": 1, "name": "Drums", "contentIds": []},
    {"trackId": 23, "trackUid": "33221100ff06ee05dd04cc03bb02aa01", "index": 1, "type": 1, "name": "Guitar", "contentIds": [],
     "effects": [{"uid": "9a9a9a9a9a9a9a9a9a9a9a9a9a9a9a9a", "name": "Slap", "isInternal": true,
                  "internalPluginId": "delay", "mixLevel": 0.6},
                 {"uid": "7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b", "name": "Long", "isInternal": true,
                  "internalPluginId": "delay", "mixLevel": 0.3}]}],
  "contents": []
})";

// The test synth hosted on the only track.
juce::String hostedSynthProject()
{
    const auto synth = juce::File (VIRODAD_TEST_VST3_SYNTH).getFullPathName().replace ("\\", "\\\\");
    return R"({"version": 1, "projectTitle": "Pads", "global": {"bpm": 84.0}, "nextTrackId": 312, "nextContentId": 95,
      "tracks": [{"trackId": 305, "type": 0, "index": 0, "name": "Pad", "trackUid": "0f0e0d0c0b0a09080706050403020100",
                  "instrumentPluginPath": ")" + synth + R"(", "contentIds": []}],
      "contents": []})";
}

class ProjectChange : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}

    Virodad::PluginEditorWindows& windows() { return shell->getEditorWindows(); }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        const auto file = home.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Opens the file as the File menu does; true once its load has started.
    bool startOpening (const juce::File& file)
    {
        shell->openProjectFile (file);
        return shell->getProjectController().isLoading();
    }

    bool loadEnded() { return pumpMessagesUntil ([&] { return !shell->getProjectController().isLoading(); }, 15000); }
};

// The old project's tracks are reset once the load starts: an editor window
// still open then would show a processor that is gone.
TEST_F (ProjectChange, TheOldProjectsEditorWindowsCloseWhenAnotherProjectStartsLoading)
{
    ASSERT_TRUE (openWindow (firstProject));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1) != nullptr && engine.getTrack (1)->effectSlots.size() == 2; }, 5000));
    shell->ensureEffectEditor (1, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    juce::Component::SafePointer<juce::Component> shown (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);
    ASSERT_FALSE (windows().openEffectEditors.empty());

    ASSERT_TRUE (startOpening (write ("pads.kelv", hostedSynthProject())));
    EXPECT_EQ (shown, nullptr) << "the window was still open when the old tracks were reset";
    EXPECT_TRUE (windows().effectWindows.empty());
    EXPECT_TRUE (windows().openEffectEditors.empty()) << "the control API would still report the old window";

    ASSERT_TRUE (loadEnded());
    EXPECT_EQ (shell->getStore().getState().projectTitle, "Pads");
    EXPECT_TRUE (windows().effectWindows.empty());
}

// When the load ends the status line names the new project's instrument, also
// when a message from before the load was still being held there.
TEST_F (ProjectChange, TheStatusLineNamesTheLoadedProjectsInstrumentWhenTheLoadEnds)
{
    ASSERT_TRUE (openWindow (firstProject));
    shell->showStatusMessage ("Bounce written", 60000);
    ASSERT_EQ (shell->getStatusLabel().getText(), "Bounce written");

    ASSERT_TRUE (startOpening (write ("pads.kelv", hostedSynthProject())));
    ASSERT_TRUE (loadEnded());
    const auto* pad = engine.getTrack (0);
    ASSERT_NE (pad, nullptr);
    ASSERT_NE (pad->hostedInstrument, nullptr) << "the test synth did not load";
    ASSERT_TRUE (pad->instrumentName.isNotEmpty());
    EXPECT_EQ (shell->getStatusLabel().getText(), "Instrument: " + pad->instrumentName + "  |  Stopped");

    // And back to a project whose selected track hosts nothing.
    ASSERT_TRUE (startOpening (write ("echoes.kelv", firstProject)));
    ASSERT_TRUE (loadEnded());
    pumpMessages (20);
    EXPECT_EQ (shell->getStatusLabel().getText(), "Instrument: (none)  |  Stopped");
}
// A clip with id 205 on the first track of both projects; the second is a
// different song that happens to reuse the id.
juce::String notesProject (const char* title, double start)
{
    return juce::String (R"({"version": 1, "projectTitle": ")") + title + R"(", "global": {"bpm": 120.0},
      "nextContentId": 260, "nextTrackId": 41,
      "tracks": [{"trackId": 37, "trackUid": "c1c2c3c4c5c6c7c8c9cacbcccdcecfd0", "index": 0, "type": 0, "name": "Keys",
                  "internalInstrumentId": "sub", "contentIds": [205]}],
      "contents": [{"id": 205, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": )" + juce::String (start) + R"(,
                    "lengthBeats": 4.0, "notes": [{"noteNumber": 60, "startBeat": 0.0, "lengthBeats": 1.0, "velocity": 0.8}]}]})";
}

// The clip the user selected belongs to the old project: after the open
// nothing is selected, so "Delete" cannot take a clip of the new one.
TEST_F (ProjectChange, TheOldProjectsClipSelectionIsGoneAfterTheOpen)
{
    ASSERT_TRUE (openWindow (notesProject ("First", 0.0)));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000));
    auto* lane = panel.getLane (0);
    clickAt (*lane, {(float) (1.0 * panel.getPixelsPerBeat()), lane->getHeight() * 0.5f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().editorView.selectedContentIds.size() == 1; }, 3000));
    ASSERT_FALSE (panel.selectedClipEntries().empty());

    ASSERT_TRUE (startOpening (write ("second.kelv", notesProject ("Second", 8.0))));
    ASSERT_TRUE (loadEnded());
    pumpMessages (50);
    EXPECT_EQ (shell->getStore().getState().projectTitle, "Second");
    EXPECT_TRUE (shell->getStore().getState().editorView.selectedContentIds.empty());
    EXPECT_TRUE (panel.selectedClipEntries().empty()) << "the lane still marks a clip selected";
}
const char* const harbourProject = R"({
  "version": 1, "projectTitle": "Harbour Lights", "global": {"bpm": 76.0},
  "nextContentId": 18, "nextTrackId": 930,
  "tracks": [
    {"trackId": 912, "index": 0, "type": 1, "name": "Rain", "contentIds": []},
    {"trackId": 904, "index": 1, "type": 1, "name": "Horn", "contentIds": []},
    {"trackId": 927, "index": 2, "type": 1, "name": "Bell", "contentIds": []}],
  "contents": []
})";

// A remote client subscribed to "project.state" hears of a project opened
// from the window, and of a new one asked for remotely, once each is in.
TEST_F (ProjectChange, RemoteClientsLearnOfTheOpenedAndTheNewProject)
{
    juce::ChildProcess probe;
    if (!probe.start ({"/usr/bin/python3", "-c", "import websockets"}) || !probe.waitForProcessToFinish (10000)
        || probe.getExitCode() != 0)
        GTEST_SKIP() << "python3-websockets is not installed";
    controlPort = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    ASSERT_TRUE (openWindow (firstProject));
    const auto port = shell->getControlServerPort();
    ASSERT_GE (port, controlPort);
    const auto folder = Virodad::settingsFile().getParentDirectory();
    ASSERT_TRUE (Virodad::loadOrCreateTlsCredentials (folder, Virodad::currentLocalAddresses(), [] (const juce::String&) {}).isValid());
    const auto harbour = write ("harbour.kelv", harbourProject);

    const auto script = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/project_state_client.py");
    VirodadTest::WatchedChild client;
    ASSERT_TRUE (client.start ({"/usr/bin/python3", script.getFullPathName(), juce::String (port),
                                folder.getChildFile ("control-cert.pem").getFullPathName()},
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    bool opened = false;
    EXPECT_TRUE (pumpMessagesUntil ([&] {
        if (!opened && shell->getStore().getState().projectTitle == "ready")
        {
            opened = true;
            shell->openProjectFile (harbour);
        }
        return !client.isRunning();
    }, 40000));
    if (client.isRunning())
        client.kill();
    const auto output = client.readAllProcessOutput();
    EXPECT_EQ (client.getExitCode(), 0u) << output;
    EXPECT_TRUE (opened) << output;
}
}

namespace
{
// A plug-in effect dropped from the browser onto a track opens its editor
// once it has loaded, as one picked from the rack would; a built-in effect
// dropped the same way opens nothing.
TEST_F (ProjectChange, ADroppedPluginEffectOpensItsEditorOnceLoaded)
{
    ASSERT_TRUE (openWindow (firstProject));
    const auto gain = juce::File (VIRODAD_TEST_VST3_GAIN).getFullPathName();
    shell->getBrowserDrops()->handleEffectDrop (0, "internal-effect:delay", "Delay", -1, 0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (0)->effectSlots.size() == 1; }, 5000));
    pumpMessages (50);
    EXPECT_TRUE (windows().effectWindows.empty()) << "a built-in effect shows in the rack, not in a window";

    shell->getBrowserDrops()->handleEffectDrop (0, gain, "Gain", -1, 0);
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto* t = engine.getTrack (0);
        return t->effectSlots.size() == 2 && t->effectSlots[1]->hostedPlugin != nullptr;
    }, 20000)) << "the test plug-in did not load";
    const auto uid = engine.getTrack (0)->effectSlots[1]->uid;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return windows().effectWindows.count ({0, uid}) == 1; }, 3000))
        << "the dropped plug-in's editor never came up";
    EXPECT_EQ (windows().effectWindows.size(), 1u);

    // Once shown it is not opened again by later changes.
    windows().effectWindows.clear();
    windows().openEffectEditors.clear();
    shell->getStore().dispatch (VirodadStore::SetTrackNameAction{0, "Drums 2", VirodadStore::makeActionUndoInfo ("Rename track", true, false)});
    pumpMessages (50);
    EXPECT_TRUE (windows().effectWindows.empty());
}
} // namespace
