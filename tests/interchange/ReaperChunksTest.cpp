/*
 * Checks the reader that turns Reaper's line-based project text into a tree of chunks.
 * tokenizeReaperLine splits a line, parseReaperChunks builds the root with its attributes and
 * child chunks, and the accessors read single values with a fallback. A failed parse gives ok as
 * false and an error that names a line, so tests check ok before they look into the tree.
 */
#include "interchange/rpp/ReaperChunks.h"

#include <gtest/gtest.h>

using namespace Virodad;

TEST (ReaperChunks, RootWithTokenAndNothingElse)
{
    const auto r = parseReaperChunks ("<REAPER_PROJECT 0.1\n>");
    ASSERT_TRUE (r.ok) << r.error;
    EXPECT_EQ (r.root.tag, "REAPER_PROJECT");
    EXPECT_EQ (r.root.tokens, juce::StringArray ({ "0.1" }));
    EXPECT_TRUE (r.root.attributes.empty());
    EXPECT_TRUE (r.root.children.empty());
    EXPECT_TRUE (r.error.isEmpty());
}

TEST (ReaperChunks, Tokenizer)
{
    // Any of three quote signs opens a token, and the same sign closes it, which lets a backtick
    // token hold a double quote. A quote counts only at a token's start, so "it's" stays whole,
    // and a closing quote ends the token even with no blank after it.
    EXPECT_EQ (tokenizeReaperLine ("NAME \"a b\" 'c d' `e \"f`"), juce::StringArray ({ "NAME", "a b", "c d", "e \"f" }));
    EXPECT_EQ (tokenizeReaperLine ("NAME \"\""), juce::StringArray ({ "NAME", "" }));
    EXPECT_EQ (tokenizeReaperLine ("  A\t\tB  "), juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (tokenizeReaperLine ("X \"open to the end"), juce::StringArray ({ "X", "open to the end" }));
    EXPECT_EQ (tokenizeReaperLine ("\"a\"b c"), juce::StringArray ({ "a", "b", "c" }));
    EXPECT_EQ (tokenizeReaperLine ("it's"), juce::StringArray ({ "it's" }));
}

// A line of megabytes (an item's notes, a base64 state) is read in one pass:
// growing its tokens a character at a time took minutes.
TEST (ReaperChunks, MegabyteLinesReadWhole)
{
    constexpr int size = 16 * 1024 * 1024;
    const auto plain = juce::String::repeatedString ("ab", size / 2);
    const auto quoted = juce::String::repeatedString ("c d", size / 3);
    const auto r = parseReaperChunks ("<REAPER_PROJECT 0.1\n  NOTES " + plain + " \"" + quoted + "\" x\n>\n");
    ASSERT_TRUE (r.ok) << r.error;
    ASSERT_EQ (r.root.attributes.size(), 1u);
    const auto& values = r.root.attributes[0].values;
    ASSERT_EQ (values.size(), 3);
    EXPECT_EQ (values[0].length(), plain.length());
    // Compared inside EXPECT_TRUE because a failing EXPECT_EQ would print both 16 MB strings.
    EXPECT_TRUE (values[0] == plain);
    EXPECT_TRUE (values[1] == quoted);
    EXPECT_EQ (values[2], "x");
}

TEST (ReaperChunks, ErrorTable)
{
    // CR, LF and CRLF each end one line, so "\n\n" has three lines. Unclosed chunks are reported
    // at the last line, other errors at the line that causes them. "> x" does not close a chunk,
    // since a close stands alone on its line.
    const std::vector<std::pair<juce::String, juce::String>> cases = {
        { "", "Line 0: no chunk found." },
        { "\n\n", "Line 3: no chunk found." },
        { "<   \n>", "Line 1: chunk open line has no tag." },
        { "\nNAME x\n", "Line 2: attribute line outside any chunk." },
        { ">\n", "Line 1: unmatched chunk close ('>')." },
        { "<A\n>\n<B\n>", "Line 3: content after the root chunk closed." },
        { "<A\n>\nX", "Line 3: content after the root chunk closed." },
        { "\n\n<A\nX 1\n<B", "Line 5: unbalanced chunks (2 unclosed)." },
        { "\r\n\r<A\rX 1\r\nY", "Line 5: unbalanced chunks (1 unclosed)." },
        { "<A\n> x\n", "Line 3: unbalanced chunks (1 unclosed)." },
    };
    for (const auto& [text, error] : cases)
    {
        SCOPED_TRACE (text);
        const auto r = parseReaperChunks (text);
        EXPECT_FALSE (r.ok);
        EXPECT_EQ (r.error, error);
    }
}

TEST (ReaperChunks, OrderNumbersAndAccessors)
{
    const auto r = parseReaperChunks ("<TRACK\n  A 1\n  <C\n    POSITION 2.5\n  >\n  B 2\n  POSITION 3\n  POSITION 4 5\n"
                                      "  COUNT 1.9 0x10 -7 abc\n>\n");
    ASSERT_TRUE (r.ok) << r.error;
    ASSERT_EQ (r.root.attributes.size(), 5u);
    // Attributes and child chunks share one counter, which keeps their order in the text: A is 0,
    // C is 1, B is 2.
    EXPECT_EQ (r.root.attributes[0].order, 0);
    ASSERT_EQ (r.root.children.size(), 1u);
    EXPECT_EQ (r.root.children[0].order, 1);
    EXPECT_EQ (r.root.attributes[1].order, 2);
    EXPECT_EQ (r.root.getDouble ("POSITION", 1, 7.0), 7.0) << "only the first POSITION line counts";
    EXPECT_EQ (r.root.getDouble ("POSITION", 0, 7.0), 3.0);
    // 1.9 is cut to 1 and 0x10 reads as 0 because the number ends at the x. The fallback is for a
    // missing value: "abc" is there, so it gives 0 and not 9.
    EXPECT_EQ (r.root.getInt ("COUNT", 0, 9), 1);
    EXPECT_EQ (r.root.getInt ("COUNT", 1, 9), 0);
    EXPECT_EQ (r.root.getInt ("COUNT", 2, 9), -7);
    EXPECT_EQ (r.root.getDouble ("COUNT", 3, 9.0), 0.0);
    EXPECT_EQ (r.root.getString ("B", 0, "x"), "2");
    EXPECT_EQ (r.root.getString ("B", -1, "x"), "x");
    ASSERT_NE (r.root.findChild ("C"), nullptr);
    EXPECT_EQ (r.root.findChild ("C")->getDouble ("POSITION", 0, 0.0), 2.5);
    EXPECT_EQ (r.root.findChild ("c"), nullptr);
    EXPECT_EQ (readReaperDouble ("  -1.5e2xyz"), -150.0);
    EXPECT_EQ (readReaperInt ("99999999999"), std::numeric_limits<int>::max());
}

// Hostile texts: deep nesting is refused instead of exhausting the stack.
TEST (ReaperChunks, DeepNestingIsRefused)
{
    // Each line opens one chunk, so line n reaches depth n and the first line past the limit is
    // the one refused. Exactly the limit still parses.
    juce::String deep;
    for (int i = 0; i < 100000; ++i)
        deep << "<A\n";
    const auto r = parseReaperChunks (deep);
    EXPECT_FALSE (r.ok);
    EXPECT_EQ (r.error, "Line " + juce::String (maxReaperChunkDepth + 1) + ": chunks nested too deeply.");

    juce::String fine;
    for (int i = 0; i < maxReaperChunkDepth; ++i)
        fine << "<A\n";
    for (int i = 0; i < maxReaperChunkDepth; ++i)
        fine << ">\n";
    EXPECT_TRUE (parseReaperChunks (fine).ok);
}
