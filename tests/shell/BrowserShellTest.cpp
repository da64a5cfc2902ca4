// The browser column, its drops, the command table, menus and the palette in
// the shell as the main window builds it.

#include "app/ManualScreenshots.h"
#include "dialogs/AddTrackDialog.h"
#include "dialogs/KeyboardPianoDialog.h"
#include "dialogs/MarkdownDocumentDialog.h"
#include "interchange/audio/ExportWavDialog.h"
#include "shell/InstrumentSelectorComponent.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "widgets/ShortcutRegistry.h"
#include "shell/ops/TypingPianoKeys.h"
#include "shell/KbSettingsPopup.h"
#include "widgets/CommandPalette.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "store/actions/TrackActions.h"
#include "theme/ThemePalette.h"
#include "support/MessagePump.h"
#include "shell/ShellMixer.h"
#include "browser/BrowserDropController.h"
#include "browser/BrowserPanel.h"
#include "browser/BrowserPreviewController.h"
#include "editors/sample/SampleEditorContainer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace
{
using K = juce::KeyPress;

// The fixture gives each test a shell of its own at 1600 x 1000, inside the home folder that the
// base fixture provides. The members are declared in dependency order: the engine and the device
// manager are handed to the shell, so they stand before it and are destroyed after it. Tests drive
// the shell through menu numbers, command ids, key presses or the browser's callbacks, then read
// the result back from the store, the settings or the open windows.
class BrowserShellTest : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    // The base fixture comes first because the shell is built and used inside the environment it
    // prepares; TearDown runs the two in the opposite order. The size is set explicitly so that
    // layout and snapshot checks have real bounds to work on.
    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        shell = VirodadTest::makeShell (engine, devices, true);
        shell->setSize (1600, 1000);
    }
    void TearDown() override
    {
        // The shell is destroyed here rather than with the fixture's members, so it is gone before
        // the base fixture takes its environment down. Resetting is harmless if a test has already
        // dropped the shell itself.
        shell.reset();
        ShellHomeFixture::TearDown();
    }

    // Writes half a second of silence (22050 samples at 44100 Hz, mono, 16 bit) into the test's
    // home folder and returns the file. Use a name not yet taken there, since a FileOutputStream
    // on an existing file starts writing at its end.
    juce::File writeWav (const juce::String& name)
    {
        const auto file = home.getChildFile (name);
        juce::WavAudioFormat wav;
        // The writer takes over the raw stream and deletes it. The WAV header is completed when
        // the writer is destroyed at the end of this function, so a caller gets a finished file
        // that can be opened straight away.
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> buffer (1, 22050);
        buffer.clear();
        w->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        return file;
    }
};

TEST_F (BrowserShellTest, TheBrowserColumnListsTheBuiltInDevicesAndKeepsFavourites)
{
    auto& panel = shell->getBrowserPanel();
    EXPECT_TRUE (panel.isVisible());
    EXPECT_GT (panel.getWidth(), 150);
    EXPECT_FALSE (panel.getInstruments().empty());
    EXPECT_FALSE (panel.getEffects().empty());
    auto* root = panel.getTree().getRootItem();
    ASSERT_NE (root, nullptr);
    ASSERT_GE (root->getNumSubItems(), 3);
    EXPECT_EQ (root->getSubItem (0)->getUniqueName(), "instruments-root");

    // The star is checked in two places: the shell's memory and the settings file on disk. The
    // file is read right after the toggle without pumping messages, so saving has to happen inside
    // the call and not on a timer.
    panel.toggleStar ("star:effect:internal-effect:delay");
    EXPECT_TRUE (shell->isFavourite ("star:effect:internal-effect:delay"));
    const auto settings = Virodad::settingsFile().loadFileAsString();
    EXPECT_TRUE (settings.contains ("star:effect:internal-effect:delay")) << "saved with the settings";

    // A picture of the window as the user sees it at start-up.
    root->getSubItem (0)->setOpen (true);
    // Opening the group changes the tree's layout, part of which JUCE does from later messages.
    // Without this pause the snapshot could show the tree as it was before.
    VirodadTest::pumpMessages (100);
    const auto image = shell->createComponentSnapshot (shell->getLocalBounds());
    const auto shot = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory().getChildFile ("screenshots/browser_in_shell.png");
    shot.getParentDirectory().createDirectory();
    EXPECT_TRUE (Virodad::writePngFile (image, shot));
    // The column is painted in the browser's own colour, not left empty (seen
    // through the focus dimming while the tracks area is the active panel).
    const auto b = panel.getBoundsInParent();
    // Panel 1 is the browser. The colour worked out below includes the dimming of an inactive
    // panel, so the comparison would be wrong if the browser had the focus.
    ASSERT_NE (shell->getActivePanel(), 1);
    // The dimming moves the background towards a fixed dark grey by the percentage in the
    // settings: a value of 20 would put the expected colour a fifth of the way there. Reading the
    // setting keeps the test right when the default changes.
    const auto expected = ThemePalette::instance().browser.background.interpolatedWith (
        juce::Colour (40, 40, 45), (float) shell->settingsValues().focusDimPercent / 100.0f);
    // The sample point lies 4 pixels inside the panel's lower left corner. The panel's bounds are
    // relative to its parent but are used as positions in the shell's picture, so this relies on
    // the panel's parent starting at the shell's origin.
    const auto shown = image.getPixelAt (b.getX() + 4, b.getBottom() - 4);
    // The three channel differences are added up and may total 3, which leaves room for rounding
    // in the blend but not for an unpainted area.
    EXPECT_LE (std::abs (shown.getRed() - expected.getRed()) + std::abs (shown.getGreen() - expected.getGreen())
                   + std::abs (shown.getBlue() - expected.getBlue()), 3)
        << shown.toDisplayString (true) << " instead of " << expected.toDisplayString (true);
}

