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

TEST (SfzInstrumentConfigTest, FindSfzFileSearchOrderAndLog)
{
    SfzFolder tree;
    const auto exe = tree.file ("a/b/c/d/e/f/g/h/i/bin");
    exe.createDirectory();
    SfzSearchRoots roots {exe, tree.file ("install").getFullPathName(), tree.file ("docs")};

    VirodadTest::CapturingLogger log;
    EXPECT_EQ (findSfzFile ("p.sfz", "piano", "Piano", {}, roots), juce::File());
    const auto lines = log.linesContaining ("[Piano] SFZ not found: 'p.sfz'");
    ASSERT_EQ (lines.size(), 1);
    // eight executable folders, the install path and the documents folder
    EXPECT_EQ (juce::StringArray::fromLines (lines[0]).size(), 2 + 10);
    EXPECT_TRUE (lines[0].contains (tree.file ("a/b/c/Resources/piano/p.sfz").getFullPathName()));
    EXPECT_FALSE (lines[0].contains (tree.file ("a/b/Resources/piano/p.sfz").getFullPathName()));

    const auto docs = tree.writeText ("docs/Virodad/Samples/piano/p.sfz", "x");
    EXPECT_EQ (findSfzFile ("p.sfz", "piano", "Piano", {}, roots), docs);
    const auto installed = tree.writeText ("install/Resources/piano/p.sfz", "x");
    EXPECT_EQ (findSfzFile ("p.sfz", "piano", "Piano", {}, roots), installed);
    const auto besideExe = tree.writeText ("a/b/c/d/e/f/Resources/piano/p.sfz", "x");
    EXPECT_EQ (findSfzFile ("p.sfz", "piano", "Piano", {}, roots), besideExe);
    const auto first = tree.writeText ("first/p.sfz", "x");
    EXPECT_EQ (findSfzFile ("p.sfz", "piano", "Piano", tree.file ("first"), roots), first);
    EXPECT_EQ (findSfzFile (docs.getFullPathName(), "piano", "Piano", tree.file ("first"), roots), docs);
}

TEST (SfzInstrumentConfigTest, OrchestraFolderSearch)
{
    SfzFolder tree;
    const auto exe = tree.file ("x/y/bin");
    exe.createDirectory();
    SfzSearchRoots roots {exe, {}, tree.file ("docs")};
    EXPECT_EQ (findOrchestraSfzFolder (roots), juce::File());
    tree.file ("docs/Virodad/Samples/orchestra").createDirectory();
    EXPECT_EQ (findOrchestraSfzFolder (roots), tree.file ("docs/Virodad/Samples/orchestra"));
    tree.file ("x/Resources/orchestra").createDirectory();
    EXPECT_EQ (findOrchestraSfzFolder (roots), tree.file ("x/Resources/orchestra"));
}
