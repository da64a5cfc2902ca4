/*
 * Runs the shortcuts editor on a small registry of two command sets, a main one without a context
 * name and one for the piano roll. The editor lists and searches the commands; its detail panel
 * records a key for the selected one and writes it to the registry, or shows a conflict when
 * another command of the same context has the key. The tests compare the panel's state with the
 * registry's bindings after each step. Button clicks, search notices and dialogs arrive through
 * the message queue, so the tests pump messages until the expected state appears. Files are
 * written to and read from a temporary folder.
 */
#include "widgets/KeyboardShortcutsEditor.h"
#include "widgets/ThemedDialog.h"

#include "DialogTestWindows.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::CommandSet;
using Virodad::KeyboardShortcutsEditor;
using Virodad::ShortcutRegistry;
using K = juce::KeyPress;
// JUCE's command modifier is Ctrl on Windows and Linux and Cmd on macOS.
constexpr int ctrl = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;

// The text character is left at 0, which matches any in JUCE's comparison. Letter codes also
// compare without regard to case, so key ('Q', shift) equals key ('q', shift).
K key (int code, int mods = 0) { return K (code, juce::ModifierKeys (mods), 0); }
// The tests bind keys but never run a command, so an action returning an empty value will do.
CommandSet::Action none() { return [] (const juce::var&) { return juce::var(); }; }

juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden");
}

// The registry is given pointers to the sets and the editor a reference to the registry. The
// members are declared in that order, so they are destroyed the other way round and nothing
// outlives what it refers to.
struct ShortcutsEditor : ::testing::Test
{
    CommandSet main, roll;
    ShortcutRegistry registry;
    std::unique_ptr<KeyboardShortcutsEditor> editor;
    int changes = 0;

    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows();
        ThemePalette::resetToDefaultsForTesting();
        // Copy and Mixer start without a key: Copy gets a reserved one below, while Mixer has
        // neither a key nor a default.
        main.add ({"file.save", "Save Project", "File"}, {key ('s', ctrl)}, none());
        main.add ({"edit.undo", "Undo", "Edit"}, {key ('z', ctrl)}, none());
        main.add ({"edit.copy", "Copy", "Edit"}, {}, none());
        main.add ({"view.editor", "Show Editor", "View"}, {key ('e')}, none());
        main.add ({"view.mixer", "Mixer", "View"}, {}, none());
        roll.add ({"pianoroll.quantize", "Quantize", "Piano Roll"}, {key ('q')}, none());
        // Keys clash only within a context. With an empty name here and "pianoroll" below, Q can
        // serve both sets.
        registry.registerSet (&main, {});
        registry.registerSet (&roll, "pianoroll");
        // Must follow the filling and registering of the sets, because the keys bound at this
        // moment become the defaults that "Reset to default" goes back to.
        registry.captureDefaults();
        // A reserved key belongs to the command without being a binding in its set; it is shown
        // and searched, but can't be changed or taken.
        registry.addReservedKey ("edit.copy", key ('c', ctrl));
        registry.onChanged = [this] { ++changes; };
        editor = std::make_unique<KeyboardShortcutsEditor> (registry);
        editor->setSize (720, 460);
    }

    void TearDown() override
    {
        // The editor goes before the registry it refers to. Closing the dialogs keeps one that a
        // failed test left open from being found by the next.
        editor.reset();
        DialogTest::closeAll();
    }

    KeyboardShortcutsEditor::DetailPanel& panel() { return editor->getDetailPanel(); }

    // Selects a command, starts recording and hands the key straight to the capture box, so no
    // keyboard focus is needed. A failed ASSERT leaves only this helper, not the calling test, so
    // callers check the outcome themselves.
    void record (const juce::String& id, const K& k)
    {
        editor->selectCommand (id);
        panel().recordButton.triggerClick();
        // triggerClick only posts the click; listening starts once the message is handled.
        VirodadTest::pumpMessagesUntil ([this] { return panel().isListening(); }, 1000);
        ASSERT_TRUE (panel().isListening());
        ASSERT_EQ (panel().recordButton.getButtonText(), "Stop");
        panel().getCaptureBox().keyPressed (k);
    }

    // Returns an empty string while no message dialog is open, so a wait loop can poll it until
    // the dialog appears.
    juce::String lastMessage()
    {
        auto* m = DialogTest::lastOpened<Virodad::ThemedDialog::detail::MessageDialogContent>();
        return m != nullptr ? m->message.getText() : juce::String();
    }
};

