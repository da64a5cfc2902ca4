/*
 * Checks how CLAP modules are found on disk, opened, shared and unloaded. Search paths lead to
 * files and bundle folders, resolveClapBinary turns a bundle into the library inside it, and
 * EntryLibrary::open loads that library and runs its entry's init, giving further callers the same
 * module while an owner is left. Small test plug-ins that fail at different stages pin the error
 * texts, and a probe into the loaded library counts its init and deinit calls.
 */
#include "plugins/ClapTestSupport.h"
#include "platform/StackCapture.h"
#include "platform/UnloadedModules.h"
#include "plugins/clap/ClapEntryLibrary.h"

#include <gtest/gtest.h>

using namespace Virodad::Clap;

namespace
{
// createTempFile merely picks an unused name, so the constructor has to create the folder. Declare
// it before modules opened from inside it: locals are destroyed in reverse order, so the modules
// are released before their files are deleted.
struct TempFolder
{
    juce::File root = juce::File::createTempFile ("clap-folder");
    TempFolder() { root.createDirectory(); }
    ~TempFolder() { root.deleteRecursively(); }
    juce::File make (const juce::String& relative, bool folder = false) const
    {
        auto f = root.getChildFile (relative);
        if (folder)
            f.createDirectory();
        else
        {
            f.getParentDirectory().createDirectory();
            f.replaceWithText ("x");
        }
        return f;
    }
};
} // namespace

TEST (ClapEntryLibrary, OpensOnceAndSharesTheModuleUntilTheLastOwnerGoes)
{
    const auto file = VirodadTest::testClapFile ("VirodadTestClap");
    VirodadTest::ProbeHandle probe (file);
    ASSERT_NE (probe.get(), nullptr);
    // The counters live in the loaded library and may already have moved, so the checks compare
    // against these starting values rather than against zero.
    const int initsBefore = probe->entryInits, deinitsBefore = probe->entryDeinits;

    juce::String error ("untouched");
    auto first = EntryLibrary::open (file, error);
    auto second = EntryLibrary::open (file, error);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (probe->entryInits, initsBefore + 1);
    EXPECT_EQ (first->getPluginCount(), 3u);
    ASSERT_NE (first->findDescriptor ("org.virodad.test.synth"), nullptr);
    EXPECT_STREQ (first->findDescriptor ("org.virodad.test.synth")->name, "Test Synth");
    EXPECT_EQ (first->findDescriptor ("ORG.VIRODAD.TEST.SYNTH"), nullptr);
    EXPECT_EQ (first->getDescriptor (7), nullptr);

    // Deinit must wait for the second owner. The later open has to run init again, so whatever
    // remembers open modules must not itself keep one alive or hand out one that is gone.
    first.reset();
    EXPECT_EQ (probe->entryDeinits, deinitsBefore);
    second.reset();
    EXPECT_EQ (probe->entryDeinits, deinitsBefore + 1);

    auto again = EntryLibrary::open (file, error);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (probe->entryInits, initsBefore + 2);
}

TEST (ClapEntryLibrary, PathsDifferingInCaseAreDifferentModules)
{
    // File names are case-sensitive here: a cache keyed on the lower-cased
    // path would hand the second file the first file's module.
    TempFolder folder;
    const auto source = VirodadTest::testClapFile ("VirodadTestClap");
    const auto upper = folder.root.getChildFile ("Synth.clap");
    const auto lower = folder.root.getChildFile ("synth.clap");
    ASSERT_TRUE (source.copyFileTo (upper));
    ASSERT_TRUE (source.copyFileTo (lower));

    juce::String error;
    auto a = EntryLibrary::open (upper, error);
    auto b = EntryLibrary::open (lower, error);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_NE (a, b);
    EXPECT_EQ (a->getPath(), upper);
    EXPECT_EQ (b->getPath(), lower);
}

