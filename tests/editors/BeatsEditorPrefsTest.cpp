/*
 * Checks how the editor's colour scheme, cell width, voice limit and row tint are read, limited,
 * saved and applied, and how its MIDI output menu steers the kit. The menu tests build a menu,
 * look items up by id and pass such ids to handleSettingsMenuResult, so no menu has to be shown.
 * SettingsRig keeps one engine and one temporary home while editors come and go, which lets a
 * second editor read what the first one saved. Each test is a sequence, with counts and reports
 * building up from step to step.
 */
#include "editors/beats/BeatsEditorContainer.h"
#include "editors/beats/BeatsEditorPrefs.h"
#include "engine/beats/KitBeatsEngine.h"
#include "engine/TrackContent.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// An item that was not found has all flags false and an empty text, so a false flag alone does not
// tell a disabled item from an absent one.
struct MenuItemInfo
{
    bool found = false, enabled = false, ticked = false;
    juce::String text;
};

// The item of that id anywhere in the menu, submenus included.
MenuItemInfo findItem (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        // An entry that opens a submenu is passed over, since the iterator goes on to the items
        // inside it.
        if (item.itemID == id && item.subMenu == nullptr)
            return {true, item.isEnabled, item.isTicked, item.text};
    }
    return {};
}

// Matches by prefix because such a label ends in the current choice, as in "Channel: 3". The item
// is returned as a copy, so it stays usable after a temporary menu is gone.
std::optional<juce::PopupMenu::Item> findSubMenu (const juce::PopupMenu& menu, const juce::String& prefix)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text.startsWith (prefix))
            return it.getItem();
    return std::nullopt;
}

struct SettingsRig
{
    // Comes before the editor so that the home is in place when open() makes an editor that reads
    // the settings file.
    VirodadTest::TemporaryHome home;
    KitBeatsEngine engine;
    std::optional<BeatsEditorContainer> editor;
    // Scheme, cell width and voices of each report, in the order they came.
    std::vector<std::array<int, 3>> reported;
    int kitEdits = 0;

    SettingsRig()
    {
        engine.setKitList ({{"Acoustic", "/kits/a", {"Kick", "Snare"}}});
        engine.loadKit (0);
        open();
    }

    // Replaces any earlier editor, so references to the old one dangle after this call. The
    // callbacks are attached after setEngine, and the records hold what is reported from then on.
    void open()
    {
        editor.emplace();
        editor->setSize (900, 300);
        editor->setEngine (&engine);
        editor->onEditorSettingsChanged = [this] (int s, int w, int v) { reported.push_back ({s, w, v}); };
        editor->onKitEdited = [this] (juce::int64) { ++kitEdits; };
    }
};
} // namespace

TEST (BeatsEditorPrefs, FileValuesAreLimitedAndBadFilesGiveTheDefaults)
{
    // Each field is limited by itself: a scheme of 7 becomes 2 and -1 becomes 0, 40 voices become
    // 16, while a width or voice count of 0 gives the default 28 or 4. Tints go to the nearest
    // multiple of 3 from 0 to 15, so 10 gives 9 and 5 gives 6.
    struct Case
    {
        const char* text;
        int scheme, width, voices, tint;
    } cases[] = {
        {R"({"colorScheme": 1, "cellWidth": 42, "maxVoices": 8, "rowTint": 12})", 1, 42, 8, 12},
        {R"({"cellWidth": 0, "maxVoices": 40, "colorScheme": 7, "rowTint": 10})", 2, 28, 16, 9},
        {R"({"cellWidth": 100, "maxVoices": 0, "colorScheme": -1, "rowTint": 5})", 0, 100, 4, 6},
        {R"({"rowTint": 4})", 2, 28, 4, 3},
        {R"({"rowTint": -5, "cellWidth": 100000})", 2, BeatsEditorPrefs::maxCellWidth, 4, 0},
        {R"({"rowTint": 100, "maxVoices": "a lot"})", 2, 28, 4, 15},
        {R"([1, 2, 3])", 2, 28, 4, 9},
        {"not json at all", 2, 28, 4, 9},
        {"", 2, 28, 4, 9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto p = BeatsEditorPrefs::fromJsonText (c.text);
        EXPECT_EQ (p.colourScheme, c.scheme);
        EXPECT_EQ (p.cellWidth, c.width);
        EXPECT_EQ (p.maxVoices, c.voices);
        EXPECT_EQ (p.rowTint, c.tint);
    }

    // A fresh home is what makes the first load below find no file.
    VirodadTest::TemporaryHome home;
    const auto file = BeatsEditorPrefs::defaultFile();
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Virodad");
    EXPECT_EQ (BeatsEditorPrefs::load (file), BeatsEditorPrefs{}); // none yet

    // The order is scheme, width, voices, tint. The values differ from the defaults 2, 28, 4 and
    // 9, so a load that fell back to those would show.
    const auto written = BeatsEditorPrefs::limited (1, 18, 12, 3);
    ASSERT_TRUE (written.save (file)); // creates the folder
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.endsWith ("}\r\n"));
    // The line ending is trimmed first, so a newline still found would lie inside the JSON, which
    // is kept on one line.
    EXPECT_FALSE (text.trimEnd().containsChar ('\n'));
    EXPECT_EQ (BeatsEditorPrefs::load (file), written);
}

