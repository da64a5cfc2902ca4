/*
 * Follows a language setting from its name to translated text: the name gives a file base, the
 * file name picks a resources folder, and the file's bytes become a table of strings or are
 * refused. The folder tests pass in the folders of a temporary tree, so the real program's place
 * does not matter. The last test goes through the shell's own look-up instead and touches two
 * process-wide things, the working directory and the installed translations. It sets the directory
 * back and ends on English, which leaves texts untranslated.
 */
#include "shell/TranslationFiles.h"
#include "shell/AppShell.h"
#include "rack/controllers/ControllerRuntimeManager.h"

#include <gtest/gtest.h>

namespace
{
// A temporary tree for the folder look-up. `program` lies deep enough that a/Resources is beside
// its third parent's folder, four levels up from bin. The destructor empties the tree itself,
// since TemporaryFile removes a file or an empty folder but not a filled one.
struct Folders
{
    juce::TemporaryFile root;
    juce::File program, working;

    Folders()
    {
        program = root.getFile().getChildFile ("a/b/c/d/bin");
        working = root.getFile().getChildFile ("work");
        program.createDirectory();
        working.createDirectory();
    }
    ~Folders() { root.getFile().deleteRecursively(); }
    void put (const juce::File& resources, const juce::String& fileName)
    {
        // create() also makes the missing parent folders. The file stays empty, as the look-up
        // tests need only its presence.
        resources.getChildFile ("translations").getChildFile (fileName).create();
    }
};
} // namespace

TEST (TranslationFiles, EachLanguageNamesItsFileAndOthersStayUntranslated)
{
    // Names match by exact case: "German" gives "de", while "german" gets the same empty base as
    // the unknown "Klingon".
    const std::pair<const char*, const char*> cases[] = {{"English", ""},         {"Spanish", "es"},
                                                         {"Portuguese", "pt-BR"}, {"German", "de"},
                                                         {"Korean", "ko"},        {"ChineseSimplified", "zh-CN"},
                                                         {"german", ""},          {"Klingon", ""}};
    for (const auto& [name, base] : cases)
        EXPECT_EQ (Virodad::translationFileBase (name), juce::String (base)) << name;
}

TEST (TranslationFiles, TheFirstResourcesFolderHoldingTheFileWins)
{
    // Files are added from the lowest rank to the highest, so each step shows a new folder winning
    // over those already filled. The order proved is a/Resources above the program, the install
    // folder's Resources, the working folder's, then `resources` and `Resources` beside the
    // program.
    Folders f;
    const auto above = f.root.getFile().getChildFile ("a/Resources");
    const auto lower = f.program.getChildFile ("resources");
    const auto upper = f.program.getChildFile ("Resources");
    EXPECT_EQ (Virodad::translationsResourcesFolder ("de.txt", f.program, f.working), upper) << "none holds it: the last";
    f.put (upper, "de.txt");
    f.put (lower, "de.txt");
    EXPECT_EQ (Virodad::translationsResourcesFolder ("de.txt", f.program, f.working), lower);
    f.put (f.working.getChildFile ("Resources"), "de.txt");
    EXPECT_EQ (Virodad::translationsResourcesFolder ("de.txt", f.program, f.working), f.working.getChildFile ("Resources"));
    // The install folder comes before the working folder.
    const auto install = f.root.getFile().getChildFile ("installed");
    EXPECT_EQ (Virodad::translationsResourcesFolder ("de.txt", f.program, f.working, install),
               f.working.getChildFile ("Resources")) << "an install folder without the file";
    f.put (install.getChildFile ("Resources"), "de.txt");
    EXPECT_EQ (Virodad::translationsResourcesFolder ("de.txt", f.program, f.working, install),
               install.getChildFile ("Resources"));
    f.put (above, "de.txt");
    EXPECT_EQ (Virodad::translationsResourcesFolder ("de.txt", f.program, f.working, install), above);
    EXPECT_EQ (Virodad::translationsResourcesFolder ("de.txt", f.program, f.working), above);
    // No folder holds es.txt, so the fallback to the last candidate applies although de.txt lies
    // in all of them.
    EXPECT_EQ (Virodad::translationsResourcesFolder ("es.txt", f.program, f.working), upper) << "only that file counts";
}

