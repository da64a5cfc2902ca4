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