// A search finds a built-in device by what its description says it does,
// where neither its name nor its keywords hold the word.
TEST_F (BrowserShellTest, ABuiltInEffectIsFoundByWordsOfItsDescription)
{
    auto& panel = shell->getBrowserPanel();
    // Collects the names shown under the effects group. The root is fetched again on each call
    // instead of being kept, so a tree that was rebuilt by the search is read in its new state. A
    // missing root or group gives an empty list, which makes the Compressor check fail rather than
    // crash.
    const auto effectsListed = [&]
    {
        juce::StringArray names;
        auto* root = panel.getTree().getRootItem();
        for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
            if (auto* group = root->getSubItem (i); group->getUniqueName() == "effects-root")
            {
                group->setOpen (true);
                for (int k = 0; k < group->getNumSubItems(); ++k)
                    names.add (group->getSubItem (k)->getAccessibilityName());
            }
        return names;
    };
    // "ratio" is in the compressor's description only.
    panel.getSearchBox().setText ("ratio", true);
    // The search box does not filter on each change but after a debounce time, so the test waits
    // that long plus 100 ms. Reading the list earlier would still show the unfiltered effects.
    VirodadTest::pumpMessages (BrowserPanel::searchDebounceMs + 100);
    const auto names = effectsListed();
    EXPECT_TRUE (names.contains ("Compressor")) << names.joinIntoString (", ");
    EXPECT_FALSE (names.contains ("Delay")) << names.joinIntoString (", ");
}

TEST_F (BrowserShellTest, ASampleDoubleClickedInTheBrowserBecomesATrackInOneUndoStep)
{
    const auto wav = writeWav ("Loop 1.wav");
    // The old track count does double duty: it is the number to return to after undo, and also the
    // index of the new track, since that one is appended at the end. With 3 tracks before, the new
    // one has index 3.
    const auto tracks = shell->getStore().getState().tracks.size();
    ASSERT_NE (shell->getBrowserDrops(), nullptr);
    // Calls the panel's callback directly, as a double click on a sample row would, so the path
    // from the callback through the drop controller to the store is tested without depending on
    // where the row is drawn.
    shell->getBrowserPanel().onSampleDoubleClicked (wav);
    const auto& state = shell->getStore().getState();
    ASSERT_EQ (state.tracks.size(), tracks + 1);
    EXPECT_EQ (state.tracks.back().name, "Loop 1");
    EXPECT_EQ (state.trackContents ((int) tracks).size(), 1u);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Create track with sample");
    // One undo has to remove the track together with its clip. If the two were separate steps,
    // this undo would take back just the clip and the track count would stay one too high.
    EXPECT_TRUE (shell->performUndo());
    EXPECT_EQ (shell->getStore().getState().tracks.size(), tracks);
}

