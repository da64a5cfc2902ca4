/*
 * Follows track presets from a file on disk to a changed track in the store. The fixture loads a
 * project of two tracks with different volumes, and a helper saves the quieter one as a preset, so
 * a volume of 0.25 turning up elsewhere shows that the preset was applied. A load goes through a
 * menu result or a header call that opens a view, then a choice in that view, then message pumping
 * until the state changes. Picker style and cached preset entries can outlive one shell, so the
 * fixture resets both around each test.
 */
#include "ShellMaker.h"
#include "shell/ProjectLifecycleController.h"
#include "browser/TrackPresetPickerFixtures.h"
#include "browser/TrackPresetDialog.h"
#include "browser/TrackPresetSelectorComponent.h"
#include "shell/AppShell.h"
#include "shell/ShellTabStrip.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "support/MessagePump.h"
#include "support/RoutedProjects.h"
#include "shell/ShellMixer.h"
#include "browser/BrowserPanel.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

// "Load preset..." from the mixer strip, the track header and the empty
// area below the rows, in the running program: offered only with presets on
// disk, and a chosen preset lands on the track (or on a new one).
namespace
{
using namespace VirodadTest::RoutedProjects;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
namespace Picker = Virodad::TrackPresetPicker;

// Tests the component itself, then its children depth first, and gives null when the tree holds no
// mixer; the caller asserts on that.
MixerPanel* findMixer (juce::Component& root)
{
    if (auto* m = dynamic_cast<MixerPanel*> (&root))
        return m;
    for (auto* child : root.getChildren())
        if (auto* m = findMixer (*child))
            return m;
    return nullptr;
}

// An absent id is recorded as a failure as well as returning false. Otherwise EXPECT_FALSE on a
// greyed item would also pass when the item is missing from the menu. Submenus are not entered, as
// the iterator is not asked to recurse.
bool menuItemEnabled (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == id)
            return it.getItem().isEnabled;
    ADD_FAILURE() << "no item " << id;
    return false;
}

class ShellTrackPresetPicker : public VirodadTest::ShellHomeFixture
{
protected:
    // The engine and device manager are declared before the shell built on them, so member
    // destruction, which runs in reverse, would take the shell first.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    // Read when the fixture object is constructed, before SetUp, so it holds the style from before
    // the test and TearDown can put it back.
    Picker::Style style = Picker::getStyle();

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        Virodad::TrackPresetManager::clearEntryCache();
        engine.prepareToPlay (rate, 512);
        shell = VirodadTest::makeShell (engine, devices, false);
        shell->setSize (1200, 800);
        const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/Songs");
        folder.createDirectory();
        writeLevelSample (folder);
        const auto file = folder.getChildFile ("presets.kelv");
        // Track 9001 starts at volume 0.5 and track 77 at 0.25; the tests need the two to differ.
        file.replaceWithText (projectJson ({TrackFile {9001, 1, 0.5f}, TrackFile {77, 3, 0.25f}}));
        auto* params = new juce::DynamicObject();
        params->setProperty ("path", file.getFullPathName());
        ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("project.load", juce::var (params))["ok"]));
        // Loading goes on after the command has returned. Waiting for both the idle controller and
        // the two tracks lets the tests use track 0 and its header at once.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! shell->getProjectController().isLoading()
                                                     && shell->getStore().getState().tracks.size() == 2; }));
    }

    void TearDown() override
    {
        // The shell goes first, then the pump runs messages it left behind, and only then are the
        // style, the cache and the base fixture's set-up undone.
        shell.reset();
        pumpMessages (20);
        Picker::setStyle (style);
        Virodad::TrackPresetManager::clearEntryCache();
        ShellHomeFixture::TearDown();
    }

    juce::File savePresetOfTrack77()
    {
        const auto saved = shell->executeControlCommand (
            "track.preset.save", juce::JSON::parse (R"({"trackId": 77, "name": "Quiet Bus", "category": "Busses"})"));
        // EXPECT rather than ASSERT, because gtest's fatal checks can only be used in functions
        // that return void.
        EXPECT_TRUE (static_cast<bool> (saved["ok"])) << juce::JSON::toString (saved);
        // Without this, a listing cached before the save could hide the new file.
        Virodad::TrackPresetManager::clearEntryCache();
        return juce::File (saved["data"]["path"].toString());
    }

    const VirodadStore::AppState& state() { return shell->getStore().getState(); }
};
} // namespace

