/*
 * Runs the headless render on small generated projects and compares the text it writes to its two
 * output streams, along with its exit code. The fixture's render helper writes the project, starts
 * the program and returns what it said; the tests differ only in the tracks and the quiet flag
 * they pass. Exact strings are expected, so a changed message in the program has to be changed
 * here too.
 */
#include "support/ChildRun.h"
#include "support/RoutedProjects.h"

#include <gtest/gtest.h>

// What a headless render says: nothing about sample sets no track uses, one
// load problem for a set a track needs and lacks, and with "--quiet" no
// progress lines.
namespace
{
using namespace VirodadTest::RoutedProjects;

class HeadlessOutput : public ::testing::Test
{
protected:
    // The order of these members matters, as each path is built from one above it.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    juce::File project = folder.getChildFile ("song.kelv");
    juce::File output = folder.getChildFile ("song.wav");

    void SetUp() override
    {
        folder.createDirectory();
        folder.getChildFile ("home").createDirectory();
        writeLevelSample (folder);
    }
    void TearDown() override { folder.deleteRecursively(); }

    // Can be called more than once in a test: the project file is replaced each time, while the
    // output path stays the same.
    VirodadTest::ChildExit render (const std::vector<TrackFile>& tracks, bool quiet)
    {
        project.replaceWithText (projectJson (tracks));
        juce::StringArray arguments{VIRODAD_MAIN_PROGRAM, "render", project.getFullPathName(), "--output",
                                    output.getFullPathName()};
        if (quiet)
            arguments.add ("--quiet");
        juce::StringPairArray environment;
        environment.set ("HOME", folder.getChildFile ("home").getFullPathName());
        environment.set ("DISPLAY", "");
        return VirodadTest::runChild (arguments, 120000, environment);
    }

    // A track that plays nothing but still names an instrument. Its 31 comes back as T31 in the
    // expected warning.
    static TrackFile pianoTrack()
    {
        TrackFile piano{31, 0};
        piano.plays = false;
        // Starts with a comma because it continues a JSON object and is not one itself.
        piano.extra = R"(, "internalInstrumentId": "piano")";
        return piano;
    }
};

TEST_F (HeadlessOutput, SampleSetsNoTrackUsesAreNotMentioned)
{
    const auto result = render ({{8, 1}}, false);
    ASSERT_EQ (result.code, 0) << result.error;
    EXPECT_FALSE (result.output.contains ("SFZ")) << result.output;
    EXPECT_FALSE (result.output.contains ("Tried")) << result.output;
    EXPECT_EQ (result.error, "");
    // Shows that the render got to its end, so the missing messages above are not due to an early
    // stop.
    EXPECT_TRUE (result.output.contains ("Rendered: " + output.getFullPathName()));
}

TEST_F (HeadlessOutput, QuietLeavesOutOnlyTheProgressLines)
{
    const auto result = render ({{8, 1}}, true);
    ASSERT_EQ (result.code, 0) << result.error;
    // Compares the whole output, so any extra line fails. The first line has the project's bare
    // file name, the second the full output path.
    EXPECT_EQ (result.output, "Rendering song.kelv -> " + output.getFullPathName() + "\nRendered: "
                                  + output.getFullPathName() + "\n");
    EXPECT_EQ (result.error, "");
    EXPECT_TRUE (output.existsAsFile());
}

TEST_F (HeadlessOutput, AMissingSampleSetATrackNeedsIsOneLoadProblem)
{
    const auto quiet = render ({{8, 1}, pianoTrack()}, true);
    // A missing set is a warning only: the program still exits with 0 and reports the rendered
    // file.
    ASSERT_EQ (quiet.code, 0) << quiet.error;
    EXPECT_FALSE (quiet.output.contains ("Progress")) << quiet.output;
    EXPECT_TRUE (quiet.output.endsWith ("Rendered: " + output.getFullPathName() + "\n")) << quiet.output;
    // Without the trim, the final line break would add an empty entry and one warning would count
    // as two. Empty error text gives no entries, so the size check also protects problems[0].
    const auto problems = juce::StringArray::fromLines (quiet.error.trimEnd());
    ASSERT_EQ (problems.size(), 1) << quiet.error;
    EXPECT_TRUE (problems[0].startsWith ("Warning: Sample set not found: SalamanderGrandPianoV3_44k.sfz"))
        << problems[0];
    EXPECT_TRUE (problems[0].contains ("T31")) << problems[0];

    // Without "--quiet" it is still said once, in one line: standard output is the report and log
    // lines go to the log.
    const auto loud = render ({{8, 1}, pianoTrack()}, false);
    ASSERT_EQ (loud.code, 0) << loud.error;
    // Counts lines across both streams, so a repeat on the other stream is caught as well.
    int mentions = 0;
    for (const auto& line : juce::StringArray::fromLines (loud.output + loud.error))
        mentions += line.contains ("SalamanderGrandPianoV3_44k.sfz") ? 1 : 0;
    EXPECT_EQ (mentions, 1) << loud.output << loud.error;
    EXPECT_FALSE ((loud.output + loud.error).contains ("Tried")) << loud.output;
}
} // namespace
