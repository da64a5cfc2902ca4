// Opening another project while the running window shows the first one: what
// the window showed of the old project must not stay, and what it shows of
// the new one is there once the load ends. Both projects are written here and
// opened the way the program opens a file.

#include "shell/PluginEditorGuards.h"
#include "shell/ProjectWindowFixture.h"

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
    shell->showStatus ("Bounce written", 60000);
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
} // namespace
