/*
 * Drives the preferences dialog through its pages and checks what it shows, stores and reports.
 * Window holds the settings, fills their hooks with functions that write a line into a shared call
 * list, and opens the dialog on them. A test changes the settings first, then calls open(), shows
 * a page, picks from a combo box and compares the call list, where the order of lines counts. Some
 * choices rebuild the page, so rows have to be looked up again after them.
 */
#include "dialogs/SettingsDialogsController.h"
#include "dialogs/preferences/PreferencesDialog.h"
#include "support/MessagePump.h"
#include "theme/ThemeFileWatcher.h"
#include "widgets/KeyboardShortcutsEditor.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad::PreferenceRows;

// The dialog is declared last and so destroyed first, while the watcher and the settings it was
// built with still exist. The hooks capture this, so a Window has to stay where it was made.
struct Window
{
    ThemeFileWatcher watcher;
    juce::StringArray calls;
    Virodad::PreferenceSettings settings;
    std::unique_ptr<PreferencesDialog> dialog;

    Window()
    {
        // These hooks leave a line in calls when they run. A test interested in another setting
        // adds its own hook before open().
        auto& h = settings.hooks;
        h.remoteEnabled = [this] (const bool& on) { calls.add ("enabled " + juce::String ((int) on)); };
        h.remoteAllowNetwork = [this] (const bool& on) { calls.add ("network " + juce::String ((int) on)); };
        h.audioWorkerCountPreference = [this] (const int& n) { calls.add ("workers " + juce::String (n)); };
        h.language = [this] (const juce::String& l) { calls.add ("language " + l); };
        h.pianoRollInteraction = [this] (const Virodad::PianoRollInteractionSettings& p)
        { calls.add ("pianoRoll " + p.activePreset + " " + juce::String (p.bareClickEmpty)); };
        h.themePrimaryColor = [this] (const juce::Colour& c) { calls.add ("primary " + c.toDisplayString (true)); };
        h.themeSecondaryColor = [this] (const juce::Colour& c) { calls.add ("secondary " + c.toDisplayString (true)); };
        h.themeTertiaryColor = [this] (const juce::Colour& c) { calls.add ("tertiary " + c.toDisplayString (true)); };
    }

    PreferencesDialog& open()
    {
        // Builds a new dialog from the settings as they are now and drops any earlier one.
        dialog = std::make_unique<PreferencesDialog> (watcher, settings);
        settle();
        return *dialog;
    }
    // Lets work that was posted to the message loop finish before a test looks at the result.
    void settle() { VirodadTest::pumpMessages (30); }
    void show (const juce::String& page)
    {
        dialog->selectPage (page);
        settle();
    }
    // The index counts rows of the asked type, not rows of the page: index 1 is the second row of
    // that type. The reference is good only until the page is rebuilt.
    template <typename Row> Row& row (int index = 0)
    {
        auto* r = dialog->findRow<Row> (index);
        EXPECT_NE (r, nullptr);
        return *r;
    }
    void choose (juce::ComboBox& combo, int id)
    {
        // The row's callback runs inside this call; what it posts for later, such as a page
        // rebuild, is done once settle() returns.
        combo.setSelectedId (id, juce::sendNotificationSync);
        settle();
    }
};

TEST (PreferencesWindow, OpensOnSampleRecordingWithEveryFolderOpenAndTheDefaults)
{
    Window w;
    // Reading from empty inputs yields the defaults, which the next lines pin.
    w.settings = Virodad::readPreferenceSettings ({}, {});
    EXPECT_EQ (w.settings.remotePort, 5555);
    EXPECT_EQ (w.settings.language, "English");
    EXPECT_EQ (w.settings.pianoRollInteraction.doubleClickEmpty, 1);
    auto& d = w.open();
    EXPECT_EQ (d.getWidth(), 852);
    EXPECT_EQ (d.getHeight(), 560);
    EXPECT_EQ (d.getCurrentPageId(), "sampleRecording");
    EXPECT_EQ (d.getTitleLabel().getText(), "Sample recording");
    auto* root = d.getTree().getRootItem();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumSubItems(), 11);
    for (int i = 0; i < root->getNumSubItems(); ++i)
        EXPECT_TRUE (root->getSubItem (i)->isOpen());
    // The first leaf of the first folder is the page the dialog opens on, so tree and page agree.
    EXPECT_TRUE (root->getSubItem (0)->getSubItem (0)->isSelected());
    // Building a page reports nothing.
    EXPECT_TRUE (w.calls.isEmpty());
    ASSERT_EQ (d.getRows().size(), 2u);

    d.setSize (300, 560);
    // The tree keeps its 192 when the dialog narrows and the panel takes what is left: 300 - 16 -
    // 192 - 12 - 16 = 64.
    EXPECT_EQ (d.getTree().getWidth(), 192);
    EXPECT_EQ (d.getPanel().getX(), 16 + 192 + 12);
    EXPECT_EQ (d.getPanel().getWidth(), 64);
}

