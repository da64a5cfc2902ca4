/*
 * Checks the built-in instrument settings and the order in which sample libraries are looked for.
 * SfzSearchRoots carries the executable's folder, an install path and a documents folder, so the
 * searches run inside a tree made by the test. The first two search tests add locations from the
 * last choice to the first and leave the earlier ones in place, so a new find has to beat those
 * below it.
 */
#include "SfzTestFiles.h"
#include "support/CapturingLogger.h"

#include "instruments/SfzInstrumentConfig.h"

#include <gtest/gtest.h>

using VirodadTest::SfzFolder;

TEST (SfzInstrumentConfigTest, DefaultAndBuiltInConfigurations)
{
    SfzInstrumentConfig plain;
    EXPECT_EQ (plain.voices, 64);
    EXPECT_EQ (plain.defaultReverb, 0.3f);
    EXPECT_EQ (plain.defaultMaximize, 0.0f);
    EXPECT_EQ (plain.defaultExciter, 0.0f);
    EXPECT_FALSE (plain.elementOutputs);
    EXPECT_EQ (plain.panelHeight, 280);
    // findSfzFile can be empty, as here, so a caller has to test it first; the piano below has
    // one.
    EXPECT_FALSE ((bool)plain.findSfzFile);
    EXPECT_EQ (plain.defaultVariantFile(), "");

    const auto drums = SfzInstrumentConfig::drums();
    EXPECT_EQ (drums.id, "drums");
    EXPECT_EQ (drums.groups.size(), 7u);
    EXPECT_EQ (drums.groups[2].name, "HiHat");
    EXPECT_EQ (drums.voices, 32);
    EXPECT_EQ (drums.defaultReverb, 0.15f);
    EXPECT_TRUE (drums.elementOutputs);
    EXPECT_EQ (drums.panelHeight, 560);
    EXPECT_EQ (drums.defaultVariantFile(), "salamander_drums.sfz");

    const auto piano = SfzInstrumentConfig::piano();
    EXPECT_EQ (piano.displayName, "Piano");
    ASSERT_EQ (piano.variants.size(), 5u);
    EXPECT_EQ (piano.variants[3].label, "Damped");
    EXPECT_EQ (piano.variants[3].sfzFile, "SalamanderGrandPianoV3_Damped_44k.sfz");
    EXPECT_EQ (piano.groups[2].label, "Hammer");
    EXPECT_EQ (piano.panelHeight, 330);
    EXPECT_TRUE ((bool)piano.findSfzFile);
}

TEST (SfzInstrumentConfigTest, FindSfzFileSearchOrderQuietly)
{
    SfzFolder tree;
    const auto exe = tree.file ("a/b/c/d/e/f/g/h/i/bin");
    exe.createDirectory();
    SfzSearchRoots roots {exe, tree.file ("install").getFullPathName(), tree.file ("docs")};

    // The search says nothing: the track that needed the set reports it missing.
    VirodadTest::CapturingLogger log;
    EXPECT_EQ (findSfzFile ("p.sfz", "piano", {}, roots), juce::File());
    EXPECT_TRUE (log.linesContaining ("p.sfz").isEmpty());
    // eight executable folders, no more
    tree.writeText ("a/b/Resources/piano/p.sfz", "x");
    // Counting from bin, the eight folders are bin, i, h, g, f, e, d and c. The file lies in b,
    // the ninth, and stays unfound.
    EXPECT_EQ (findSfzFile ("p.sfz", "piano", {}, roots), juce::File());

    const auto docs = tree.writeText ("docs/Virodad/Samples/piano/p.sfz", "x");
    EXPECT_EQ (findSfzFile ("p.sfz", "piano", {}, roots), docs);
    const auto installed = tree.writeText ("install/Resources/piano/p.sfz", "x");
    EXPECT_EQ (findSfzFile ("p.sfz", "piano", {}, roots), installed);
    // c is the eighth folder and still counts, and the executable's folders go before the install
    // path.
    const auto highest = tree.writeText ("a/b/c/Resources/piano/p.sfz", "x");
    EXPECT_EQ (findSfzFile ("p.sfz", "piano", {}, roots), highest);
    // f is nearer to the executable than c, so it wins.
    const auto besideExe = tree.writeText ("a/b/c/d/e/f/Resources/piano/p.sfz", "x");
    EXPECT_EQ (findSfzFile ("p.sfz", "piano", {}, roots), besideExe);
    const auto first = tree.writeText ("first/p.sfz", "x");
    EXPECT_EQ (findSfzFile ("p.sfz", "piano", tree.file ("first"), roots), first);
    // A full path names its file directly and passes over even the given folder.
    EXPECT_EQ (findSfzFile (docs.getFullPathName(), "piano", tree.file ("first"), roots), docs);
    EXPECT_TRUE (log.linesContaining ("p.sfz").isEmpty());
}