TEST (BeatsEditorPrefs, SettingsMenuChoicesApplySaveAndReportAndTheNextEditorReadsThem)
{
    SettingsRig rig;
    auto& editor = *rig.editor;

    // Defaults ticked.
    const auto menu = editor.buildSettingsMenu();
    EXPECT_TRUE (findItem (menu, 3).ticked);   // category hue
    EXPECT_TRUE (findItem (menu, 11).ticked);  // medium
    EXPECT_TRUE (findItem (menu, 24).ticked);  // 4 voices
    EXPECT_TRUE (findItem (menu, 203).ticked); // 9 %
    EXPECT_EQ (findItem (menu, 203).text, "9%");
    EXPECT_TRUE (findItem (menu, 100).found);

    // The ids used here are a base plus the choice: 2 is scheme 1, 28 is 20 plus 8 voices, and 205
    // is 200 plus 15 / 3 for a tint of 15.
    editor.handleSettingsMenuResult (2);
    EXPECT_EQ (editor.getColourScheme(), 1);
    editor.handleSettingsMenuResult (12);
    EXPECT_EQ (editor.getGrid().getCellWidth(), 42);
    editor.handleSettingsMenuResult (28);
    EXPECT_EQ (editor.getVoicesPerDrum(), 8);
    EXPECT_EQ (rig.engine.getMaxVoicesPerDrum(), 8);
    editor.handleSettingsMenuResult (205);
    EXPECT_EQ (editor.getRowTint(), 15);
    editor.handleSettingsMenuResult (0); // dismissed

    // The tint is the editor's own: reported only with the other three.
    const std::vector<std::array<int, 3>> expected{{1, 28, 4}, {1, 42, 4}, {1, 42, 8}};
    // A report carries all three values, changed or not, so the second still holds scheme 1.
    // Neither the tint choice nor the dismissed menu adds a fourth entry.
    EXPECT_EQ (rig.reported, expected);
    EXPECT_EQ (BeatsEditorPrefs::load (BeatsEditorPrefs::defaultFile()), BeatsEditorPrefs::limited (1, 42, 8, 15));

    // A new editor starts from the file, without reporting or saving.
    rig.reported.clear();
    // Moved away from the saved 8, so an editor that took its value from the engine would show 2.
    rig.engine.setMaxVoicesPerDrum (2);
    // The local reference to the first editor is dead from here on, hence rig.editor below.
    rig.open();
    EXPECT_EQ (rig.editor->getColourScheme(), 1);
    EXPECT_EQ (rig.editor->getGrid().getCellWidth(), 42);
    EXPECT_EQ (rig.editor->getVoicesPerDrum(), 8);
    EXPECT_EQ (rig.editor->getRowTint(), 15);
    EXPECT_TRUE (rig.reported.empty());
    EXPECT_TRUE (findItem (rig.editor->buildSettingsMenu(), 205).ticked);

    // A project's settings: limited, neither saved nor reported, tint kept.
    rig.editor->applyEditorSettings (9, -3, 99);
    EXPECT_EQ (rig.editor->getColourScheme(), 2);
    EXPECT_EQ (rig.editor->getGrid().getCellWidth(), 28);
    EXPECT_EQ (rig.engine.getMaxVoicesPerDrum(), 16);
    EXPECT_EQ (rig.editor->getRowTint(), 15);
    EXPECT_TRUE (rig.reported.empty());
    // The file still says 1 while the editor shows 2.
    EXPECT_EQ (BeatsEditorPrefs::load (BeatsEditorPrefs::defaultFile()).colourScheme, 1);
}