TEST_F (ShortcutsEditor, ListsCommandsByCategoryAndSearchesLabelsCategoriesAndKeys)
{
    // Sorted by category, then by label and not by id: "Mixer" comes before "Show Editor",
    // although view.editor would precede view.mixer.
    EXPECT_EQ (editor->getShownCommandIds(),
               juce::StringArray ({"edit.copy", "edit.undo", "file.save", "pianoroll.quantize", "view.mixer", "view.editor"}));
    // The first command is selected at the start.
    EXPECT_EQ (editor->getSelectedCommandId(), "edit.copy");

    struct Case
    {
        const char* text;
        juce::StringArray ids;
    };
    // The text is trimmed and its case ignored. "edit" finds two commands by their category and
    // view.editor by the label "Show Editor".
    for (const auto& c : {Case{"edit", {"edit.copy", "edit.undo", "view.editor"}}, // the category and a label
                          Case{"  CTRL ", {"edit.copy", "edit.undo", "file.save"}}, // key descriptions, the reserved one too
                          Case{"file.", {}},                                       // ids are not searched
                          Case{"q", {"pianoroll.quantize"}}})
    {
        editor->getSearchBox().setText (c.text, true); // the change notice comes later
        VirodadTest::pumpMessagesUntil ([&] { return editor->getShownCommandIds() == c.ids; }, 1000);
        EXPECT_EQ (editor->getShownCommandIds().joinIntoString (","), c.ids.joinIntoString (",")) << c.text;
    }
    // Needs no pumping: Escape clears the box and brings back the full list of six at once.
    editor->getSearchBox().onEscapeKey();
    EXPECT_TRUE (editor->getSearchBox().isEmpty());
    EXPECT_EQ (editor->getShownCommandIds().size(), 6);
}

TEST_F (ShortcutsEditor, AReservedCommandIsReadOnlyAndAnEmptyListShowsNoButtons)
{
    editor->selectCommand ("edit.copy");
    EXPECT_TRUE (panel().reserved);
    // The panel shows the reserved key as the current one, although the set has no binding for
    // Copy.
    EXPECT_EQ (panel().entry.current, key ('c', ctrl));
    for (juce::Component* c : {&panel().getCaptureBox(), static_cast<juce::Component*> (&panel().recordButton),
                               static_cast<juce::Component*> (&panel().removeButton),
                               static_cast<juce::Component*> (&panel().resetButton)})
        EXPECT_FALSE (c->isVisible());

    // Remove needs a binding, and Reset needs a default that differs from the current key. Save
    // has a key equal to its default, so only Record and Remove show; Mixer has neither key nor
    // default.
    editor->selectCommand ("file.save");
    EXPECT_TRUE (panel().recordButton.isVisible());
    EXPECT_TRUE (panel().removeButton.isVisible());
    EXPECT_FALSE (panel().resetButton.isVisible()); // at its default
    editor->selectCommand ("view.mixer");
    EXPECT_FALSE (panel().removeButton.isVisible()); // unbound
    EXPECT_FALSE (panel().resetButton.isVisible());  // no default

    // With nothing registered there is no command to select, so the panel has no entry and has to
    // hide its children.
    ShortcutRegistry empty;
    KeyboardShortcutsEditor bare (empty);
    bare.setSize (720, 460);
    EXPECT_FALSE (bare.getDetailPanel().hasEntry);
    EXPECT_TRUE (bare.getSelectedCommandId().isEmpty());
    for (auto* b : bare.getDetailPanel().getChildren())
        EXPECT_FALSE (b->isVisible());
}

