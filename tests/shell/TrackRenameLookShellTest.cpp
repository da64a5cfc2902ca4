// Renaming a track in its arrangement header looks like every other rename
// in the running window: the dark field with a white caret, outlined in the
// theme's accent, and in a newly picked theme's accent the next time.

#include "arrangement/view/TracksArrangementPanel.h"
#include "theme/ThemeFileWatcher.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Names", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 70, "nextTrackId": 500,
  "tracks": [
    {"trackId": 431, "index": 0, "type": 1, "name": "Drone", "effectOutputBusTargets": [0],
     "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class TrackRenameLook : public VirodadTest::ProjectWindowFixture
{
protected:
    // The palette is one shared instance, so without the reset the accent picked here would carry
    // over into later tests of the same process.
    void TearDown() override
    {
        ProjectWindowFixture::TearDown();
        ThemePalette::resetToDefaultsForTesting();
    }
    // The caller has to wait for header 0 first, as it is used here directly. Returns null when no
    // editor opens within 3 seconds. The label owns the editor, so the pointer is good only until
    // the rename ends.
    juce::TextEditor* startRename()
    {
        auto& label = shell->getArrangementPanel().getHeader (0)->nameLabel;
        doubleClickAt (label, label.getLocalBounds().getCentre().toFloat());
        pumpMessagesUntil ([&] { return label.getCurrentTextEditor() != nullptr; }, 3000);
        return label.getCurrentTextEditor();
    }
    // `when` goes into each failure to tell the first rename from the one after the theme change.
    // Both outline colours are checked, since a text editor draws a different one while it has the
    // keyboard focus.
    void expectRenameLook (juce::TextEditor& editor, juce::Colour accent, const char* when)
    {
        EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff17191d)) << when;
        EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), juce::Colours::white) << when;
        EXPECT_EQ (editor.findColour (juce::CaretComponent::caretColourId), juce::Colours::white) << when;
        EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId), accent) << when;
        EXPECT_EQ (editor.findColour (juce::TextEditor::focusedOutlineColourId), accent) << when;
    }
};

TEST_F (TrackRenameLook, TheHeadersRenameFieldTakesTheRenameLookAndTheCurrentAccent)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getHeader (0) != nullptr && panel.getHeader (0)->isShowing(); }, 5000));
    pumpMessages (10);
    auto* editor = startRename();
    ASSERT_NE (editor, nullptr) << "a double click did not start a rename";
    // Takes the accent from the palette, so the check holds whatever the starting theme's accent
    // is.
    expectRenameLook (*editor, ThemePalette::instance().accent.primary, "first rename");
    screenshot ("track-header-rename");
    // Escape ends the rename and with it the editor, so `editor` must not be used again until
    // startRename sets it anew.
    key (juce::KeyPress::escapeKey);
    ASSERT_EQ (panel.getHeader (0)->nameLabel.getCurrentTextEditor(), nullptr);

    // A theme with another accent, picked while the header lives.
    auto& watcher = shell->getThemeWatcher();
    const auto folder = home.getChildFile ("exe");
    ASSERT_TRUE (folder.getChildFile ("Themes").createDirectory());
    // Points the watcher at a folder below `home`, so the test's theme file is not written beside
    // the real program.
    watcher.setExecutableFolder (folder);
    const auto theme = folder.getChildFile ("Themes").getChildFile ("Moss.json");
    ASSERT_TRUE (theme.replaceWithText (R"({"colors": {"accent": {"primary": {"rgb": "#3c7a2e"}}}})"));
    watcher.selectThemeFile (theme);
    pumpMessages (10);
    // Makes sure the palette has the new accent before the field is checked, so a failure further
    // down is the field's own. The file's "#3c7a2e" becomes 0xff3c7a2e, with full alpha.
    ASSERT_EQ (ThemePalette::instance().accent.primary, juce::Colour (0xff3c7a2e));
    editor = startRename();
    ASSERT_NE (editor, nullptr);
    expectRenameLook (*editor, juce::Colour (0xff3c7a2e), "after the theme change");
    key (juce::KeyPress::escapeKey);
    // Both renames ended with Escape, so the store still has the old name.
    EXPECT_EQ (shell->getStore().getState().tracks[0].name, "Drone");
}
} // namespace