TEST_F (BrowserShellTest, EveryDefaultKeyReachesAnExistingCommand)
{
    auto& main = shell->getMainCommands();
    // The totals are pinned on purpose: adding or removing a command, here or among the 62 menu
    // ids below, means changing the number in this test as well.
    EXPECT_EQ (main.getCommands().size(), 75u + 14u); // the application's and the control-surface commands
    // A binding holds a command id as text, so a misspelt or removed id would compile and leave a
    // dead key. Each binding is therefore looked up, the main ones in the shell's own command
    // table and those of the floating windows in the global registry.
    for (const auto& b : main.getBindings())
        EXPECT_TRUE (main.contains (b.commandId)) << b.commandId;
    for (const auto& b : shell->getFloatingWindowCommands().getBindings())
        EXPECT_TRUE (Virodad::CommandRegistry::instance()->contains (b.commandId)) << b.commandId;
    EXPECT_EQ (shell->getMenuCommandIds().size(), 62u);
    for (const auto& [number, id] : shell->getMenuCommandIds())
        EXPECT_TRUE (main.contains (id)) << number;

    // Keys through the shell's own key handling.
    const bool shown = shell->isBrowserVisible();
    EXPECT_TRUE (shell->keyPressed (K ('b', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NE (shell->isBrowserVisible(), shown);
    // The browser was toggled just before this, so the refused Ctrl+Z also shows that hiding or
    // showing a panel leaves no undo step. Returning false is what lets the key go on to another
    // handler.
    EXPECT_FALSE (shell->keyPressed (K ('z', juce::ModifierKeys::commandModifier, 0))) << "nothing to undo: the key travels on";
    const bool loop = shell->getStore().getState().project.isLoopingEnabled;
    EXPECT_TRUE (shell->keyPressed (K (K::numberPadDivide, juce::ModifierKeys(), 0)));
    EXPECT_NE (shell->getStore().getState().project.isLoopingEnabled, loop);
    // The loop switch is a project change and can be undone, so the same key that was refused
    // above is now consumed and restores the earlier value.
    EXPECT_TRUE (shell->keyPressed (K ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (shell->getStore().getState().project.isLoopingEnabled, loop);
}

TEST_F (BrowserShellTest, MenusShowKeysAndRunTheirCommands)
{
    const auto view = shell->getMenuForIndex (2, "View");
    juce::StringArray texts;
    // A menu item carries its label and its key in one string, separated by a tab. The expected
    // texts below must therefore contain both parts exactly.
    for (juce::PopupMenu::MenuItemIterator it (view); it.next();)
        texts.add (it.getItem().text);
    EXPECT_TRUE (texts.contains ("Browser\tCtrl+Shift+B"));
    EXPECT_TRUE (texts.contains ("Command Palette...\tCtrl+Shift+P"));
    EXPECT_EQ (shell->getMenuBarNames(), juce::StringArray ({"File", "Edit", "View", "Settings", "Help"}));

    const bool shown = shell->isBrowserVisible();
    shell->menuItemSelected (848, 2);
    EXPECT_NE (shell->isBrowserVisible(), shown);

    // While the tutorial runs, the File menu shrinks to one item and selected items are ignored.
    // The second 848 would flip the browser back to its first state if it got through, so the
    // unchanged inequality proves that it was blocked.
    shell->tutorialRunning = true;
    const auto blocked = shell->getMenuForIndex (0, "File");
    EXPECT_EQ (blocked.getNumItems(), 1);
    shell->menuItemSelected (848, 2);
    EXPECT_NE (shell->isBrowserVisible(), shown);
    // The flag is cleared again so that the shell is not torn down in tutorial mode.
    shell->tutorialRunning = false;
}

TEST_F (BrowserShellTest, SettingsAndHelpEntriesOpenTheirWindows)
{
    // Each entry opens one more dialog window of the shell's, titled as the user reads it.
    const struct
    {
        int menuNumber;
        const char* title;
    } cases[] = {{953, "Image Effects Test (Gin gin_graphics)"}, {950, "About"}, {960, "Third-Party Licenses"},
                 {954, "User Manual"},  {957, "Send Feedback"}, {958, "Support"}, {103, "Export Audio"},
                 {952, "Keyboard Piano"}};
    // Counts the entries that still point to a window. The list keeps weak pointers, and those
    // turn null when a window is deleted, so the plain size of the list would also count windows
    // closed in earlier rounds.
    const auto liveWindows = [this]
    {
        const auto& windows = shell->getOpenDialogWindows();
        return std::count_if (windows.begin(), windows.end(), [] (const auto& w) { return w != nullptr; });
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        const auto before = liveWindows();
        // The same menu index is passed for each case, although Export Audio belongs to the File
        // menu; the item number is what selects the action.
        shell->menuItemSelected (c.menuNumber, 4);
        VirodadTest::pumpMessages (20);
        // This must stop the test on failure: the next line takes the last entry as the new
        // window, which is right only if one was really added.
        ASSERT_EQ (liveWindows(), before + 1);
        auto* window = dynamic_cast<juce::DialogWindow*> (shell->getOpenDialogWindows().back().get());
        ASSERT_NE (window, nullptr);
        // Only the start of the title is compared, so a window may append further text to its
        // name.
        EXPECT_TRUE (window->getName().startsWith (c.title)) << window->getName();
        // Deleting the window here closes it without its buttons and turns its entry in the
        // shell's list null, so the next round starts from a clean count.
        delete window;
    }
    const bool piano = shell->getMainCommands().execute ("settings.toggleKeyboardPiano").succeeded;
    EXPECT_TRUE (piano);
}

// The About text sends the reader to the licences by the Help menu's own words.
TEST_F (BrowserShellTest, TheAboutTextNamesTheLicencesItemAsTheHelpMenuDoes)
{
    juce::String licencesItem;
    const auto help = shell->getMenuForIndex (4, "Help");
    // The label is read from the live menu rather than written out here, so renaming the menu item
    // without changing the About text makes the test fail. The cut at the tab drops a key text if
    // there is one and otherwise keeps the whole label.
    for (juce::PopupMenu::MenuItemIterator it (help); it.next();)
        if (it.getItem().itemID == 960)
            licencesItem = it.getItem().text.upToFirstOccurrenceOf ("\t", false, false);
    ASSERT_TRUE (licencesItem.isNotEmpty());

    shell->menuItemSelected (950, 4);
    VirodadTest::pumpMessages (20);
    ASSERT_FALSE (shell->getOpenDialogWindows().empty());
    // Ownership moves to the test, so the window is deleted even when one of the assertions below
    // returns early. The shell's list has just a weak pointer and does not delete it a second
    // time.
    std::unique_ptr<juce::Component> window (shell->getOpenDialogWindows().back().get());
    auto* about = dynamic_cast<juce::DialogWindow*> (window.get());
    ASSERT_NE (about, nullptr);
    auto* content = dynamic_cast<Virodad::MarkdownDocumentDialogContent*> (about->getContentComponent());
    ASSERT_NE (content, nullptr);
    // The Markdown source may break a line inside the menu path, for example after "Help >".
    // Turning line breaks into spaces lets the search find the path in either case.
    const auto text = content->getView().getMarkdown().replace ("\n", " ");
    EXPECT_TRUE (text.contains ("Help > " + licencesItem)) << text;
    EXPECT_FALSE (text.contains ("Open-Source Licences")) << text;
}

// A document may carry one action button; pressing it runs the caller's action
// and leaves the document open. Without an action there is no button.
TEST_F (BrowserShellTest, ADocumentsActionButtonRunsItsAction)
{
    // Looks at the direct children of the content and skips hidden buttons, so a button that
    // exists but is not shown counts as absent, which is what a user would see.
    const auto buttonsOf = [] (juce::Component& content)
    {
        std::vector<juce::TextButton*> out;
        for (auto* child : content.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->isVisible())
                out.push_back (b);
        return out;
    };

    // The counter is declared before the window because the button's action holds a reference to
    // it; this way it outlives the window on each way out of the test.
    int presses = 0;
    std::unique_ptr<juce::DialogWindow> window (
        shell->showMarkdownDocument ("Release Notes", "What is new", "Version 2", "# New\n\nMore.\n", true,
                                     "Open Folder", [&presses] { ++presses; }));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Release Notes");
    auto* content = window->getContentComponent();
    ASSERT_NE (content, nullptr);
    const auto buttons = buttonsOf (*content);
    ASSERT_EQ (buttons.size(), 1u);
    EXPECT_EQ (buttons[0]->getButtonText(), "Open Folder");
    EXPECT_GT (buttons[0]->getWidth(), 0);
    buttons[0]->triggerClick();
    // triggerClick does not press the button at once but posts a message, so the action runs only
    // while messages are pumped. The exact comparison with 1 also means that a doubled call would
    // not be accepted.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return presses == 1; }, 2000));
    EXPECT_TRUE (window->isVisible());

    std::unique_ptr<juce::DialogWindow> plain (shell->showMarkdownDocument ("Plain", "Plain", {}, "text", false));
    ASSERT_NE (plain, nullptr);
    EXPECT_TRUE (buttonsOf (*plain->getContentComponent()).empty());
}

// File > Export to audio: once the file is written its report comes up (not
// the status line, where a path is cut off) and the export's window closes.
TEST_F (BrowserShellTest, AFinishedAudioExportReportsItsFileAndClosesItsWindow)
{
    juce::String report;
    juce::StringArray reported;
    // The hook receives what the report would tell the user, both the message and the list of
    // files, so the test can compare them as plain values.
    shell->exportReportHook = [&] (const juce::String& message, const juce::StringArray& files)
    {
        report = message;
        reported = files;
    };
    shell->menuItemSelected (103, 0);
    VirodadTest::pumpMessages (20);
    ASSERT_FALSE (shell->getOpenDialogWindows().empty());
    // The export closes and deletes its own window, so the test may only watch it here. Holding it
    // in a unique_ptr, as other tests do, would delete it twice; the weak reference turns null
    // once it has gone.
    juce::WeakReference<juce::Component> window (shell->getOpenDialogWindows().back().get());
    auto* dialogWindow = dynamic_cast<juce::DialogWindow*> (window.get());
    ASSERT_NE (dialogWindow, nullptr);
    auto* dialog = dynamic_cast<ExportWavDialog*> (dialogWindow->getContentComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->outputChooserPattern(), "*.wav") << "the chosen format, which the rendered-audio export writes";
    // The "Exports" folder is not made by the test, so the export itself has to create it for the
    // file check below to pass.
    const auto target = home.getChildFile ("Exports").getChildFile ("Mix.wav");
    // The path is set without a change notification, so the dialog has to read the editor's text
    // when rendering starts and cannot rely on having been told of an edit.
    dialog->pathEditor.setText (target.getFullPathName(), false);
    dialog->renderButton.triggerClick();
    // Rendering ends at an unknown time, so the test pumps messages until the hook has been
    // called, for at most 20 seconds. A fixed pause would be either slow or unreliable.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return report.isNotEmpty(); }, 20000));
    EXPECT_EQ (report, "Exported:\n" + target.getFullPathName());
    EXPECT_EQ (reported, juce::StringArray (target.getFullPathName()));
    EXPECT_TRUE (target.existsAsFile());
    // The closing is waited for separately, because the window may go in a later message than the
    // one that delivers the report.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return window.get() == nullptr; }, 2000))
        << "the finished export's window stays open";
    EXPECT_FALSE (shell->getStatusLabel().getText().contains ("Exported")) << shell->getStatusLabel().getText();
}

// The File menu's fixed key texts stay what they are when the user rebinds
// the command; a numbered item shows the command's current key.
TEST_F (BrowserShellTest, TheFileMenusFixedKeyTextsStayWhenTheCommandIsRebound)
{
    // Builds the menu afresh on each call, so a text read after a rebinding reflects the new
    // state. An unknown id gives "missing", which shows up clearly in a failed comparison.
    const auto textOf = [this] (int id)
    {
        const auto menu = shell->getMenuForIndex (0, "File");
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == id)
                return it.getItem().text;
        return juce::String ("missing");
    };
    EXPECT_EQ (textOf (103), "Export to audio...\tCtrl+R");
    auto& commands = shell->getMainCommands();
    // The old bindings are removed before the new key is added, since adding a key alone would
    // leave the command with both.
    commands.removeBindingsFor ("file.exportAudio");
    commands.addKeyBinding (juce::KeyPress ('e', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0),
                            "file.exportAudio");
    commands.removeBindingsFor ("file.exportMidi");
    commands.addKeyBinding (juce::KeyPress ('m', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0),
                            "file.exportMidi");
    EXPECT_EQ (textOf (103), "Export to audio...\tCtrl+R") << "a fixed text";
    EXPECT_EQ (textOf (109), "Project Info...\tF11");
    EXPECT_TRUE (textOf (105).endsWith ("\tCtrl+Shift+M")) << textOf (105) << ": a numbered item follows its command";
}

TEST_F (BrowserShellTest, TheSettingsAndHelpMenusListTheirItemsInOrderAndTheSubmenusSetThePiano)
{
    // Turns a menu into a list that can be compared in one go: separators are skipped, key texts
    // cut off, and a disabled item gets " (off)" appended. The lists below thus check names, order
    // and that the items are enabled.
    const auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (!item.isSeparator)
                texts.add (item.text.upToFirstOccurrenceOf ("\t", false, false) + (item.isEnabled ? "" : " (off)"));
        }
        return texts;
    };
    // The File menu offers its fixed list, in order.
    EXPECT_EQ (
        itemsOf (shell->getMenuForIndex (0, "File")),
        juce::StringArray ({"New Project", "Open Project...", "Save Project", "Save Project As...", "Project Info...",
                            "Open Project folder in OS", "Recent Projects", "Import MIDI or clip file...",
                            "Send SysEx to Device...", "Import audio / stems...", "Import project (.dawproject)...",
                            "Import project (.rpp)...", "Export to audio...", "Export to MIDI...",
                            "Export selected clips as MIDI...", "Export project as .dawproject...", "Exit"}));
    const auto help = shell->getMenuForIndex (4, "Help");
    EXPECT_EQ (itemsOf (help),
               juce::StringArray ({"User manual", "Keyboard Piano", "Tutorial", "News", "Check for Updates...", "Send Feedback...",
                                   "Support...", "License Agreement (EULA)", "Third-Party Licenses", "About"}));
    const auto settingsMenu = shell->getMenuForIndex (3, "Settings");
    EXPECT_EQ (itemsOf (settingsMenu), juce::StringArray ({"Audio Settings...", "MIDI Settings...", "Plugins...", "OpenGL renderer (experimental)",
                                             "Enable keyboard piano", "Keyboard transposing", "Keyboard velocity",
                                             "Keyboard piano layout", "Preferences..."}));

    // Transposition 922 + n, velocity 980 + v / 10, layouts 906 and 907.
    shell->menuItemSelected (922 - 5, 3);
    EXPECT_EQ (shell->getTypingPiano().getTranspose(), -5);
    EXPECT_EQ (shell->settingsValues().kbTransposeSemitones, -5);
    shell->menuItemSelected (980 + 7, 3);
    EXPECT_EQ (shell->getTypingPiano().getVelocity(), 70);
    shell->menuItemSelected (907, 3);
    EXPECT_EQ (shell->settingsValues().kbLayout, "pianoRow");

    // The ticks follow.
    const auto ticked = [&] (const juce::String& submenu)
    {
        const auto menu = shell->getMenuForIndex (3, "Settings");
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == submenu && it.getItem().subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                    if (sub.getItem().isTicked)
                        return sub.getItem().text;
        return juce::String();
    };
    EXPECT_EQ (ticked ("Keyboard transposing"), "-5");
    EXPECT_EQ (ticked ("Keyboard velocity"), "70");
    EXPECT_EQ (ticked ("Keyboard piano layout"), "Piano row (Ableton, Logic)");
    shell->menuItemSelected (922, 3);
    EXPECT_EQ (ticked ("Keyboard transposing"), "Off");

    // The toolbar's call-out sends the same items: octave, transpose, velocity.
    auto popup = shell->makeKeyboardSettingsPopup();
    EXPECT_EQ (popup->getBox (Virodad::KbSetting::velocity).getText(), "70");
    // The ids in the boxes are not the values. Octave id 6 is octave 5, transpose id 10 is -3 (13
    // would be no transposition), and velocity id 11 is 110. The synchronous notification makes
    // the change arrive before the checks below, with no message pumping.
    popup->getBox (Virodad::KbSetting::octave).setSelectedId (6, juce::sendNotificationSync);
    popup->getBox (Virodad::KbSetting::transpose).setSelectedId (10, juce::sendNotificationSync);
    popup->getBox (Virodad::KbSetting::velocity).setSelectedId (11, juce::sendNotificationSync);
    EXPECT_EQ (shell->getTypingPiano().getOctave(), 5);
    EXPECT_EQ (ticked ("Keyboard transposing"), "-3");
    EXPECT_EQ (ticked ("Keyboard velocity"), "110");
    popup->setBounds (popup->getLocalBounds());
    const auto image = popup->createComponentSnapshot (popup->getLocalBounds());
    const auto shot = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory().getChildFile ("screenshots/keyboard_settings_popup.png");
    shot.getParentDirectory().createDirectory();
    Virodad::writePngFile (image, shot);
    // A pop-up left open after the shell went changes nothing.
    shell.reset();
    popup->getBox (Virodad::KbSetting::octave).setSelectedId (2, juce::sendNotificationSync);
}

TEST (KeyboardSettingsPopup, ChangesBecomeTheSettingsMenusItems)
{
    using Virodad::KbSetting;
    // The table covers rounding and limits. Velocity 127 is divided by ten and cut to 12, giving
    // 980 + 12 = 992, and 5 becomes 0, giving 980. Transpose 20 is held at 12, giving 922 + 12 =
    // 934. Octaves outside the range are held at its ends, so 9 gives 1206 and -1 gives 1200.
    const struct
    {
        KbSetting setting;
        int value, item;
    } cases[] = {{KbSetting::velocity, 127, 992}, {KbSetting::velocity, 5, 980}, {KbSetting::velocity, 70, 987},
                 {KbSetting::transpose, 20, 934}, {KbSetting::transpose, -3, 919}, {KbSetting::octave, 9, 1206},
                 {KbSetting::octave, -1, 1200}};
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::kbSettingsMenuItem (c.setting, c.value), c.item) << c.value;
}

// A click on a sample or a MIDI file in the browser acts from a later message,
// not inside the browser's click: the browser becomes the active panel, then
// the preview runs.
TEST_F (BrowserShellTest, ABrowserFileClickTakesTheFocusAndPreviewsFromALaterMessage)
{
    auto& panel = shell->getBrowserPanel();
    const auto wav = writeWav ("Click.wav");
    const auto mid = home.getChildFile ("Click.mid");
    {
        juce::MidiMessageSequence seq;
        // A single note from tick 0 to tick 240, which is half a quarter note at 480 ticks per
        // quarter: a small file, but one with something in it to play.
        seq.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
        seq.addEvent (juce::MidiMessage::noteOff (1, 60), 240.0);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (seq);
        // The stream lives in this inner block so that it is flushed and closed before the browser
        // is asked to open the file.
        juce::FileOutputStream out (mid);
        ASSERT_TRUE (midi.writeTo (out));
    }
    const struct
    {
        const char* name;
        std::function<void()> click;
    } cases[]{
        {"sample", [&] { panel.onSampleClicked (wav); }},
        {"MIDI file", [&] { panel.onMidiClicked (mid); }},
    };
    for (const auto& c : cases)
    {
        // The focus is put back to panel 0 in each round; otherwise the second case would start
        // with the browser already active and prove nothing.
        shell->setActivePanel (0);
        ASSERT_EQ (shell->getActivePanel(), 0) << c.name;
        c.click();
        // Checked before messages are pumped, so this catches a callback that moves the focus
        // directly instead of posting the work.
        EXPECT_EQ (shell->getActivePanel(), 0) << c.name << ": nothing happens inside the browser's click";
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getActivePanel() == 1; }, 2000)) << c.name;
    }
    // This runs after both rounds, so the sample has to stay loaded through the later click on the
    // MIDI file as well.
    EXPECT_TRUE (shell->getBrowserPreviews()->isSamplePreviewLoaded()) << "the sample was previewed after the focus moved";
}