TEST (TranslationFiles, KeysAreCaseSensitiveAndUnknownTextsStayAsTheyAre)
{
    const auto strings = Virodad::readTranslationFile ("language: German\n"
                                                      "countries: de at\n"
                                                      "\"Add track\" = \"Spur hinzuf\\u00fcgen\"\n"
                                                      "\"Mute\" = \"Stumm\"\n");
    ASSERT_NE (strings, nullptr);
    EXPECT_EQ (strings->getLanguageName(), "German");
    EXPECT_EQ (strings->translate ("Mute"), "Stumm");
    // A text without an entry comes back as it was asked for, so a wrong case shows the original.
    EXPECT_EQ (strings->translate ("mute"), "mute");
    EXPECT_EQ (strings->translate ("Solo"), "Solo");
}

TEST (TranslationFiles, BytesThatAreNotWellFormedUtf8AreRefusedWhole)
{
    const struct
    {
        const char* bytes;
        size_t size;
        // The sizes count bytes, not characters: in the second row the byte order mark takes 3 and
        // the n with tilde 2 of the 22. Size 0 is read as an empty table, not refused.
        bool read;
    } cases[] = {{"language: German\n\"Mute\" = \"Stumm\"\n", 34, true},
                 {"\xef\xbb\xbflanguage: Espa\xc3\xb1ol\n", 22, true},
                 {"\"Mute\" = \"St\xe4mm\"\n", 17, false},          // a Latin-1 byte
                 {"\"Mute\" = \"Stumm\xc3", 16, false},               // a sequence cut off at the end
                 {"\"Mute\" = \"\xc0\xaf\"\n", 14, false},          // an overlong form
                 {"", 0, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.bytes, (int) c.size));
        const auto strings = Virodad::readTranslationBytes (c.bytes, c.size);
        EXPECT_EQ (strings != nullptr, c.read);
    }
    const char german[] = "language: German\n\"Mute\" = \"Stumm\"\n";
    // `sizeof` counts the closing zero byte, so one is taken off: 35 - 1 = 34, as in the first
    // row. That row proves only that a table comes back; this proves that its entry is right.
    EXPECT_EQ (Virodad::readTranslationBytes (german, sizeof (german) - 1)->translate ("Mute"), "Stumm");
}

TEST (TranslationFiles, LinesWithAMissingQuoteAreLeftOutAndTheRestRead)
{
    // JUCE's reader would search past the end of these lines (found by fuzzing).
    const auto strings = Virodad::readTranslationFile ("\"unclosed = \"x\n"
                                                      "\"open\n"
                                                      "\"a\" = \"b\n"
                                                      "\"Mute\" = \"Stumm\"\n"
                                                      "\"\" = \"nothing\"\n");
    ASSERT_NE (strings, nullptr);
    EXPECT_EQ (strings->translate ("Mute"), "Stumm");
    EXPECT_EQ (strings->translate ("unclosed = "), "unclosed = ");
    // Of the five lines only "Mute" and "a" become entries; the one with an empty original does
    // not count.
    EXPECT_EQ (strings->getMappings().size(), 2) << "\"a\" keeps JUCE's reading of an unclosed text";
}

// Through the shell's own folder look-up, as the language setting installs it.
TEST (TranslationFiles, ALanguageInstallsItsFileAndAMissingFileNone)
{
    Folders f;
    // Kept because the working directory belongs to the whole process and the look-up is to find
    // the file through it.
    const auto before = juce::File::getCurrentWorkingDirectory();
    f.working.setAsCurrentWorkingDirectory();
    const auto file = f.working.getChildFile ("Resources/translations/de.txt");
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("language: German\n\"Mute\" = \"Stumm\"\n");

    Virodad::installTranslationsFor ("German", AppShell::findTranslationsDirectory);
    EXPECT_EQ (TRANS ("Mute"), "Stumm");
    // Has to take the German table away, not merely install nothing over it.
    Virodad::installTranslationsFor ("Spanish", AppShell::findTranslationsDirectory); // no es.txt: untranslated
    EXPECT_EQ (TRANS ("Mute"), "Mute");
    // Spanish already left "Mute" untranslated, so German goes in again to give English something
    // to remove.
    Virodad::installTranslationsFor ("German", AppShell::findTranslationsDirectory);
    Virodad::installTranslationsFor ("English", AppShell::findTranslationsDirectory);
    EXPECT_EQ (TRANS ("Mute"), "Mute");
    // Has to come before `f` goes out of scope, as its destructor deletes the folder the process
    // is standing in.
    before.setAsCurrentWorkingDirectory();
}