TEST (PreferencesWindow, UnknownPagesAreEmptyAndValuesAreNormalisedOnTheWayIn)
{
    Window w;
    // These are put in before open(), as a stored file could hold them. 40 workers and 70 percent
    // are held to their upper limits, and a bit depth of 20 becomes 24.
    w.settings.audioWorkerCountPreference = 40;
    w.settings.recordingBitDepth = 20;
    w.settings.focusDimPercent = 70;
    w.open();
    EXPECT_EQ (w.dialog->getSettings().audioWorkerCountPreference, 32);
    EXPECT_EQ (w.dialog->getSettings().recordingBitDepth, 24);
    EXPECT_EQ (w.dialog->getSettings().focusDimPercent, 50);
    // With no registry this page is unknown. It clears the rows and the title and does not keep
    // those of the page before.
    w.dialog->buildPropertiesFor ("keyboardShortcuts");
    EXPECT_TRUE (w.dialog->getRows().empty());
    EXPECT_TRUE (w.dialog->getTitleLabel().getText().isEmpty());
}

TEST (PreferencesWindow, WithARegistryTheKeyboardFolderShowsTheShortcutsEditorInsteadOfThePanel)
{
    // Commands, registry and window are declared in this order because each is handed a pointer to
    // the one before. They are destroyed in reverse, so no pointer outlives its target.
    Virodad::CommandSet commands;
    commands.add ({"file.save", "Save Project", "File"}, {juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0)},
                  [] (const juce::var&) { return juce::var(); });
    Virodad::ShortcutRegistry registry;
    registry.registerSet (&commands, {});
    registry.captureDefaults();

    Window w;
    w.settings.shortcutRegistry = &registry;
    auto& d = w.open();
    auto* editor = d.getShortcutsEditor();
    ASSERT_NE (editor, nullptr);
    // The editor is made when the dialog opens but stays hidden until its page is selected.
    EXPECT_FALSE (editor->isVisible());
    // Index 10 is the last of the eleven folders.
    auto* keyboard = d.getTree().getRootItem()->getSubItem (10);
    ASSERT_EQ (keyboard->getNumSubItems(), 2);
    EXPECT_EQ (keyboard->getSubItem (1)->getUniqueName(), "keyboardShortcuts");

    // The editor starts at x = 16 + 192 + 12 = 220 and is 852 - 32 - 192 - 12 = 616 wide. It
    // begins at the top margin because the title is hidden too.
    w.show ("keyboardShortcuts");
    EXPECT_TRUE (editor->isVisible());
    EXPECT_FALSE (d.getPanel().isVisible());
    EXPECT_FALSE (d.getTitleLabel().isVisible());
    // The editor takes the whole right side, title row included.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (16 + 192 + 12, 16, 852 - 32 - 192 - 12, 560 - 32));
    EXPECT_EQ (editor->getShownCommandIds(), juce::StringArray ("file.save"));

    // Going back must undo the swap in full: editor hidden, panel shown, title set again.
    w.show ("sampleRecording");
    EXPECT_FALSE (editor->isVisible());
    EXPECT_TRUE (d.getPanel().isVisible());
    EXPECT_EQ (d.getTitleLabel().getText(), "Sample recording");

    // Without a registry there is no leaf and no editor.
    Window bare;
    auto& plain = bare.open();
    EXPECT_EQ (plain.getShortcutsEditor(), nullptr);
    EXPECT_EQ (plain.getTree().getRootItem()->getSubItem (10)->getNumSubItems(), 1);
}

TEST (PreferencesWindow, RemoteAccessReportsNetworkBeforeEnabledAndSwitchesTheRows)
{
    Window w;
    w.settings.remoteEnabled = true;
    w.settings.remoteAllowNetwork = true;
    w.open();
    w.show ("remoteBrowserUi");
    // One combo box stands for two settings, enabled and network; the text shown is made from
    // both.
    auto& access = w.row<ThemedChoicePropertyComponent>();
    EXPECT_EQ (access.getCombo().getText(), "This computer and my network");
    w.choose (access.getCombo(), 1); // Off
    // Off changes only the enabled setting and reports the network one as it was, so that choice
    // is not lost. The network line comes first, so it is known before the server is switched.
    EXPECT_EQ (w.calls, juce::StringArray ({"network 1", "enabled 0"}));
    EXPECT_FALSE (w.row<WebServerPortPropertyComponent>().isEnabled());
    EXPECT_FALSE (w.row<WebServerPasswordPropertyComponent>().isEnabled());
    w.calls.clear();
    w.choose (access.getCombo(), 2); // This computer only
    // Leaving Off reports both again in the same order, and the rows below can be used once more.
    EXPECT_EQ (w.calls, juce::StringArray ({"network 0", "enabled 1"}));
    EXPECT_TRUE (w.row<WebServerUrlPropertyComponent>().isEnabled());
    EXPECT_EQ (w.row<WebServerUrlPropertyComponent>().getText(), "https://127.0.0.1:5555");
}

