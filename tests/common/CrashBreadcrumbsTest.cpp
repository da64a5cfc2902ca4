/*
 * Feeds texts into the crash breadcrumbs and reads them back as lines that end in two spaces and
 * the text. The tests share one list that none of them clears, so each uses texts of its own and
 * looks at matching or newest lines.
 */
#include "Common/CrashBreadcrumbs.h"

#include <gtest/gtest.h>

namespace
{
int linesEndingWith (const juce::String& text)
{
    // The two spaces mark where the text begins, so a line whose text merely ends the same way is
    // not counted.
    int n = 0;
    for (const auto& line : CrashReporter::recentBreadcrumbs())
        if (line.endsWith ("  " + text))
            ++n;
    return n;
}

TEST (CrashBreadcrumbs, LongTextIsCutTo159Bytes)
{
    // 4 + 196 is 200 characters, one byte each, so characters and bytes can be counted alike.
    const auto text = "cut-" + juce::String::repeatedString ("y", 196);
    CrashReporter::addBreadcrumb (text);
    EXPECT_EQ (linesEndingWith (text.substring (0, 159)), 1);
    EXPECT_EQ (CrashReporter::recentBreadcrumbs().strings.getLast().length(),
               CrashReporter::recentBreadcrumbs().strings.getLast().indexOf ("  ") + 2 + 159);
}

TEST (CrashBreadcrumbs, RepeatingTheNewestRefreshesInsteadOfAdding)
{
    CrashReporter::addBreadcrumb ("repeat-a");
    CrashReporter::addBreadcrumb ("repeat-a");
    CrashReporter::addBreadcrumb ("repeat-a");
    EXPECT_EQ (linesEndingWith ("repeat-a"), 1);

    // Only the newest entry is checked for a repeat, so after another text "repeat-a" is added
    // anew.
    CrashReporter::addBreadcrumb ("repeat-b");
    CrashReporter::addBreadcrumb ("repeat-a");
    EXPECT_EQ (linesEndingWith ("repeat-a"), 2);
}

TEST (CrashBreadcrumbs, RingKeepsTheNewest24OldestFirst)
{
    for (int i = 1; i <= 30; ++i)
        CrashReporter::addBreadcrumb ("ring-" + juce::String (i));

    const auto lines = CrashReporter::recentBreadcrumbs();
    // Of 30 entries the first 6 are pushed out, along with whatever earlier tests left.
    ASSERT_EQ (lines.size(), 24);
    EXPECT_TRUE (lines[0].endsWith ("  ring-7"));
    EXPECT_TRUE (lines[23].endsWith ("  ring-30"));
}

TEST (CrashBreadcrumbs, CutInsideAMultiByteCharacterReadsBackAsValidText)
{
    // 158 ASCII bytes, then a two-byte character that the cut splits.
    const auto text = juce::String::repeatedString ("z", 158) + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"));
    CrashReporter::addBreadcrumb (text);
    EXPECT_TRUE (
        CrashReporter::recentBreadcrumbs().strings.getLast().endsWith (juce::String::repeatedString ("z", 158)));
}
} // namespace
