/*
 * Runs the host's examination of a plug-in file against the real scanner program and checks the
 * rows that come back. The fixture fills one request per call, and its sink files the delivered
 * rows in a map under the plug-in's path. A test first checks how the examination ended, then
 * reads the map, so the rows must have been delivered by the time the call returns.
 */
#include "plugins/PluginScannerProcess.h"
#include "scanner/BinaryFixtures.h"

#include <gtest/gtest.h>

#include <map>

using namespace Virodad;

namespace
{
// The host's scanner client running this program: what a real plug-in scan does.
class ScannerClientTest : public ::testing::Test
{
protected:
    std::map<juce::String, PluginRows> rows;
    ScanCounters counters;
    std::atomic<bool> scanning{true};
    juce::TemporaryFile folder;

    void SetUp() override { folder.getFile().createDirectory(); }
    void TearDown() override { folder.getFile().deleteRecursively(); }

    ExaminationEnd examine (const juce::String& path)
    {
        PluginExamination e;
        e.pluginPath = path;
        e.scannerFile = juce::File (VIRODAD_ZUROZUVU);
        e.scanLogFile = folder.getFile().getChildFile ("scan.log");
        e.templateRow.name = juce::File (path).getFileNameWithoutExtension();
        e.templateRow.path = path;
        e.counters = &counters;
        // Rows are stored by assignment, so a second delivery for the same path replaces the first
        // instead of adding to it.
        e.sink = [this] (const juce::String& p, const PluginRows& r) { rows[p] = r; };
        e.scanning = &scanning;
        e.stallTimeoutMs = 5000;
        return examinePluginFile (e);
    }
};

TEST_F (ScannerClientTest, GoodClapBecomesOneRowPerType)
{
    const auto path = juce::File (VIRODAD_TEST_PLUGIN_DIR).getChildFile ("clap/VirodadTestClap.clap").getFullPathName();
    ASSERT_EQ (examine (path), ExaminationEnd::finished);
    const auto& found = rows[path];
    ASSERT_EQ (found.size(), 3u);
    EXPECT_EQ (found[0].name, "Test Gain");
    EXPECT_EQ (found[1].type, "Instrument");
    EXPECT_EQ (found[2].type, "MidiEffect");
}

TEST_F (ScannerClientTest, ForeignBinaryBecomesAnIncompatibleRow)
{
    const auto arm = folder.getFile().getChildFile ("arm.clap");
    // The file's machine value is what matters: 0xb7 is what the expected error text reports as
    // ARM64.
    VirodadTest::writeElfFile (arm, 0xb7);
    ASSERT_EQ (examine (arm.getFullPathName()), ExaminationEnd::finished);
    const auto& found = rows[arm.getFullPathName()];
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].type, "Incompatible");
    EXPECT_TRUE (found[0].error.contains ("built for ARM64, this app is x64")) << found[0].error;
}
} // namespace
