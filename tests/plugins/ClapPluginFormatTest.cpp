/*
 * Runs the CLAP plug-in format against small fixture modules and checks what it lists for a file,
 * which files it passes over, how a description becomes an instance, and how folders are searched.
 * The first three tests get their modules through testClapFile, which builds the path inside the
 * test plug-in directory. The search test uses files with no plug-in in them, since a search lists
 * them without needing their contents. A last test covers helpers for Audio Unit and LV2
 * identifiers.
 */
#include "plugins/ClapTestSupport.h"
#include "plugins/clap/ClapEntryLibrary.h"
#include "plugins/clap/ClapPluginFormat.h"
#include "support/CapturingLogger.h"

#include <gtest/gtest.h>

using namespace Virodad::Clap;

TEST (ClapPluginFormat, DescribesEveryPluginOfAFile)
{
    ClapPluginFormat format;
    const auto file = VirodadTest::testClapFile ("VirodadTestClap");
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, file.getFullPathName());
    // The checks below index all three entries, so a wrong count has to end the test here.
    ASSERT_EQ (types.size(), 3);

    EXPECT_EQ (types[0]->name, "Test Gain");
    EXPECT_EQ (types[0]->descriptiveName, "A gain effect for tests");
    EXPECT_EQ (types[0]->category, "audio-effect|stereo");
    EXPECT_EQ (types[0]->manufacturerName, "Virodad Tests");
    EXPECT_FALSE (types[0]->isInstrument);
    EXPECT_TRUE (types[1]->isInstrument);
    EXPECT_EQ (types[1]->descriptiveName, "Test Synth"); // empty description gives the name
    EXPECT_EQ (types[2]->name, "org.virodad.test.echo"); // empty name gives the id
    for (auto* d : types)
    {
        EXPECT_EQ (d->pluginFormatName, "CLAP");
        EXPECT_EQ (d->fileOrIdentifier, file.getFullPathName());
        // The listing gives 0 input channels even for the plug-in whose category says stereo, so a
        // channel count cannot be taken from it.
        EXPECT_EQ (d->numInputChannels, 0);
        EXPECT_FALSE (d->hasSharedContainer);
        EXPECT_EQ (d->uniqueId, d->deprecatedUid);
    }
    EXPECT_NE (types[0]->uniqueId, types[1]->uniqueId);
    // The uid is worked out from the CLAP id string alone, so a description can name a plug-in
    // without opening its file, as CreatesInstancesByUniqueId does.
    EXPECT_EQ (types[1]->uniqueId, clapPluginUid ("org.virodad.test.synth"));
}

TEST (ClapPluginFormat, FilesThatAreNotUsableAddNothing)
{
    ClapPluginFormat format;
    VirodadTest::CapturingLogger log;
    juce::OwnedArray<juce::PluginDescription> types;
    // A missing .clap file and a path with another extension are passed over without a log line.
    format.findAllTypesForFile (types, "/nowhere/Missing.clap");
    format.findAllTypesForFile (types, "/nowhere/Plugin.vst3");
    EXPECT_TRUE (types.isEmpty());
    EXPECT_TRUE (log.allLines().isEmpty());

    // A module that exists but lacks its entry symbol adds no types either, yet it is logged once
    // with its path.
    const auto noEntry = VirodadTest::testClapFile ("VirodadTestClapNoEntry");
    format.findAllTypesForFile (types, noEntry.getFullPathName());
    EXPECT_TRUE (types.isEmpty());
    EXPECT_EQ (log.linesContaining ("[CLAP] No clap_entry symbol in " + noEntry.getFullPathName()).size(), 1);
}