TEST (PreferencesWindow, WorkersOffAndLanguageReportOnce)
{
    Window w;
    w.open();
    w.show ("audioEngine");
    auto& workers = w.row<ThemedChoicePropertyComponent>();
    // The item at index 33 reads 32 and id 2 reports 0, so a count of n sits at index n + 1 with
    // id n + 2.
    EXPECT_EQ (workers.getCombo().getNumItems(), 34);
    EXPECT_EQ (workers.getCombo().getItemText (33), "32");
    w.choose (workers.getCombo(), 2);
    EXPECT_EQ (w.calls, juce::StringArray ({"workers 0"}));

    w.calls.clear();
    w.show ("language");
    w.choose (w.row<ThemedChoicePropertyComponent>().getCombo(), 4);
    // The list has one entry, so a choice reports once even though it also opens a notice.
    EXPECT_EQ (w.calls, juce::StringArray ({"language German"}));
    // The restart notice is a window of its own.
    bool notice = false;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
        {
            notice = notice || window->getName() == "Language";
            // Each dialog window found is closed, so no modal window is left for the tests that
            // follow. Closing finishes in the message loop, hence the settle() at the end.
            window->exitModalState (0);
        }
    EXPECT_TRUE (notice);
    w.settle();
}

// Stored playhead modes outside their lists show the fallback choice; a
// choice stores its number and reports it.
TEST (PreferencesWindow, PlayheadModesShowTheirFallbacksAndStoreTheChosenNumbers)
{
    Window w;
    w.settings.stopPlayheadMode = 7;
    w.settings.followPlayheadMode = 5;
    w.settings.hooks.followPlayheadMode = [&w] (const int& m) { w.calls.add ("follow " + juce::String (m)); };
    w.settings.hooks.stopPlayheadMode = [&w] (const int& m) { w.calls.add ("stop " + juce::String (m)); };
    w.open();
    w.show ("arrangementInteraction");
    // Both rows have the same type as the first row of their kind on this page, so they are found
    // by index 1 and 2.
    auto& follow = w.row<ThemedChoicePropertyComponent> (1);
    auto& stop = w.row<ThemedChoicePropertyComponent> (2);
    EXPECT_EQ (follow.getCombo().getText(), "Page - jump a screen at the edge");
    EXPECT_EQ (stop.getCombo().getText(), "Back to where playback started, then the start");
    EXPECT_TRUE (w.calls.isEmpty()) << "showing a page is no edit";

    w.choose (follow.getCombo(), 3);
    w.choose (stop.getCombo(), 4);
    // The stored number is the item id minus one: id 3 gives 2 and id 4 gives 3.
    EXPECT_EQ (w.calls, juce::StringArray ({"follow 2", "stop 3"}));
    EXPECT_EQ (w.dialog->getSettings().followPlayheadMode, 2);
    EXPECT_EQ (w.dialog->getSettings().stopPlayheadMode, 3);
}

TEST (PreferencesWindow, ADawPresetStaysChosenAfterThePageRebuildsAndAnEditMakesItCustom)
{
    Window w;
    w.open();
    w.show ("pianoRollInteraction");
    EXPECT_TRUE (w.calls.isEmpty());
    // Held as a pointer because the choice below rebuilds the page and the row has to be fetched
    // anew.
    auto* preset = &w.row<ThemedChoicePropertyComponent>();
    const int builds = w.dialog->getPageBuildCount();
    w.choose (preset->getCombo(), 4); // Ableton Live
    // The number after the preset name is bareClickEmpty, so the line shows that the preset
    // brought its values along.
    EXPECT_EQ (w.calls, juce::StringArray ({"pianoRoll ableton 1"}));
    EXPECT_GT (w.dialog->getPageBuildCount(), builds);
    preset = &w.row<ThemedChoicePropertyComponent>();
    EXPECT_EQ (preset->getCombo().getText(), "Ableton Live");
    // Two more values the preset sets, read from the dialog's settings and not from the rows.
    EXPECT_EQ (w.dialog->getSettings().pianoRollInteraction.momentaryPencilB, 1);
    EXPECT_FALSE (w.dialog->getSettings().pianoRollInteraction.showNoteNames);

    w.calls.clear();
    w.choose (w.row<ThemedChoicePropertyComponent> (1).getCombo(), 2); // Default tool: Pencil
    // Editing a single value renames the preset to custom but keeps the others, so bareClickEmpty
    // is still 1.
    EXPECT_EQ (w.calls, juce::StringArray ({"pianoRoll custom 1"}));
    EXPECT_EQ (w.dialog->getSettings().pianoRollInteraction.defaultTool, 1);
    EXPECT_EQ (w.row<ThemedChoicePropertyComponent>().getCombo().getText(), "Custom");

    w.calls.clear();
    w.choose (w.row<ThemedChoicePropertyComponent>().getCombo(), 1); // "Custom" changes nothing
    EXPECT_TRUE (w.calls.isEmpty());
}