TEST_F (ShortcutsEditor, RecordingBindsAFreeKeyAndOffersToReassignATakenOne)
{
    // A key free in the command's context binds at once; the piano roll's Q is another context.
    record ("view.mixer", key ('Q', shift));
    // Recorded as 'Q' and found as 'q': the two compare equal, and the binding is in place without
    // a further click.
    EXPECT_EQ (registry.findBinding ("view.mixer"), key ('q', shift));
    EXPECT_FALSE (panel().isListening());
    record ("view.mixer", key ('q'));
    EXPECT_EQ (registry.findBinding ("view.mixer"), key ('q'));
    EXPECT_EQ (registry.findBinding ("pianoroll.quantize"), key ('q'));
    EXPECT_FALSE (panel().resetButton.isVisible()); // no default to go back to

    // Another command's key: "Cancel" leaves both as they were.
    record ("file.save", key ('z', ctrl));
    // The key is not bound yet; the panel holds the conflict until a button decides it.
    EXPECT_TRUE (panel().conflictShown);
    EXPECT_EQ (panel().conflictMessage, "CTRL + Z is used by Edit / Undo");
    EXPECT_TRUE (panel().reassignButton.isVisible());
    EXPECT_TRUE (panel().cancelButton.isVisible());
    panel().cancelButton.triggerClick();
    // This click is posted too, so the conflict is still shown until the message has been handled.
    VirodadTest::pumpMessagesUntil ([this] { return !panel().conflictShown; }, 1000);
    EXPECT_FALSE (panel().reassignButton.isVisible());
    EXPECT_EQ (registry.findBinding ("file.save"), key ('s', ctrl));
    EXPECT_EQ (registry.findBinding ("edit.undo"), key ('z', ctrl));

    // "Reassign" takes it from Undo.
    record ("file.save", key ('z', ctrl));
    panel().reassignButton.triggerClick();
    VirodadTest::pumpMessagesUntil ([this] { return !panel().conflictShown; }, 1000);
    EXPECT_EQ (registry.findBinding ("file.save"), key ('z', ctrl));
    // Key code 0 stands for no binding: the key moved to Save and was not shared.
    EXPECT_EQ (registry.findBinding ("edit.undo").getKeyCode(), 0);
    // Save now has Ctrl+Z instead of its default Ctrl+S, so there is something to reset.
    EXPECT_TRUE (panel().resetButton.isVisible());

    // A reserved key of the same context: only "Cancel".
    record ("file.save", key ('c', ctrl));
    EXPECT_EQ (panel().conflictMessage, "CTRL + C is reserved by Edit / Copy and can't be reassigned");
    EXPECT_FALSE (panel().reassignButton.isVisible());
    EXPECT_TRUE (panel().cancelButton.isVisible());
    // The refused key left the earlier reassignment untouched.
    EXPECT_EQ (registry.findBinding ("file.save"), key ('z', ctrl));

    // "Reset to default" and "Remove".
    panel().resetButton.triggerClick();
    VirodadTest::pumpMessagesUntil ([this] { return registry.findBinding ("file.save") == key ('s', ctrl); }, 1000);
    EXPECT_EQ (registry.findBinding ("file.save"), key ('s', ctrl));
    EXPECT_FALSE (panel().resetButton.isVisible());
    panel().removeButton.triggerClick();
    VirodadTest::pumpMessagesUntil ([this] { return registry.findBinding ("file.save").getKeyCode() == 0; }, 1000);
    EXPECT_EQ (registry.findBinding ("file.save").getKeyCode(), 0);
    // Having no key also differs from the default, so the reset is offered again.
    EXPECT_TRUE (panel().resetButton.isVisible());

    // Escape while listening cancels.
    const auto before = changes;
    // Escape is taken as the end of recording and never as a key to bind. The unchanged count
    // shows that the registry was not touched even for a moment.
    record ("view.editor", key (K::escapeKey));
    EXPECT_FALSE (panel().isListening());
    EXPECT_EQ (panel().recordButton.getButtonText(), "Record");
    EXPECT_EQ (registry.findBinding ("view.editor"), key ('e'));
    EXPECT_EQ (changes, before);
}

