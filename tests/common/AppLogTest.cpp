/*
 * Checks the log's line format, its verbose switch, its link to the JUCE logger, and how entries
 * reach the disk. The log file and the verbose switch are shared by the whole process, so every
 * test points the log at a randomly named temporary folder and puts the earlier file back
 * afterwards.
 */
#include "Common/AppLog.h"

#include <gtest/gtest.h>

namespace
{
TEST (AppLog, AppendsTimedLinesWithCrLf)
{
    const juce::TemporaryFile temp (".log");
    // The temporary file only supplies a location; the folder itself is not created here, so the
    // first write has to do it.
    const auto folder =
        temp.getFile().getSiblingFile ("applog-test-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    const auto file = folder.getChildFile ("Virodad_Debug.log");
    const auto previous = Virodad::AppLog::getLogFile();
    Virodad::AppLog::setLogFile (file);

    Virodad::AppLog::write ("first");
    Virodad::AppLog::write ("two\nlines");
    // Put back before the first ASSERT, which would leave the test early and keep the log
    // redirected.
    Virodad::AppLog::setLogFile (previous);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    folder.deleteRecursively();

    EXPECT_TRUE (text.contains (": first\r\n"));
    EXPECT_TRUE (text.contains (": two\r\nlines\r\n"));
    // With every CRLF pair removed, a line feed still present would be a bare one.
    EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n"));

    // "<day> <Mon> <year> <h:mm:ss><am|pm>: first"
    const auto firstLine = text.upToFirstOccurrenceOf ("\r\n", false, false);
    const auto stamp = firstLine.upToFirstOccurrenceOf (": ", false, false);
    // Day, month, year and time make four pieces, as am or pm is joined to the time.
    EXPECT_EQ (juce::StringArray::fromTokens (stamp, " ", "").size(), 4);
    EXPECT_TRUE (stamp.endsWith ("am") || stamp.endsWith ("pm"));
}
} // namespace

namespace
{
struct LogFileFixture : ::testing::Test
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("applog-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    juce::File file = folder.getChildFile ("Virodad_Debug.log");
    // Read while the members are initialised, so before the constructor body redirects the log.
    juce::File previous = Virodad::AppLog::getLogFile();

    LogFileFixture() { Virodad::AppLog::setLogFile (file); }
    // Runs after a failed ASSERT too, so neither the file nor the verbose switch carries over to
    // the next test.
    ~LogFileFixture() override
    {
        Virodad::AppLog::setLogFile (previous);
        Virodad::AppLog::setVerbose (false);
        folder.deleteRecursively();
    }
    // Reads the file afresh on each call and gives an empty text when there is none.
    juce::String text() const { return file.loadFileAsString(); }
};
} // namespace

TEST_F (LogFileFixture, VerboseLinesAppearOnlyWhileVerboseIsOn)
{
    Virodad::AppLog::verbose ("hidden");
    EXPECT_FALSE (text().contains ("hidden"));
    Virodad::AppLog::setVerbose (true);
    EXPECT_TRUE (Virodad::AppLog::isVerbose());
    Virodad::AppLog::verbose ("shown");
    EXPECT_TRUE (text().contains (": [VERBOSE] shown\r\n"));
}

TEST_F (LogFileFixture, JuceLoggerReachesTheFileOnlyWhileInstalled)
{
    Virodad::AppLog::install();
    juce::Logger::writeToLog ("through juce");
    Virodad::AppLog::install(); // a second install replaces the first
    juce::Logger::writeToLog ("again");
    Virodad::AppLog::uninstall();
    juce::Logger::writeToLog ("after uninstall");
    Virodad::AppLog::write ("direct");
    const auto t = text();
    EXPECT_TRUE (t.contains (": through juce\r\n"));
    EXPECT_TRUE (t.contains (": again\r\n"));
    EXPECT_FALSE (t.contains ("after uninstall"));
    EXPECT_TRUE (t.contains (": direct\r\n"));
}

TEST_F (LogFileFixture, TheFirstLineLandsWhenTheFolderDidNotExist)
{
    ASSERT_FALSE (folder.exists());
    Virodad::AppLog::write ("first of the run");
    EXPECT_TRUE (text().endsWith (": first of the run\r\n"));
    // The first line end is also the last two characters, so the file holds exactly one line.
    EXPECT_EQ (text().indexOf ("\r\n"), text().length() - 2);
}

TEST_F (LogFileFixture, ALargeLogIsAppendedToAndNeverSetAside)
{
    // Bigger than any size a rotation would pick; the log is the user's to trim.
    constexpr size_t existingBytes = size_t (9) << 20;
    ASSERT_TRUE (folder.createDirectory());
    {
        // The inner scope closes this stream, so all 9437184 bytes are on disk before the log
        // appends.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        const juce::MemoryBlock block (existingBytes, true);
        ASSERT_TRUE (out.write (block.getData(), block.getSize()));
    }

    Virodad::AppLog::write ("one");
    Virodad::AppLog::write ("two");

    const auto added = juce::String (": one\r\n").length() + juce::String (": two\r\n").length();
    // The two entries without their times are 7 characters each, so growth must exceed 14 bytes,
    // yet stay below 200.
    EXPECT_GT (file.getSize(), (juce::int64)(existingBytes + (size_t)added));
    EXPECT_LT (file.getSize(), (juce::int64)(existingBytes + 200));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A log removed between entries starts again.
    ASSERT_TRUE (file.deleteFile());
    Virodad::AppLog::write ("fresh");
    EXPECT_TRUE (text().contains (": fresh\r\n"));
}

#if JUCE_LINUX
TEST_F (LogFileFixture, NoDescriptorStaysOpenOnTheLogBetweenEntries)
{
    Virodad::AppLog::write ("one");
    Virodad::AppLog::write ("two");
    // Without a file on disk, the count of zero below would prove nothing.
    ASSERT_TRUE (file.existsAsFile());

    int onTheLog = 0;
    // Each entry here is a link to what an open descriptor refers to, so a handle kept on the log
    // would be counted.
    for (const auto& fd : juce::File ("/proc/self/fd").findChildFiles (juce::File::findFiles, false))
        if (fd.getLinkedTarget() == file)
            ++onTheLog;
    EXPECT_EQ (onTheLog, 0);
}
#endif