TEST (PreferencesWindow, AColourThemeGivesItsFirstLastAndMiddleColoursToTheAccents)
{
    Window w;
    // Gives the same two colours for any theme name. With just two, the middle colour is the
    // second, so the last and the middle accent come out equal.
    w.settings.themeColoursProvider = [] (const juce::String&)
    { return std::vector<juce::Colour>{juce::Colour (0xff010101), juce::Colour (0xff020202)}; };
    w.open();
    w.show ("theme");
    auto& themes = w.row<TrackMixerColorThemePropertyComponent>();
    w.choose (themes.getCombo(), 3);
    // The accents are reported in the order primary, secondary, tertiary.
    EXPECT_EQ (w.calls, juce::StringArray ({"primary FF010101", "secondary FF020202", "tertiary FF020202"}));
    w.calls.clear();
    // Another theme with the same colours leaves the accents as they are (the
    // choice rebuilt the page: the row is fetched again).
    w.choose (w.row<TrackMixerColorThemePropertyComponent>().getCombo(), 4);
    EXPECT_TRUE (w.calls.isEmpty());
}

TEST (PreferencesWindow, TheMidiNoteShowsTheThreeCorrections)
{
    Window w;
    // A negative offset moves notes later. Against an automatic 2.5 ms earlier, 4 ms later leaves
    // 4 - 2.5 = 1.5 ms later.
    w.settings.midiRecordOffsetMs = -4;
    w.open();
    // Set before the page is shown, so the note finds the provider when it is built.
    w.dialog->outputLatencyMsProvider = [] { return 2.5; };
    w.show ("midiRecording");
    // Goes through the note rows until findRow returns null and picks the one by how its text
    // begins, so its place on the page does not matter. An empty string means it was not found.
    const auto summary = [&w]
    {
        for (int i = 0; auto* note = w.dialog->findRow<PreferencesNotePropertyComponent> (i); ++i)
            if (note->currentText().startsWith ("Automatic correction"))
                return note->currentText();
        return juce::String();
    };
    EXPECT_EQ (
        summary(),
        "Automatic correction: 2.5 ms earlier\nUser adjustment: 4.0 ms later\nEffective correction: 1.5 ms later");
    // The text is worked out anew at each call, so taking the provider away shows without a
    // rebuild; the latency then counts as 0.
    w.dialog->outputLatencyMsProvider = {};
    EXPECT_TRUE (summary().startsWith ("Automatic correction: 0.0 ms earlier"));
    EXPECT_EQ (Virodad::SettingsDialogsController::outputLatencyMs (nullptr), 0.0);
}

TEST (PreferencesWindow, EveryPageBuildsWithItsTitle)
{
    Window w;
    w.open();
    // Page ids with the number of rows each builds. Adding or removing a row on a page means
    // changing its number here. The shortcuts page is not listed, since it has no rows.
    const std::pair<const char*, size_t> pages[]{
        {"sampleRecording", 2}, {"midiRecording", 3}, {"audioEngine", 1}, {"theme", 17}, {"fonts", 3},
        {"display", 1}, {"focusDimming", 1}, {"noteNaming", 1}, {"titleBar", 1}, {"pluginWindows", 1},
        {"knobs", 1}, {"backupInterval", 1}, {"projectProjectsFolder", 1}, {"language", 1},
        {"browserAutoPreview", 4}, {"arrangementInteraction", 12}, {"pianoRollInteraction", 11},
        {"pianoRollDisplay", 4}, {"remoteBrowserUi", 5}, {"updateSettings", 2}, {"keyboardPiano", 2}};
    for (const auto& [page, rows] : pages)
    {
        w.show (page);
        EXPECT_EQ (w.dialog->getCurrentPageId(), page);
        // EXPECT lets the loop go on after a wrong count, so one run names each page that differs.
        EXPECT_EQ (w.dialog->getRows().size(), rows) << page;
        EXPECT_TRUE (w.dialog->getTitleLabel().getText().isNotEmpty()) << page;
    }
    EXPECT_TRUE (w.calls.isEmpty()); // building pages reports nothing
}
} // namespace
