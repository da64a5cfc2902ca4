#include "Common/AppLog.h"

#include <gtest/gtest.h>

namespace
{
TEST (AppLog, AppendsTimedLinesWithCrLf)
{
    const juce::TemporaryFile temp (".log");
    const auto folder =
        temp.getFile().getSiblingFile ("applog-test-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    const auto file = folder.getChildFile ("Virodad_Debug.log");
    const auto previous = Virodad::AppLog::getLogFile();
    Virodad::AppLog::setLogFile (file);

    Virodad::AppLog::write ("first");
    Virodad::AppLog::write ("two\nlines");
    Virodad::AppLog::setLogFile (previous);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    folder.deleteRecursively();

    EXPECT_TRUE (text.contains (": first\r\n"));
    EXPECT_TRUE (text.contains (": two\r\nlines\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n"));

    // "<day> <Mon> <year> <h:mm:ss><am|pm>: first"
    const auto firstLine = text.upToFirstOccurrenceOf ("\r\n", false, false);
    const auto stamp = firstLine.upToFirstOccurrenceOf (": ", false, false);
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
    juce::File previous = Virodad::AppLog::getLogFile();

    LogFileFixture() { Virodad::AppLog::setLogFile (file); }
    ~LogFileFixture() override
    {
        Virodad::AppLog::setLogFile (previous);
        Virodad::AppLog::setVerbose (false);
        folder.deleteRecursively();
    }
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

TEST_F (LogFileFixture, AFullLogIsSetAsideAndANewOneBegins)
{
    const auto line = juce::String::repeatedString ("x", 1000);
    const auto lines = (int)(Virodad::AppLog::maxLogFileBytes / 1000) + 50;
    Virodad::AppLog::setEcho (Virodad::AppLog::Echo::none);
    for (int i = 0; i < lines; ++i)
        Virodad::AppLog::write (line);
    Virodad::AppLog::setEcho (Virodad::AppLog::Echo::standardOutput);
    Virodad::AppLog::write ("after the turn");

    const auto previous = Virodad::AppLog::getPreviousLogFile();
    EXPECT_EQ (previous, folder.getChildFile ("Virodad_Debug.1.log"));
    ASSERT_TRUE (previous.existsAsFile());
    EXPECT_LE (previous.getSize(), Virodad::AppLog::maxLogFileBytes);
    EXPECT_LT (file.getSize(), Virodad::AppLog::maxLogFileBytes / 10);
    EXPECT_TRUE (text().contains (": after the turn\r\n"));

    // A log removed while open starts again.
    ASSERT_TRUE (file.deleteFile());
    Virodad::AppLog::write ("fresh");
    EXPECT_TRUE (text().contains (": fresh\r\n"));
}