TEST_F (ShortcutsEditor, FilesSaveWithTheirExtensionAndLoadWithAReport)
{
    // Supplies an unused name in the temporary directory, which is then made into a folder.
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto dir = folder.getFile();

    // The name has no extension, so saving adds its own.
    editor->saveToFile (dir.getChildFile ("Mine"));
    const auto saved = dir.getChildFile ("Mine.kelvykeys");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (editor->getStatusText(), "Saved 5 shortcuts to Mine.kelvykeys"); // every command but the reserved one
    EXPECT_FALSE (editor->isStatusError());

    // A clean file: the status text only.
    registry.clearBinding ("file.save");
    // Save was unbound after the file was written, so finding Ctrl+S again proves that the load
    // restored it.
    editor->applyLoadedFile (saved);
    EXPECT_EQ (registry.findBinding ("file.save"), key ('s', ctrl));
    EXPECT_EQ (editor->getStatusText(), "Loaded \"Mine\": 5 shortcuts");
    EXPECT_FALSE (editor->isStatusError());
    // A load without anything to report opens no dialog.
    EXPECT_TRUE (DialogTest::openDialogs().empty());

    // Unknown commands and a key given away: the amber status and the report.
    const auto other = dir.getChildFile ("other.xml");
    // Mixer takes Ctrl+Z away from Undo, and "no.such" names no command. That makes one shortcut
    // applied and two matters needing attention.
    other.replaceWithText (R"(<VirodadKeymap><Binding command="view.mixer" key="ctrl + Z"/>)"
                           R"(<Binding command="no.such" key="F2"/></VirodadKeymap>)");
    editor->applyLoadedFile (other);
    EXPECT_EQ (editor->getStatusText(), "Loaded configuration: 1 shortcuts (2 need attention)");
    EXPECT_TRUE (editor->isStatusError());
    EXPECT_EQ (registry.findBinding ("view.mixer"), key ('z', ctrl));
    EXPECT_EQ (registry.findBinding ("edit.undo").getKeyCode(), 0);
    // The report opens later than the status text changes, so it has to be waited for.
    VirodadTest::pumpMessagesUntil ([this] { return lastMessage().isNotEmpty(); }, 2000);
    EXPECT_EQ (lastMessage(),
               "Loaded configuration and applied 1 shortcuts.\n\nThese commands were unbound because the configuration "
               "gave their shortcut to something else:\n    Edit / Undo\n\n1 entries name commands this version of "
               "Virodad does not have, and were ignored.\n");
    // Closed before the next loads, or lastMessage() could return this report instead of the new
    // message.
    DialogTest::closeAll();

    // Unreadable and wrong files change nothing.
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Three stages of refusal: text that is no XML, XML with another root element, and the right
    // root with a higher version. The file above had no version at all and was accepted.
    for (const auto& c : {Case{"", "bad.xml is not a readable XML file."},
                          Case{"<Keymap/>", "This is not a Virodad keyboard configuration file."},
                          Case{"<VirodadKeymap version=\"2\"/>", "This configuration was saved by a newer version of Virodad."}})
    {
        const auto bad = dir.getChildFile ("bad.xml");
        bad.replaceWithText (c.text);
        // An equal count after the load shows that nothing was changed, not even changed and put
        // back.
        const auto changesBefore = changes;
        editor->applyLoadedFile (bad);
        EXPECT_EQ (editor->getStatusText(), "Load failed.") << c.text;
        EXPECT_TRUE (editor->isStatusError());
        EXPECT_EQ (changes, changesBefore);
        VirodadTest::pumpMessagesUntil ([this] { return lastMessage().isNotEmpty(); }, 2000);
        EXPECT_EQ (lastMessage(), juce::String (c.message));
        DialogTest::closeAll();
    }
    // The binding from the last good load has survived the three refused files.
    EXPECT_EQ (registry.findBinding ("view.mixer"), key ('z', ctrl));
    // The temporary file object would not remove a folder that still has files in it.
    dir.deleteRecursively();
}