TEST (ClapEntryLibrary, FailuresNameTheirCause)
{
    TempFolder folder;
    const auto emptyBundle = folder.make ("Empty.clap", true);
    const auto notALibrary = folder.make ("Text.clap");

    struct Case
    {
        juce::File path;
        juce::String expected;
    };
    const auto noEntry = VirodadTest::testClapFile ("VirodadTestClapNoEntry");
    const auto old = VirodadTest::testClapFile ("VirodadTestClapOldVersion");
    const auto initFails = VirodadTest::testClapFile ("VirodadTestClapInitFails");
    // The rows follow the stages of opening: finding a binary, loading it, looking up the entry
    // symbol, checking the version and calling init. Each stage has its own message, so a row that
    // fails too early or too late shows up as the wrong text.
    const Case cases[] = {
        {emptyBundle, "No loadable CLAP binary inside " + emptyBundle.getFullPathName()},
        {folder.root.getChildFile ("Missing.clap"),
         "No loadable CLAP binary inside " + folder.root.getChildFile ("Missing.clap").getFullPathName()},
        {notALibrary, "Failed to load " + notALibrary.getFullPathName()},
        {noEntry, "No clap_entry symbol in " + noEntry.getFullPathName()},
        {old, "Incompatible CLAP version 0.2.10"},
        {initFails, "clap_entry->init() failed for " + initFails.getFullPathName()},
    };
    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (EntryLibrary::open (c.path, error), nullptr) << c.path.getFullPathName();
        EXPECT_EQ (error, c.expected);
    }

    VirodadTest::ProbeHandle probe (initFails);
    const int deinits = probe->entryDeinits;
    juce::String error;
    EXPECT_EQ (EntryLibrary::open (initFails, error), nullptr);
    EXPECT_EQ (probe->entryDeinits, deinits); // no deinit without a successful init
}

TEST (ClapEntryLibrary, AModuleWithoutFactoryOpensWithNoPlugins)
{
    juce::String error;
    auto module = EntryLibrary::open (VirodadTest::testClapFile ("VirodadTestClapNoFactory"), error);
    ASSERT_NE (module, nullptr) << error;
    EXPECT_EQ (module->getPluginCount(), 0u);
    EXPECT_EQ (module->getDescriptor (0), nullptr);
}

TEST (ClapEntryLibrary, BundleFoldersResolveToTheirBinary)
{
    TempFolder folder;
    const auto named = folder.make ("Synth.clap/Contents/x86_64-linux/Synth.clap");
    const auto single = folder.make ("Single.clap/Contents/x86_64-linux/Other.so");
    folder.make ("Two.clap/Contents/x86_64-linux/a.so");
    folder.make ("Two.clap/Contents/x86_64-linux/b.so");
    const auto flat = folder.make ("Flat.clap/Flat.so");
    const auto plainFile = folder.make ("Plain.clap");

    // A library named after its bundle is taken, and so is a lone one with another name. Two
    // candidates of which neither carries the bundle's name are ambiguous and give an empty File,
    // as a missing path does. A plain file stands for itself, whatever it contains.
    EXPECT_EQ (resolveClapBinary (folder.root.getChildFile ("Synth.clap")), named);
    EXPECT_EQ (resolveClapBinary (folder.root.getChildFile ("Single.clap")), single);
    EXPECT_EQ (resolveClapBinary (folder.root.getChildFile ("Two.clap")), juce::File());
    EXPECT_EQ (resolveClapBinary (folder.root.getChildFile ("Flat.clap")), flat);
    EXPECT_EQ (resolveClapBinary (plainFile), plainFile);
    EXPECT_EQ (resolveClapBinary (folder.root.getChildFile ("Nothing.clap")), juce::File());

    juce::String error;
    EXPECT_EQ (EntryLibrary::open (folder.root.getChildFile ("Two.clap"), error), nullptr);
    EXPECT_EQ (error, "No loadable CLAP binary inside " + folder.root.getChildFile ("Two.clap").getFullPathName());
}

