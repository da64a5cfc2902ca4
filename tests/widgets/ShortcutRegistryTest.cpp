/*
 * Exercises the registry that binds keys to commands across several command sets, each registered
 * under a context. The fixture builds the sets, captures their keys as the defaults and then
 * reserves one key; later edits, keymap files and settings are all judged against that state. Keys
 * compete only within one context, and the main and floating sets share the empty one.
 */
#include "widgets/ShortcutRegistry.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::CommandSet;
using Virodad::ShortcutRegistry;
using K = juce::KeyPress;
// JUCE's commandModifier is Ctrl on Windows and Linux and Cmd on macOS.
constexpr int ctrl = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;

// The text character is 0, which JUCE's key comparison treats as matching any character, so only
// code and modifiers count.
K key (int code, int mods = 0) { return K (code, juce::ModifierKeys (mods), 0); }
CommandSet::Action none() { return [] (const juce::var&) { return juce::var(); }; }

// Google Test builds a new fixture for each test, so bindings changed in one test do not reach the
// next.
struct Fixture : ::testing::Test
{
    CommandSet main, floating, roll, arrangement;
    ShortcutRegistry registry;
    int changes = 0;

    void SetUp() override
    {
        main.add ({"file.save", "Save Project", "File"}, {key ('s', ctrl)}, none());
        main.add ({"edit.undo", "Undo", "Edit"}, {key ('z', ctrl)}, none());
        main.add ({"edit.copy", "Copy", "Edit"}, {}, none());
        main.add ({"view.zoomIn", "Zoom In", "view"}, {key ('+', ctrl), key ('=', ctrl)}, none());
        // This set holds only a key for the command, whose label and category come from the main
        // set. It shows whether a rebinding reaches each set that binds the command.
        floating.addKeyBinding (key ('z', ctrl), "edit.undo");
        roll.add ({"pianoroll.quantize", "Quantize", "Piano Roll"}, {key ('q')}, none());
        arrangement.add ({"arrangement.split", "Split", "Arrangement"}, {key ('s')}, none());
        registry.registerSet (&main, {});
        registry.registerSet (&floating, {});
        registry.registerSet (&roll, "pianoroll");
        registry.registerSet (&arrangement, "arrangement");
        // Must come after the sets are filled and registered, since these keys are what a reset
        // restores and what settings are compared with.
        registry.captureDefaults();
        registry.addReservedKey ("edit.copy", key ('c', ctrl));
        // Assigned last, so the count covers only what a test does itself.
        registry.onChanged = [this] { ++changes; };
    }

    ShortcutRegistry::LoadResult load (const juce::String& xml) { return registry.loadKeymapText (xml); }
};

TEST_F (Fixture, FilesAreCheckedByRootVersionAndConflictsInTheirContext)
{
    struct Case
    {
        const char* xml;
        bool ok;
        const char* error;
    };
    // The root name matches without regard to case and may lack a version, as the first row shows.
    // Both a foreign root and text that is no XML give the same error.
    for (const auto& c : {Case{"<virodadkeymap/>", true, ""},
                          Case{"<Keymap version='1'/>", false, "This is not a Virodad keyboard configuration file."},
                          Case{"<VirodadKeymap version='2'/>", false, "This configuration was saved by a newer version of Virodad."},
                          Case{"not xml at all", false, "This is not a Virodad keyboard configuration file."}})
    {
        const auto r = load (c.xml);
        EXPECT_EQ (r.ok, c.ok) << c.xml;
        EXPECT_EQ (r.error, c.error) << c.xml;
    }

    // Entries are taken in file order. Save claims F5 first, so undo is refused and keeps Ctrl+Z,
    // while quantize may take F5 in its own context. The last entry has no key: it is counted
    // nowhere and leaves save on F5.
    const auto r = load (R"(<VirodadKeymap name="Mine">
        <Binding command="file.save" key="F5"/>
        <Binding command="edit.undo" key="F5"/>
        <Binding command="pianoroll.quantize" key="F5"/>
        <Binding command="arrangement.split" key="ctrl + C"/>
        <Binding command="view.zoomIn" key="ctrl + C"/>
        <Binding command="edit.copy" key="F9"/>
        <Binding command="no.such" key="F9"/>
        <Binding command="file.save"/>
        </VirodadKeymap>)");
    ASSERT_TRUE (r.ok);
    EXPECT_EQ (r.name, "Mine");
    EXPECT_EQ (r.applied, 3);  // save, quantize (another context), split (Ctrl+C is reserved only in the main context)
    EXPECT_EQ (r.rejected, 3); // undo's F5 claimed, zoom's reserved key, copy reserved
    EXPECT_EQ (r.unknown, 1);
    EXPECT_EQ (registry.findBinding ("file.save"), key (K::F5Key));
    EXPECT_EQ (registry.findBinding ("pianoroll.quantize"), key (K::F5Key));
    EXPECT_EQ (registry.findBinding ("edit.undo"), key ('z', ctrl));
    // The three refused files above report no change.
    EXPECT_EQ (changes, 2); // the empty file and this one
}

