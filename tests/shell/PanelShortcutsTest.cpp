// The panels' own keys in the running window: the shortcuts list holds the
// mixer's, the sample editor's and the beats grid's commands with the keys they were built with, and a key the user gave one of
// them in the settings file is the one in force.

#include "app/settings/SettingsFile.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/ShortcutRegistry.h"

#include <gtest/gtest.h>

namespace
{
class PanelShortcuts : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (PanelShortcuts, ThePanelsCommandsAreListedAndTheUsersKeyForOneLoads)
{
    ShellHomeFixture::SetUp();
    ASSERT_TRUE (Virodad::settingsFile().replaceWithText (
        R"(<VirodadSettings><KeyBindings><Binding command="mixer.toggleMute" key="ctrl + shift + J"/></KeyBindings></VirodadSettings>)"));
    ASSERT_TRUE (openWindow ({}));
    auto& shortcuts = shell->getShortcuts();

    std::map<juce::String, Virodad::ShortcutRegistry::Entry> listed;
    for (const auto& e : shortcuts.listCommands())
        listed.emplace (e.commandId, e);
    for (const auto* id : {"mixer.addTrack", "sample.undo", "file.save", "arrangement.scrollLeft"})
        EXPECT_EQ (listed.count (id), 1u) << id;
    EXPECT_EQ (shortcuts.contextOf ("mixer.addTrack"), "mixer");
    EXPECT_EQ (shortcuts.contextOf ("sample.undo"), "sample-editor");
    EXPECT_EQ (shortcuts.contextOf ("arrangement.deleteClips"), "arrangement");

    const juce::KeyPress given ('j', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
    EXPECT_EQ (shortcuts.getKeyForCommand ("mixer.toggleMute"), given);
    ASSERT_EQ (listed.count ("mixer.toggleMute"), 1u);
    EXPECT_NE (listed.at ("mixer.toggleMute").defaultKey, given) << "the default stays the key it was built with";
}
} // namespace