// The undo history command brings a hidden browser back on its project page.
TEST_F (BrowserShellTest, TheUndoHistoryCommandShowsTheBrowsersProjectPage)
{
    // The command toggles, so it is sent only when the browser is visible; unconditionally it
    // would show a hidden browser instead of hiding it. Together with the switch to the Library
    // page this makes both results below real changes.
    if (shell->isBrowserVisible())
        shell->getMainCommands().execute ("view.toggleBrowser");
    shell->getBrowserPanel().setMode (BrowserPanel::Library);
    shell->getMainCommands().execute ("edit.showUndoHistory");
    EXPECT_TRUE (shell->isBrowserVisible());
    EXPECT_EQ (shell->getActivePanel(), 1);
    EXPECT_EQ (shell->getBrowserPanel().getMode(), (int)BrowserPanel::Project);
}

TEST_F (BrowserShellTest, ThePaletteListsEnabledCommandsAndRunsTheChosenOne)
{
    shell->getMainCommands().execute ("view.commandPalette");
    auto* palette = shell->getCommandPalette();
    ASSERT_NE (palette, nullptr);
    EXPECT_TRUE (palette->isVisible());
    // A lower limit and not an exact count, because the palette leaves out commands that are
    // disabled at the moment, and that depends on the shell's state.
    EXPECT_GE (palette->getItems().size(), 74u);
    palette->setQuery ("brows");
    ASSERT_FALSE (palette->getMatches().empty());
    // A match does not hold the command but its index in the full item list, so the id is found by
    // going back through getItems().
    EXPECT_EQ (palette->getItems()[(size_t) palette->getMatches()[0].item].id, "view.toggleBrowser");

    const auto image = shell->createComponentSnapshot (shell->getLocalBounds());
    const auto shot = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory().getChildFile ("screenshots/command_palette.png");
    shot.getParentDirectory().createDirectory();
    Virodad::writePngFile (image, shot);

    // The state is read before Return is pressed, so the difference below can only come from the
    // chosen command having run. The palette also has to close itself.
    const bool shown = shell->isBrowserVisible();
    palette->handleKey (K (K::returnKey));
    EXPECT_FALSE (palette->isVisible());
    EXPECT_NE (shell->isBrowserVisible(), shown);
}
} // namespace

