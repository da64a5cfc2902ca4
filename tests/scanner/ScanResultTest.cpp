#include "scanner/ScanResult.h"

#include <gtest/gtest.h>

using namespace Zurozuvu;

namespace
{
juce::StringArray memberNames (const juce::var& object)
{
    juce::StringArray names;
    for (const auto& p : object.getDynamicObject()->getProperties())
        names.add (p.name.toString());
    return names;
}

TEST (PluginClassification, FirstMatchingRuleWins)
{
    const struct
    {
        bool instrument;
        const char* category;
        InstanceFacts facts;
        const char* expected;
    } cases[] = {
        {true, "Instrument", {true, false, 0, 0, 0}, "MidiEffect"},  // no audio out, takes MIDI
        {false, "Fx|Midi", {true, true, 2, 2, 1}, "MidiEffect"},     // audio out, makes MIDI, "midi" category
        {false, "Fx|Midi Tools", {false, true, 2, 2, 1}, "Effect"}, // "Midi Tools" is not "midi"
        {false, "Fx", {true, false, 0, 2, 1}, "Instrument"},        // no input, outputs, takes MIDI
        {true, "Synth", {false, false, 2, 2, 1}, "Instrument"},
        {false, "Fx", {false, false, 2, 2, 1}, "Effect"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (classifyPluginType (c.instrument, c.category, c.facts), c.expected) << c.category;
}

juce::PluginDescription describedSynth()
{
    juce::PluginDescription d;
    d.name = "Synth";
    d.manufacturerName = "Maker";
    d.version = "1.2";
    d.category = "  Instrument ";
    d.uniqueId = -5;
    d.numInputChannels = 0;
    d.numOutputChannels = 0;
    d.pluginFormatName = "CLAP";
    d.fileOrIdentifier = "/p/s.clap";
    d.isInstrument = false;
    return d;
}

TEST (ScanEntry, CreatedEntryKeepsMemberOrderAndCorrectsChannels)
{
    const auto d = describedSynth();
    auto entry = makeEntry (d);
    addInstanceFacts (*entry, d, {true, false, 0, 2, 1});
    entry->setProperty ("presets", juce::Array<juce::var>());
    const juce::var value (entry.get());

    EXPECT_EQ (memberNames (value).joinIntoString (","),
               "name,type,manufacturer,version,category,uid,numInputs,numOutputs,format,fileOrIdentifier,midiIn,"
               "midiOut,audioOutBuses,presets");
    EXPECT_EQ (value["type"].toString(), "Instrument");
    EXPECT_EQ (value["category"].toString(), "Instrument");
    EXPECT_EQ ((int) value["uid"], -5);
    EXPECT_EQ ((int) value["numOutputs"], 2);
    EXPECT_EQ ((int) value["numInputs"], 0);
}

TEST (ScanEntry, FailedEntryTypes)
{
    const auto d = describedSynth();
    auto entry = makeEntry (d);
    failEntry (*entry, "loader said Wrong Arch");
    EXPECT_EQ (entry->getProperty ("type").toString(), "Incompatible");
    EXPECT_EQ (entry->getProperty ("error").toString(), "Incompatible CPU architecture - loader said Wrong Arch");
    EXPECT_EQ (memberNames (juce::var (entry.get()))[10], "error");

    auto other = makeEntry (d);
    failEntry (*other, "Failed to instantiate plugin");
    EXPECT_EQ (other->getProperty ("type").toString(), "Invalid");
    EXPECT_EQ (other->getProperty ("error").toString(), "Failed to instantiate plugin");
}

TEST (ScanDocuments, ErrorDocuments)
{
    const auto parse = [] (const juce::String& text) { return juce::JSON::parse (text); };

    EXPECT_EQ (missingFileDocument(), "{\"error\": \"Plugin file not found\"}");
    EXPECT_EQ (unknownExceptionDocument(), "{\"error\": \"Unknown exception\", \"type\": \"Invalid\"}");

    const auto quoted = parse (exceptionDocument ("bad \"value\"\n\\ here"));
    EXPECT_EQ (quoted["error"].toString(), "Exception: bad \"value\"\n\\ here");
    EXPECT_EQ (quoted["type"].toString(), "Invalid");

    const auto unusable = parse (unusableFileDocument ("it is not a Linux binary for this CPU (x)", true));
    EXPECT_EQ (memberNames (unusable).joinIntoString (","), "error,type");
    EXPECT_EQ (unusable["error"].toString(), "Incompatible CPU architecture - it is not a Linux binary for this CPU (x)");
    EXPECT_EQ (unusable["type"].toString(), "Incompatible");
    EXPECT_EQ (parse (unusableFileDocument ("Failed to load /x", false))["error"].toString(),
               "The plugin file could not be loaded: Failed to load /x");
    EXPECT_EQ (parse (unusableFileDocument ({}, false))["error"].toString(), "No plugin found in bundle");

    const auto incompatible = incompatibleDocument ("built for macOS only");
    EXPECT_TRUE (incompatible.containsChar ('\n')); // the writer's multi-line form
    EXPECT_EQ (parse (incompatible)["error"].toString(), "Incompatible: built for macOS only");
}

class EmitResultTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    void SetUp() override { folder.getFile().createDirectory(); }
    void TearDown() override { folder.getFile().deleteRecursively(); }
};

TEST_F (EmitResultTest, ResultFileIsWrittenWholeThroughThePartFile)
{
    const auto result = folder.getFile().getChildFile ("x.scanresult.json");
    const juce::File part (result.getFullPathName() + ".part");
    part.replaceWithText ("left over from an earlier run, much longer than the new document");
    result.replaceWithText ("old");

    emitResult ("{\n  \"a\": 1\n}", result);
    EXPECT_EQ (result.loadFileAsString(), "{\r\n  \"a\": 1\r\n}");
    EXPECT_FALSE (part.exists());
}

TEST_F (EmitResultTest, UnwritableFolderLeavesNoResultFile)
{
    const auto result = folder.getFile().getChildFile ("missing-folder").getChildFile ("x.json");
    emitResult ("{}", result);
    EXPECT_FALSE (result.exists());
    EXPECT_FALSE (juce::File (result.getFullPathName() + ".part").exists());
}
} // namespace