TEST_F (ShortcutsEditor, MatchesItsGoldenWithAConflictShown)
{
    record ("file.save", key ('z', ctrl));
    // Repeated here because a failure inside record() would not have stopped this test, and the
    // image would then lack the conflict box.
    ASSERT_TRUE (panel().conflictShown);
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }
    // The conflict box's fill, inside its outline.
    const auto rows = KeyboardShortcutsEditor::DetailPanel::layoutRows (panel().getLocalBounds());
    // The row is in the panel's coordinates and the image in the editor's, so the panel's position
    // is added. Three pixels further in lies the fill, clear of the outline.
    const auto probe = panel().getBounds().getTopLeft() + rows.conflict.getTopLeft() + juce::Point<int> (3, 3);
    EXPECT_EQ (image.getPixelAt (probe.x, probe.y).getARGB(), 0xff2a2410u);
    // The single pixel is checked first, since a wrong fill is easier to read from one colour than
    // from a failed image comparison.
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("keyboardShortcutsConflict.png")));
}
} // namespace

namespace
{
// A reserved command: its key, the standard-shortcut note and no recorder.
TEST_F (ShortcutsEditor, MatchesItsGoldenForAReservedCommand)
{
    editor->getSearchBox().setText ("copy", true);
    // The filter acts only after its change notice, so the image must wait until Copy is the one
    // row left.
    VirodadTest::pumpMessagesUntil ([this] { return editor->getShownCommandIds().size() == 1; }, 1000);
    editor->selectCommand ("edit.copy");
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("keyboardShortcutsReserved.png")));
}
} // namespace

namespace
{
// Ctrl+S in a key row with room for the first cap only: the row ends at that
// cap, without a "+" leading to nothing.
TEST_F (ShortcutsEditor, AKeyCapThatDoesNotFitTakesItsPlusWithIt)
{
    editor->selectCommand ("file.save");
    ASSERT_TRUE (panel().hasEntry);
    // Margin 18, "CTRL" 48 px, then "+" at 70..80 and "S" at 82..108; the row ends 86 px before the margin.
    panel().setSize (18 + 90 + 86, 440);
    // Setting the size has laid the panel out already, so it can be painted without pumping
    // messages.
    juce::Image image (juce::Image::ARGB, panel().getWidth(), panel().getHeight(), true);
    {
        juce::Graphics g (image);
        panel().paintEntireComponent (g, false);
    }
    const auto row = KeyboardShortcutsEditor::DetailPanel::layoutRows (panel().getLocalBounds()).keyRow;
    // The row spans x 18 to 90. "CTRL" ends at 66 and fits, "S" would end at 108 and does not,
    // although the "+" up to 80 would fit alone. Pixel 69 lies between the first cap and the place
    // of the "+", so it gives the bare background.
    const auto background = image.getPixelAt (69, row.getCentreY());
    // Counts the pixels that differ from the background where the "+" would be, 10 wide and 16
    // high.
    int inked = 0;
    for (int x = 70; x < 80; ++x)
        for (int y = row.getCentreY() - 8; y < row.getCentreY() + 8; ++y)
            inked += image.getPixelAt (x, y) != background ? 1 : 0;
    // An empty panel would pass this as well, which is why the first cap's colour is checked next.
    EXPECT_EQ (inked, 0);
    // The first cap is there.
    EXPECT_EQ (image.getPixelAt (30, row.getCentreY() - 10).getARGB(), 0xff2c2c2eu);
}
} // namespace