namespace
{
TEST_F (BrowserShellTest, ARebindingIsSavedAndTakenAtTheNextStart)
{
    const K f7 (K::F7Key, juce::ModifierKeys(), 0);
    shell->getShortcuts().setBinding ("view.toggleBrowser", f7);
    EXPECT_TRUE (Virodad::settingsFile().loadFileAsString().contains ("view.toggleBrowser"));
    // The first shell is destroyed before the second is made, as both use the same engine and
    // device manager. The new shell can know the F7 binding only from the saved settings, which
    // stands in for a restart of the application.
    shell.reset();
    shell = VirodadTest::makeShell (engine, devices, true);
    shell->setSize (1600, 1000);
    EXPECT_EQ (shell->getShortcuts().findBinding ("view.toggleBrowser"), f7);
    const bool shown = shell->isBrowserVisible();
    EXPECT_TRUE (shell->keyPressed (f7));
    EXPECT_NE (shell->isBrowserVisible(), shown);
    // The binding replaces the default instead of adding to it: the old key must no longer be
    // consumed, or both would toggle the browser.
    EXPECT_FALSE (shell->keyPressed (K ('b', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
}
} // namespace

#include "dialogs/preferences/PreferencesDialog.h"
#include "widgets/KeyboardShortcutsEditor.h"

namespace
{
// The Preferences window's "Shortcuts" page edits the shell's own bindings:
// a key recorded there is saved and runs its command from the shell's keys.
TEST_F (BrowserShellTest, TheShortcutsPageOfThePreferencesRebindsTheShellsKeys)
{
    shell->menuItemSelected (903, 4);
    VirodadTest::pumpMessages (20);
    ASSERT_FALSE (shell->getOpenDialogWindows().empty());
    std::unique_ptr<juce::DialogWindow> window (dynamic_cast<juce::DialogWindow*> (shell->getOpenDialogWindows().back().get()));
    ASSERT_NE (window, nullptr);
    auto* prefs = dynamic_cast<PreferencesDialog*> (window->getContentComponent());
    ASSERT_NE (prefs, nullptr);
    auto* editor = prefs->getShortcutsEditor();
    ASSERT_NE (editor, nullptr);
    // The shortcuts editor exists as soon as the dialog is made but stays hidden until its page is
    // selected. It and the general settings panel take turns, so each page change has to show one
    // and hide the other.
    EXPECT_FALSE (editor->isVisible());
    prefs->selectPage ("keyboardShortcuts");
    EXPECT_EQ (prefs->getCurrentPageId(), "keyboardShortcuts");
    EXPECT_TRUE (editor->isVisible());
    EXPECT_FALSE (prefs->getPanel().isVisible());
    EXPECT_GE (editor->getShownCommandIds().size(), 74);

    auto& panel = editor->getDetailPanel();
    // Records a key as a user would: select the command, press Record, then press the key. The
    // button click is delivered by message, so the helper waits until the panel listens; a key
    // sent sooner would not be captured. The assertion inside leaves just this helper, not the
    // test, so the checks after each call matter.
    const auto recordKey = [&] (const juce::String& id, const K& key)
    {
        editor->selectCommand (id);
        ASSERT_EQ (editor->getSelectedCommandId(), id);
        panel.recordButton.triggerClick();
        VirodadTest::pumpMessagesUntil ([&] { return panel.isListening(); }, 1000);
        panel.getCaptureBox().keyPressed (key);
    };

    const K f7 (K::F7Key, juce::ModifierKeys(), 0);
    recordKey ("view.toggleBrowser", f7);
    EXPECT_EQ (shell->getShortcuts().findBinding ("view.toggleBrowser"), f7);
    EXPECT_TRUE (Virodad::settingsFile().loadFileAsString().contains ("view.toggleBrowser"));
    const bool shown = shell->isBrowserVisible();
    EXPECT_TRUE (shell->keyPressed (f7));
    EXPECT_NE (shell->isBrowserVisible(), shown);

    // Another command's key is taken only through "Reassign".
    const auto saveKey = shell->getShortcuts().findBinding ("file.save");
    // Key code 0 means that a command has no key. Saving must have one here, since without it
    // there would be no conflict to test.
    ASSERT_NE (saveKey.getKeyCode(), 0);
    recordKey ("view.toggleBrowser", saveKey);
    EXPECT_TRUE (panel.conflictShown);
    EXPECT_TRUE (panel.conflictMessage.contains ("is used by")) << panel.conflictMessage;
    // While the conflict is shown nothing has been changed yet: the browser command keeps F7 until
    // the user confirms.
    EXPECT_EQ (shell->getShortcuts().findBinding ("view.toggleBrowser"), f7);
    panel.reassignButton.triggerClick();
    VirodadTest::pumpMessagesUntil ([&] { return !panel.conflictShown; }, 1000);
    EXPECT_EQ (shell->getShortcuts().findBinding ("view.toggleBrowser"), saveKey);
    // Reassigning moves the key. The command that had it is left with none, so one key press
    // cannot mean two commands.
    EXPECT_EQ (shell->getShortcuts().findBinding ("file.save").getKeyCode(), 0);
    const bool before = shell->isBrowserVisible();
    EXPECT_TRUE (shell->keyPressed (saveKey));
    EXPECT_NE (shell->isBrowserVisible(), before);

    prefs->selectPage ("sampleRecording");
    EXPECT_FALSE (editor->isVisible());
    EXPECT_TRUE (prefs->getPanel().isVisible());
    EXPECT_EQ (prefs->getTitleLabel().getText(), "Sample recording");
}
TEST_F (BrowserShellTest, TheKeyboardPianoWindowSetsTheTypingKeyboardsLayout)
{
    // Two rows must be the starting layout; otherwise the later switch to "pianoRow" might not be
    // a change at all.
    ASSERT_EQ (shell->settingsValues().kbLayout, "twoRows");
    ASSERT_TRUE (shell->getMainCommands().execute ("help.keyboardPiano").succeeded);
    VirodadTest::pumpMessages (20);
    ASSERT_FALSE (shell->getOpenDialogWindows().empty());
    std::unique_ptr<juce::DialogWindow> window (dynamic_cast<juce::DialogWindow*> (shell->getOpenDialogWindows().back().get()));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Keyboard Piano");
    EXPECT_FALSE (window->isResizable());
    auto* piano = dynamic_cast<KeyboardPianoDialogContent*> (window->getContentComponent());
    ASSERT_NE (piano, nullptr);
    EXPECT_EQ (piano->getLayout(), Virodad::TypingKeyboard::twoRows);
    EXPECT_EQ (piano->getLayoutBox().getSelectedId(), 1);

    // The box ids start at 1 while the layouts start at 0, so id 2 selects layout 1, the piano
    // row. One selection has to reach the settings value, the live typing piano and the file on
    // disk.
    piano->getLayoutBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (shell->settingsValues().kbLayout, "pianoRow");
    EXPECT_EQ (shell->getTypingPiano().getLayout(), 1) << "the real typing keyboard follows";
    EXPECT_TRUE (Virodad::settingsFile().loadFileAsString().contains ("pianoRow")) << "saved at once";

    // A layout set elsewhere is the one the window opens with next time.
    window.reset();
    shell->menuItemSelected (906, 3);
    ASSERT_TRUE (shell->getMainCommands().execute ("help.keyboardPiano").succeeded);
    VirodadTest::pumpMessages (20);
    std::unique_ptr<juce::DialogWindow> again (dynamic_cast<juce::DialogWindow*> (shell->getOpenDialogWindows().back().get()));
    ASSERT_NE (again, nullptr);
    auto* second = dynamic_cast<KeyboardPianoDialogContent*> (again->getContentComponent());
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getLayout(), Virodad::TypingKeyboard::twoRows);
}
// The feedback form from the Help command: "Send Feedback", the confirming
// button, wears the accent dialog style and "Cancel" the neutral one.
TEST_F (BrowserShellTest, TheFeedbackFormsSendButtonWearsTheAccent)
{
    ASSERT_TRUE (shell->getMainCommands().execute ("help.sendFeedback").succeeded);
    VirodadTest::pumpMessages (20);
    ASSERT_FALSE (shell->getOpenDialogWindows().empty());
    std::unique_ptr<juce::DialogWindow> window (dynamic_cast<juce::DialogWindow*> (shell->getOpenDialogWindows().back().get()));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Send Feedback");
    auto* form = window->getContentComponent();
    ASSERT_NE (form, nullptr);
    const auto& palette = ThemePalette::instance();
    // These two colours repeat the dialog style's formula. An accent with brightness 0.8 and
    // saturation 0.5 becomes 0.36 and 0.6, a darker and fuller tone. A deliberate change of the
    // style has to be made here too.
    const auto accent = palette.accent.primary.withMultipliedBrightness (0.45f).withMultipliedSaturation (1.2f);
    const auto neutral = palette.dialog.background.brighter (0.06f);
    // Counts the buttons that were compared. Without it the test would pass on a form with no
    // buttons, as the loop would simply check nothing.
    int checked = 0;
    for (auto* child : form->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            const bool send = button->getButtonText() == "Send Feedback";
            EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), send ? accent : neutral)
                << button->getButtonText();
            EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId),
                       send ? palette.dialog.okButtonText : palette.dialog.subduedText)
                << button->getButtonText();
            ++checked;
        }
    EXPECT_EQ (checked, 2);
}
TEST_F (BrowserShellTest, TheAddTrackDialogsInstrumentButtonOpensTheInstrumentSelector)
{
    // Searches a component and its descendants depth first. The lambda calls itself, so it needs a
    // named std::function that it captures by reference; an auto variable could not be used inside
    // its own initialiser.
    const std::function<InstrumentSelectorComponent* (juce::Component&)> findPicker =
        [&findPicker] (juce::Component& c) -> InstrumentSelectorComponent*
    {
        if (auto* p = dynamic_cast<InstrumentSelectorComponent*> (&c))
            return p;
        for (auto* child : c.getChildren())
            if (auto* p = findPicker (*child))
                return p;
        return nullptr;
    };
    // The selector opens in a call-out that may be a desktop window of its own, outside the shell,
    // so the search starts from each component on the desktop. A null result means that it is
    // closed, which lets the waits below use it for both opening and closing.
    const auto openPicker = [&findPicker]() -> InstrumentSelectorComponent*
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* p = findPicker (*desktop.getComponent (i)))
                return p;
        return nullptr;
    };

    ASSERT_TRUE (shell->getMainCommands().execute ("track.addDialog").succeeded);
    VirodadTest::pumpMessages (20);
    ASSERT_FALSE (shell->getOpenDialogWindows().empty());
    // OK deletes this window, so it is held by a SafePointer that then turns null, and not by an
    // owner that would delete it again.
    juce::Component::SafePointer<juce::DialogWindow> window (
        dynamic_cast<juce::DialogWindow*> (shell->getOpenDialogWindows().back().get()));
    ASSERT_NE (window, nullptr);
    auto* dialog = dynamic_cast<AddTrackDialog*> (window->getContentComponent());
    ASSERT_NE (dialog, nullptr);
    dialog->pickTile (0);
    EXPECT_EQ (dialog->instrumentButtonRef().getButtonText(), "(None)");

    dialog->instrumentButtonRef().triggerClick();
    VirodadTest::pumpMessagesUntil ([&] { return openPicker() != nullptr; }, 3000);
    auto* picker = openPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_NE (picker->findParentComponentOfClass<juce::CallOutBox>(), nullptr);
    const auto& entries = picker->getEntries();
    const auto first = std::find_if (entries.begin(), entries.end(), [] (const auto& e) { return e.kind == 2; });
    ASSERT_NE (first, entries.end()) << "the built-in instruments are offered";
    // The label is copied because the entries belong to the picker, which is gone by the time the
    // call-out has closed.
    const auto label = first->label;
    // The choice is made with the entry's own itemIndex and not with its position in the list, as
    // the list also holds entries of other kinds.
    picker->itemChosen (first->itemIndex);
    EXPECT_EQ (dialog->instrumentButtonRef().getButtonText(), label);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return openPicker() == nullptr; }, 3000)) << "the call-out closes";

    const auto tracks = shell->getStore().getState().tracks.size();
    dialog->okButtonRef().triggerClick();
    // The click on OK works through messages, so the test waits until the track count has grown.
    // The exact count is asserted afterwards, which also catches a track that was added twice.
    VirodadTest::pumpMessagesUntil ([&] { return shell->getStore().getState().tracks.size() > tracks; }, 3000);
    ASSERT_EQ (shell->getStore().getState().tracks.size(), tracks + 1);
    const auto undo = shell->getStore().getUndoLabels();
    EXPECT_EQ (undo[undo.size() - 1], "Add track");
    VirodadTest::pumpMessages (20);
    EXPECT_EQ (window, nullptr) << "OK closes the dialog";
    // Does nothing when OK has closed the dialog, since the pointer is then null. If that check
    // failed, this removes the window that was left over.
    delete window.getComponent();
}
} // namespace