TEST (ClapPluginFormat, CreatesInstancesByUniqueId)
{
    juce::AudioPluginFormatManager manager;
    // Registered twice on purpose: the second call must add nothing, or the manager would hold two
    // formats.
    registerFormat (manager);
    registerFormat (manager);
    ASSERT_EQ (manager.getNumFormats(), 1);

    juce::PluginDescription d;
    d.pluginFormatName = "CLAP";
    d.fileOrIdentifier = VirodadTest::testClapFile ("VirodadTestClap").getFullPathName();
    // This picks the second plug-in of the file, so always taking the first one would fail the
    // name check.
    d.uniqueId = clapPluginUid ("org.virodad.test.synth");
    juce::String error;
    auto synth = manager.createPluginInstance (d, 44100.0, 128, error);
    ASSERT_NE (synth, nullptr) << error;
    EXPECT_EQ (synth->getName(), "Test Synth");

    // A uid the file no longer has gives its first plug-in; an empty format name is accepted.
    d.uniqueId = 12345;
    d.pluginFormatName = {};
    // The manager chooses a format by its name, so an empty or foreign name has to be put to the
    // format directly.
    auto* format = manager.getFormat (0);
    auto first = format->createInstanceFromDescription (d, 44100.0, 128, error);
    ASSERT_NE (first, nullptr) << error;
    EXPECT_EQ (first->getName(), "Test Gain");

    // Only the format name differs from the call that just worked, so the null result and the
    // message must come from it.
    d.pluginFormatName = "VST3";
    EXPECT_EQ (format->createInstanceFromDescription (d, 44100.0, 128, error), nullptr);
    EXPECT_EQ (error, "Not a CLAP plugin description");
}

TEST (ClapPluginFormat, SearchListsEachItemOnceSortedWithoutRegardToCase)
{
    // createTempFile only picks an unused name; the folder itself has to be made before files can
    // go in.
    const auto root = juce::File::createTempFile ("clap-search");
    root.createDirectory();
    root.getChildFile ("b.clap").replaceWithText ("x");
    root.getChildFile ("A.clap").replaceWithText ("x");
    // create() also makes the parent folder Deep.
    root.getChildFile ("Deep/c.clap").create();
    root.getChildFile ("notes.txt").replaceWithText ("x");

    ClapPluginFormat format;
    juce::FileSearchPath path;
    path.add (root);
    path.add (root.getChildFile ("Deep"));
    path.add (root); // the same folder twice
    // This search is not recursive: c.clap is found only because Deep is a search path of its own.
    const auto flat = format.searchPathsForPlugins (path, false, false);
    // Sorted by character code, Deep would come before b.clap, because capitals sort ahead of
    // small letters.
    EXPECT_EQ (flat, juce::StringArray (root.getChildFile ("A.clap").getFullPathName(),
                                        root.getChildFile ("b.clap").getFullPathName(),
                                        root.getChildFile ("Deep/c.clap").getFullPathName()));
    // Now c.clap is reached from root as well as from Deep, and it still counts once.
    EXPECT_EQ (format.searchPathsForPlugins (path, true, false).size(), 3);
    EXPECT_TRUE (format.fileMightContainThisPluginType (root.getChildFile ("A.clap").getFullPathName()));
    EXPECT_FALSE (format.fileMightContainThisPluginType (root.getChildFile ("notes.txt").getFullPathName()));
    EXPECT_EQ (format.getNameOfPluginFromIdentifier ("/x/Some Synth.clap"), "Some Synth");
    root.deleteRecursively();
}

TEST (OtherFormatIdentifiers, AudioUnitAndLv2Helpers)
{
    EXPECT_TRUE (isAudioUnitIdentifier ("AudioUnit:Synths/aumu,abcd,Acme"));
    // The prefix must match in case, unlike the .LV2 ending further down.
    EXPECT_FALSE (isAudioUnitIdentifier ("audiounit:Synths/x"));
    EXPECT_EQ (audioUnitDisplayName ("AudioUnit:Synths/aumu,abcd,Acme"), "aumu,abcd,Acme");
    // With nothing after the slash, the name falls back to the whole text behind the prefix
    // instead of being empty.
    EXPECT_EQ (audioUnitDisplayName ("AudioUnit:Synths/"), "Synths/");
    EXPECT_EQ (audioUnitDisplayName ("AudioUnit:Plain"), "Plain");
    EXPECT_EQ (audioUnitDisplayName ("/p/Synth.vst3"), "");
    EXPECT_TRUE (isLv2PluginPath (juce::File ("/p/Amp.LV2")));
    EXPECT_TRUE (defaultLv2SearchPaths().isEmpty());
    setLv2SearchPaths ({"/a", "/b"});
    EXPECT_EQ (getLv2SearchPaths().size(), 2);
    const auto units = findAudioUnits();
    // The scanned flag tells "no scan was made" apart from "a scan found nothing", as the list is
    // empty in both cases.
    EXPECT_FALSE (units.scanned);
    EXPECT_TRUE (units.identifiers.isEmpty());
}