TEST (ClapEntryLibrary, UidIsTheMaskedFnv1aOfTheId)
{
    // The mask clears the top bit, so the uid is a non-negative int. The hash of "abc",
    // 0x1A47E90B, has that bit clear and passes unchanged as 440920331, while the basis 0x811C9DC5
    // becomes 0x011C9DC5.
    EXPECT_EQ (clapPluginUid ("abc"), 440920331);
    EXPECT_EQ (clapPluginUid (""), 0x011C9DC5); // the offset basis, masked
}

TEST (ClapEntryLibrary, SearchFoldersAreTheStandardOnesThenClapPath)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".clap");
    EXPECT_EQ (defaultClapSearchPaths(), juce::StringArray (home.getFullPathName(), "/usr/lib/clap"));
    EXPECT_EQ (splitClapPathVariable ("/opt/Clap: :/opt/clap::/opt/More "),
               juce::StringArray ("/opt/Clap", "/opt/clap", "/opt/More"));

    // Repeats are dropped after trimming, and the first place wins: /usr/lib/clap is already a
    // default and the second /opt/a is a copy, so four paths remain. The variable is read again on
    // later calls, and unsetting it keeps it from reaching other tests in this process.
    setenv ("CLAP_PATH", "/opt/a:/usr/lib/clap: /opt/a :/opt/b", 1);
    EXPECT_EQ (clapSearchPaths(), juce::StringArray (home.getFullPathName(), "/usr/lib/clap", "/opt/a", "/opt/b"));
    EXPECT_EQ (clapSearchPath().getNumPaths(), 4);
    unsetenv ("CLAP_PATH");
    EXPECT_EQ (clapSearchPaths().size(), 2);
}

TEST (ClapEntryLibrary, CollectingFindsClapItemsButDoesNotLookIntoBundles)
{
    TempFolder folder;
    folder.make ("A.clap");
    folder.make ("B.clap/Contents/x86_64-linux/Inner.clap");
    folder.make ("Sub/C.CLAP");
    folder.make ("Sub/readme.txt");
    juce::StringArray found;
    collectClapFiles (folder.root, found);
    // The order in which a folder is walked is not fixed, so the list is sorted before comparing.
    // The extension matches in upper case too, and a bundle is listed itself without the .clap
    // file inside it.
    found.sort (false);
    EXPECT_EQ (found, juce::StringArray (folder.root.getChildFile ("A.clap").getFullPathName(),
                                         folder.root.getChildFile ("B.clap").getFullPathName(),
                                         folder.root.getChildFile ("Sub/C.CLAP").getFullPathName()));

    // A link back up the tree is walked once, not forever.
    folder.root.getChildFile ("Sub/Loop").createSymbolicLink (folder.root, true);
    juce::StringArray withLoop;
    collectClapFiles (folder.root, withLoop);
    EXPECT_EQ (withLoop.size(), 3);
}

// A crash report names a module that was unloaded before the fault from the host's own record.
TEST (ClapEntryLibrary, AnUnloadedModuleIsStillNamedByWhereItWas)
{
    TempFolder folder;
    const auto copy = folder.root.getChildFile ("Gone.clap");
    ASSERT_TRUE (VirodadTest::testClapFile ("VirodadTestClap").copyFileTo (copy));

    juce::String error;
    auto module = EntryLibrary::open (copy, error);
    ASSERT_NE (module, nullptr) << error;
    // Kept as an integer because the address is dangling once the module is unloaded; from then on
    // it is compared with address ranges and not dereferenced. The private copy gives this module
    // a path that no other test opens.
    const auto inside = (std::uintptr_t) module->getDescriptor (0); // the module's own static data
    ASSERT_TRUE (Virodad::Platform::findModuleFor (inside).found);

    module.reset();
    EXPECT_FALSE (Virodad::Platform::findModuleFor (inside).found);
    // Earlier modules may have been unloaded from the same place: the latest unload is the one named.
    const auto gone = Virodad::Platform::findUnloadedModule (inside);
    ASSERT_TRUE (gone.found);
    EXPECT_EQ (juce::String (gone.path), copy.getFullPathName());
    EXPECT_LE (gone.start, inside);
    EXPECT_GT (gone.end, inside);
}