#include "Common/BrowserClock.h"
#include "support/MouseEvents.h"

namespace
{
// A folder of the browser opens or closes on a single click, but a click
// within 219 ms of the last accepted one is taken as the same gesture; the
// browser's clock decides.
TEST_F (BrowserShellTest, AFolderClickedAgainWithin219MillisecondsStaysAsItIs)
{
    juce::uint32 clock = 50000;
    // The clock function is shared by the whole program and here refers to a local variable, so it
    // has to be reset at the end of the test, before that variable goes out of scope.
    BrowserClock::nowMs = [&clock] { return clock; };
    auto& panel = shell->getBrowserPanel();
    auto* root = panel.getTree().getRootItem();
    ASSERT_NE (root, nullptr);
    auto* folder = root->getSubItem (0);
    ASSERT_NE (folder, nullptr);
    // The folder starts closed whatever the browser's default is, so the first accepted click has
    // to open it.
    folder->setOpen (false);
    const auto click = [&]
    {
        folder->itemClicked (VirodadTest::mouseEventOn (panel.getTree(), {20.0f, 5.0f},
                                                        juce::ModifierKeys::leftButtonModifier, 1));
    };
    struct Step { juce::uint32 at; bool open; };
    // The steps test both sides of the limit. 50219 is 219 ms after the first click and ignored;
    // 50439 is 439 ms after it and closes the folder. 50500 comes 61 ms later and is ignored.
    // 50659 is 220 ms after 50439 and accepted, though just 159 ms after 50500, so an ignored
    // click must not restart the waiting time.
    for (const auto& step : {Step {50000, true}, Step {50219, true}, Step {50439, false}, Step {50500, false},
                             Step {50659, true}})
    {
        SCOPED_TRACE (step.at);
        clock = step.at;
        click();
        EXPECT_EQ (folder->isOpen(), step.open);
    }
    BrowserClock::nowMs = nullptr;
}
} // namespace