TEST_F (ShellTrackPresetPicker, TheItemsWaitForAPresetOnDiskThenLoadOntoTheTrack)
{
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Mixer"));
    auto* mixer = findMixer (*shell);
    ASSERT_NE (mixer, nullptr);
    auto& arrangement = shell->getArrangementPanel();
    ASSERT_NE (arrangement.getHeader (0), nullptr);
    // The preset items, 21 in the channel menu and 3 in the empty area's, are present but disabled
    // while there are no presets. The header is asked for its count instead.
    EXPECT_FALSE (menuItemEnabled (mixer->makeChannelMenu (0), 21));
    EXPECT_EQ (arrangement.getHeader (0)->getTrackPresetCount(), 0);
    EXPECT_FALSE (menuItemEnabled (arrangement.makeEmptyAreaAddTrackMenu (false), 3));

    const auto file = savePresetOfTrack77();
    EXPECT_TRUE (menuItemEnabled (mixer->makeChannelMenu (0), 21));
    EXPECT_EQ (arrangement.getHeader (0)->getTrackPresetCount(), 1);

    // The mixer strip, in the list style.
    Picker::setStyle (Picker::Style::List);
    mixer->applyChannelChoice (0, 9001, 21, {200, 200, 1, 1});
    auto* list = TrackPresetTest::openView<TrackPresetSelectorComponent>();
    ASSERT_NE (list, nullptr);
    list->itemChosen (0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return juce::approximatelyEqual (state().tracks[0].volume, 0.25f); }));
    // The preset was saved from track 77, yet the target keeps its own id: settings are loaded,
    // identity is not.
    EXPECT_EQ (state().tracks[0].trackId, 9001);
    EXPECT_TRUE (shell->getStore().getUndoLabels().contains ("Load track preset"));

    // The header, in the browser style: the dialog over the window.
    shell->getStore().dispatch (VirodadStore::SetTrackVolumeAction{0, 0.9f, {}});
    Picker::setStyle (Picker::Style::Browser);
    arrangement.getHeader (0)->showTrackPresetPicker ({300, 300, 1, 1});
    auto* dialog = TrackPresetTest::openView<Virodad::TrackPresetDialog>();
    ASSERT_NE (dialog, nullptr);
    ASSERT_EQ (dialog->getRows().size(), 1u);
    dialog->loadSelectedPreset();
    // The volume was set to 0.9 just before, so 0.25 here must come from the dialog and cannot be
    // left over from the list's load.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return juce::approximatelyEqual (state().tracks[0].volume, 0.25f); }));
    EXPECT_EQ (Picker::recentPresets().front(), file.getFullPathName());

    // Below the rows: a new track from the preset.
    arrangement.handleEmptyAreaMenuResult (3, {400, 400, 1, 1}, Virodad::TrackPresetManager::listPresets());
    dialog = TrackPresetTest::openView<Virodad::TrackPresetDialog>();
    ASSERT_NE (dialog, nullptr);
    dialog->loadSelectedPreset();
    // The new track is appended: two tracks become three, and the preset's volume is read at index
    // 2.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks.size() == 3; }));
    EXPECT_FLOAT_EQ (state().tracks[2].volume, 0.25f);
    pumpMessages (50);
}

TEST_F (ShellTrackPresetPicker, StarsAreTheBrowsersAndTheStyleIsSaved)
{
    const auto file = savePresetOfTrack77();
    auto& hooks = Picker::favouriteHooks();
    // Asserted, since the rest of the test calls the hooks directly.
    ASSERT_TRUE (Picker::favouritesAvailable());
    hooks.setFavourite (file.getFullPathName(), true);
    EXPECT_TRUE (shell->getBrowserPanel().isStarred ("star:track-preset:" + file.getFullPathName()));
    hooks.setFavourite (file.getFullPathName(), true); // no change: no toggle
    EXPECT_TRUE (hooks.isFavourite (file.getFullPathName()));
    hooks.setFavourite (file.getFullPathName(), false);
    EXPECT_FALSE (shell->getBrowserPanel().isStarred ("star:track-preset:" + file.getFullPathName()));

    Picker::setStyle (Picker::Style::Browser);
    Picker::addRecentPreset (file.getFullPathName());
    shell->saveSettings();
    const auto text = Virodad::settingsFile().loadFileAsString();
    // The raw text is searched, which pins both the key and the stored word: renaming either would
    // stop settings already saved from being read back.
    EXPECT_TRUE (text.contains ("trackPresetPickerStyle=\"browser\"")) << text;
    EXPECT_TRUE (text.contains ("trackPresetPickerStyleSeeded=\"1\""));
    EXPECT_TRUE (text.contains (file.getFullPathName()));
}