TEST (BeatsEditorPrefs, MidiOutputMenuListsDestinationsAndPointsTheKitAtOne)
{
    SettingsRig rig;
    auto& editor = *rig.editor;
    std::vector<std::pair<juce::String, juce::String>> devicesChosen;
    editor.onMidiOutputDeviceChosen = [&] (const juce::String& id, const juce::String& name)
    { devicesChosen.emplace_back (id, name); };

    // Nothing to send to.
    auto menu = editor.buildMidiOutputMenu();
    EXPECT_TRUE (findItem (menu, 300).ticked);
    EXPECT_EQ (findItem (menu, 301).text, "No destinations - add an instrument track or connect a MIDI device");
    EXPECT_EQ (editor.midiOutputLabel(), "None");

    // A destination's item id is 310 plus its position in this list. The third has no name and is
    // shown by its id.
    editor.setMidiDestinations ({{2, "77", "Bass", true}, {1, "dev-a", "Synth A", false}, {1, "dev-b", "", true}});
    menu = editor.buildMidiOutputMenu();
    EXPECT_EQ (findItem (menu, 310).text, "Bass");
    EXPECT_EQ (findItem (menu, 311).text, "Synth A  (will be enabled)");
    EXPECT_EQ (findItem (menu, 312).text, "dev-b");
    EXPECT_FALSE (findItem (menu, 301).found);

    // A device: enabled first, then the kit's target; the channel menu opens.
    editor.handleSettingsMenuResult (311);
    // Stops the test here if the list is empty, as the next line reads its first entry.
    ASSERT_EQ (devicesChosen.size(), 1u);
    EXPECT_EQ (devicesChosen[0].first, "dev-a");
    EXPECT_EQ (rig.engine.getMidiOutSettings().id, "dev-a");
    EXPECT_EQ (editor.midiOutputLabel(), "Synth A (Channel 10)");
    // Channel items are 1000 plus the channel, so this picks channel 3.
    editor.handleSettingsMenuResult (1003);
    EXPECT_EQ (rig.engine.getMidiOutSettings().channel, 3);
    menu = editor.buildMidiOutputMenu();
    EXPECT_TRUE (findItem (menu, 311).ticked);
    EXPECT_TRUE (findItem (menu, 1003).ticked && findItem (menu, 1003).enabled);
    EXPECT_EQ (findItem (menu, 1010).text, "10 (Drums)");
    EXPECT_TRUE (findSubMenu (editor.buildSettingsMenu(), "MIDI output: Synth A (Channel 3)").has_value());

    // A track: no device enabled, the channel menu is closed.
    editor.handleSettingsMenuResult (310);
    EXPECT_EQ (devicesChosen.size(), 1u);
    EXPECT_EQ (editor.midiOutputLabel(), "Bass");
    menu = editor.buildMidiOutputMenu();
    EXPECT_FALSE (findItem (menu, 1003).enabled);
    const auto channel = findSubMenu (menu, "Channel: 3");
    ASSERT_TRUE (channel.has_value());
    EXPECT_FALSE (channel->isEnabled);

    // A target no longer listed shows as unavailable, ticked; "None" clears it, keeping the channel.
    editor.setMidiDestinations ({{1, "dev-b", "", true}});
    menu = editor.buildMidiOutputMenu();
    EXPECT_EQ (findItem (menu, 301).text, "Unavailable: Bass");
    EXPECT_TRUE (findItem (menu, 301).ticked);
    EXPECT_FALSE (findItem (menu, 301).enabled);
    editor.handleSettingsMenuResult (300);
    EXPECT_TRUE (rig.engine.getMidiOutSettings().id.isEmpty());
    EXPECT_EQ (rig.engine.getMidiOutSettings().channel, 3);
    // The device, the channel, the track and "None" are one edit each. Giving the editor a new
    // destination list is not an edit.
    EXPECT_EQ (rig.kitEdits, 4);

    // Positions beyond the list do nothing.
    editor.handleSettingsMenuResult (400);
    EXPECT_EQ (rig.kitEdits, 4);
}