TEST (SfzInstrumentConfigTest, OrchestraFolderSearch)
{
    SfzFolder tree;
    const auto exe = tree.file ("x/y/bin");
    exe.createDirectory();
    SfzSearchRoots roots {exe, {}, tree.file ("docs")};
    EXPECT_EQ (locateOrchestraSfzFolder (roots), juce::File());
    tree.file ("docs/Virodad/Samples/orchestra").createDirectory();
    EXPECT_EQ (locateOrchestraSfzFolder (roots), tree.file ("docs/Virodad/Samples/orchestra"));
    tree.file ("x/Resources/orchestra").createDirectory();
    EXPECT_EQ (locateOrchestraSfzFolder (roots), tree.file ("x/Resources/orchestra"));
}

TEST (SfzInstrumentConfigTest, TheOrchestraFolderIsSoughtEightFoldersUpThenAtTheInstallPath)
{
    SfzFolder tree;
    tree.file ("Resources/orchestra").createDirectory();
    const auto installed = tree.file ("install/Resources/orchestra");
    installed.createDirectory();
    struct Case
    {
        int depth; // folders between the library's folder and the executable's
        bool withInstallPath;
        juce::File expected;
    };
    // With depth 7 the tree's root is the eighth folder, counting the executable's own as the
    // first, and is still tried. With depth 8 it is the ninth, which leaves the install path if
    // there is one.
    const Case cases[] = {{7, false, tree.file ("Resources/orchestra")},
                          {8, false, juce::File()},
                          {8, true, installed},
                          {7, true, tree.file ("Resources/orchestra")}};
    for (const auto& c : cases)
    {
        juce::String path;
        for (int i = 0; i < c.depth; ++i)
            path += "d" + juce::String (i) + "/";
        // The final slash is dropped, and the number in front gives each depth its own branch, as
        // in exe7d0/d1/d2 and so on down to d6.
        const auto exe = tree.file ("exe" + juce::String (c.depth) + path.dropLastCharacters (1));
        exe.createDirectory();
        const SfzSearchRoots roots {exe, c.withInstallPath ? tree.file ("install").getFullPathName() : juce::String(), {}};
        EXPECT_EQ (locateOrchestraSfzFolder (roots), c.expected) << c.depth << " " << c.withInstallPath;
    }

    // A relative install path is no folder of the program's: where the
    // program was started from does not decide where its library is.
    const auto started = juce::File::getCurrentWorkingDirectory();
    // From here the relative path "install" would lead to the folder made above, so finding
    // nothing shows that it is ignored and not just unresolved.
    tree.file ("install").getParentDirectory().setAsCurrentWorkingDirectory();
    const auto exe = tree.file ("exe8d0/d1/d2/d3/d4/d5/d6/d7");
    EXPECT_EQ (locateOrchestraSfzFolder (SfzSearchRoots {exe, "install", {}}), juce::File());
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    started.setAsCurrentWorkingDirectory();
}