TEST_F (Fixture, AKeyTheFileGivesAwayUnbindsTheCommandThatHadIt)
{
    // Undo holds Ctrl+Z by default, not through this file, so the file's claim wins and undo is
    // left with no key. Compare a key claimed twice within one file, where the second claim is
    // refused.
    const auto r = load (R"(<VirodadKeymap><Binding command="file.save" key="ctrl + Z"/></VirodadKeymap>)");
    EXPECT_EQ (r.unbound, juce::StringArray ({"edit.undo"}));
    EXPECT_FALSE (registry.findBinding ("edit.undo").isValid());
    EXPECT_EQ (registry.findBinding ("arrangement.split"), key ('s')); // its own context keeps its key
}

TEST_F (Fixture, RebindingKeepsOneKeyPerSetAndResetRestoresEveryDefault)
{
    // Replaces both default keys, Ctrl++ and Ctrl+=, with the one new key.
    registry.setBinding ("view.zoomIn", key ('i', ctrl));
    EXPECT_EQ (main.keysFor ("view.zoomIn"), juce::Array<K> ({key ('i', ctrl)}));
    registry.setBinding ("edit.undo", key ('u', ctrl));
    EXPECT_EQ (floating.keysFor ("edit.undo"), juce::Array<K> ({key ('u', ctrl)}));
    registry.resetToDefault ("view.zoomIn");
    EXPECT_EQ (main.keysFor ("view.zoomIn").size(), 2);
    // A command with a reserved key cannot be rebound: no binding is stored, and the lookup for
    // display still answers Ctrl+C.
    registry.setBinding ("edit.copy", key ('k', ctrl));
    EXPECT_FALSE (registry.findBinding ("edit.copy").isValid());
    EXPECT_EQ (registry.getKeyForCommand ("edit.copy"), key ('c', ctrl));
    EXPECT_EQ (registry.findConflict (key ('c', ctrl), "file.save"), "edit.copy");
    // The reserved key belongs to the main context, so it does not block a piano roll command. The
    // same holds below for S, which only the arrangement uses.
    EXPECT_EQ (registry.findConflict (key ('c', ctrl), "pianoroll.quantize"), "");
    EXPECT_EQ (registry.findConflict (key ('s'), "pianoroll.quantize"), "");
}

TEST_F (Fixture, SavedFilesRoundTripAndSettingsHoldOnlyChanges)
{
    EXPECT_EQ (registry.saveToSettings()->getNumChildElements(), 0);
    registry.clearBinding ("file.save");
    registry.setBinding ("pianoroll.quantize", key ('q', ctrl | shift));
    // Taken before the resets below, so it keeps both changes: the cleared save key and the new
    // quantize key. A cleared key has to be stored too, or the default would return on the next
    // load.
    const auto settings = registry.saveToSettings();
    ASSERT_EQ (settings->getNumChildElements(), 2);

    juce::TemporaryFile file (".kelvykeys");
    ASSERT_TRUE (registry.saveKeymapFile (file.getFile(), "Mine"));
    const auto saved = registry.listCommands();
    // Puts the defaults back so that the comparison below can pass only if the file restores the
    // changes.
    for (const auto& id : {"file.save", "pianoroll.quantize", "view.zoomIn"})
        registry.resetToDefault (id);
    const auto r = registry.loadKeymapFile (file.getFile());
    ASSERT_TRUE (r.ok) << r.error;
    const auto loaded = registry.listCommands();
    ASSERT_EQ (loaded.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ (loaded[i].current, saved[i].current) << saved[i].commandId;

    ShortcutRegistry fresh;
    CommandSet m2, r2;
    m2.add ({"file.save", "Save Project", "File"}, {key ('s', ctrl)}, none());
    r2.add ({"pianoroll.quantize", "Quantize", "Piano Roll"}, {key ('q')}, none());
    fresh.registerSet (&m2, {});
    fresh.registerSet (&r2, "pianoroll");
    // The defaults come first and the stored changes are laid over them; save must end with no key
    // although its default is Ctrl+S.
    fresh.captureDefaults();
    fresh.loadFromSettings (*settings);
    EXPECT_FALSE (fresh.findBinding ("file.save").isValid());
    EXPECT_EQ (fresh.findBinding ("pianoroll.quantize"), key ('q', ctrl | shift));
}

TEST_F (Fixture, CommandsAreListedOnceSortedIgnoringCase)
{
    // Undo is bound in two sets but gives one entry.
    const auto list = registry.listCommands();
    juce::StringArray order;
    for (const auto& e : list)
        order.add (e.category + "/" + e.label);
    EXPECT_EQ (order.joinIntoString (","),
               "Arrangement/Split,Edit/Copy,Edit/Undo,File/Save Project,Piano Roll/Quantize,view/Zoom In");
    EXPECT_TRUE (list[1].reserved);
    // Entry 1 is Copy. Its set holds no key for it, so the key shown is the reserved one.
    EXPECT_EQ (list[1].current, key ('c', ctrl));
}

TEST (KeyPressDisplayText, ModifiersAndNames)
{
    EXPECT_EQ (Virodad::keyPressDisplayText (key ('z', ctrl | shift)), "Ctrl+Shift+Z");
    // The first plus joins the parts, the second is the key itself.
    EXPECT_EQ (Virodad::keyPressDisplayText (key ('+', ctrl)), "Ctrl++");
    EXPECT_EQ (Virodad::keyPressDisplayText (key (K::F11Key)), "F11");
    EXPECT_EQ (Virodad::keyPressDisplayText (K()), "");
}
} // namespace
