/*
 * Runs tables of names, category paths and problem codes through the file name checks and compares
 * the code and detail that come back. A single name and a slash-separated category path go through
 * separate validators that share one set of codes, and a path reports the problem of the folder
 * that fails. The resulting code and detail are what the message builder turns into a sentence.
 */
#include "Common/FileNameChecks.h"

#include <gtest/gtest.h>

namespace
{
// One input with the code and detail it must give. An accepted name has code 0 and an empty
// detail.
struct Case
{
    juce::String text;
    int code;
    juce::String detail;
};

juce::String repeated (int count) { return juce::String::repeatedString ("a", count); }

// The rows also fix which rule wins when several apply: three spaces are code 1, empty, although a
// trailing space alone is code 4. The length limit is tested on both sides, with 96 characters
// accepted and 97 giving code 6.
TEST (FileNameChecks, NamesAreCheckedRuleByRule)
{
    const Case cases[] = {
        {"", 1, {}},
        {"   ", 1, {}},
        {"Warm Pad", 0, {}},
        {"a:b?c:", 3, ": ?"}, // each character once, in order of first appearance
        {"a/b\\c", 3, "/ \\"},
        {"tab\there\t", 3, "\\x09"},
        {juce::String ("del") + juce::String::charToString (127), 3, "\\x7f"},
        {"<x>|\"*", 3, "< > | \" *"},
        {".", 4, {}},
        {"..", 4, {}},
        {"name.", 4, {}},
        {"name ", 4, {}},
        {"nul", 5, "nul"},
        {"NUL.json", 5, "NUL.json"},
        {"con.txt", 5, "con.txt"},
        {"Lpt3", 5, "Lpt3"},
        {"COM0", 0, {}},
        {"console", 0, {}},
        {repeated (96), 0, {}},
        {repeated (97), 6, {}},
        {juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x99\xab")), 0, {}}, // only letters and symbols outside ASCII
    };
    for (const auto& c : cases)
    {
        const auto problem = Virodad::validateFileNameComponent (c.text);
        EXPECT_EQ (problem.code, c.code) << c.text;
        EXPECT_EQ (problem.detail, c.detail) << c.text;
    }
    // 96 characters of two bytes each are 96 characters, not 192
    EXPECT_EQ (Virodad::validateFileNameComponent (juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 96)).code, 0);
}

// An empty or blank path is accepted here, while the same text as a single name is code 1. Code 2
// is for a folder left empty by a slash, as in "/Bass", "Bass/" and "Bass//Deep".
TEST (FileNameChecks, CategoryPathsCheckEachFolder)
{
    const Case cases[] = {
        {"", 0, {}},         {"   ", 0, {}},      {"Bass/Deep", 0, {}}, {"/Bass", 2, {}},
        {"Bass/", 2, {}},    {"Bass//Deep", 2, {}}, {"Bass/Deep.", 4, {}}, {"Bass/a:b", 3, ":"},
        {"Keys/AUX", 5, "AUX"},
    };
    for (const auto& c : cases)
    {
        const auto problem = Virodad::validateCategoryPath (c.text);
        EXPECT_EQ (problem.code, c.code) << c.text;
        EXPECT_EQ (problem.detail, c.detail) << c.text;
    }
}

// The detail appears in the sentence for codes 3 and 5. A code with no sentence of its own, such
// as 42, gets a general one.
TEST (FileNameChecks, ProblemsReadAsSentences)
{
    const std::pair<Virodad::NameProblem, const char*> cases[] = {
        {{0, {}}, ""},
        {{1, {}}, "the name is empty"},
        {{2, {}}, "the category has a folder with no name (a leading, trailing or doubled \"/\")"},
        {{3, ": ?"}, "the name contains characters a file name cannot hold: : ?"},
        {{4, {}}, "the name ends in a dot or a space, which Windows strips from the file name"},
        {{5, "nul"}, "\"nul\" is a reserved file name"},
        {{6, {}}, "the name is longer than 96 characters"},
        {{42, {}}, "the name is not usable as a file name"},
    };
    for (const auto& [problem, message] : cases)
        EXPECT_EQ (Virodad::describeNameProblem (problem), message) << problem.code;
}

TEST (FileNameChecks, InvalidCharactersAreListedOnceEach)
{
    EXPECT_EQ (Virodad::describeInvalidNameCharacters ("fine name"), "");
    // A control character is listed as \x and two hex digits, so the repeated newline becomes one
    // \x0a, ahead of the * that appears later.
    EXPECT_EQ (Virodad::describeInvalidNameCharacters ("a\nb\nc*d*"), "\\x0a *");
    EXPECT_EQ (Virodad::describeInvalidNameCharacters (juce::String::charToString (1)), "\\x01");
}
// Case and blanks around the part are ignored: " aux .x" is reserved through "aux". "x.con" is
// not, because its first part is "x".
TEST (FileNameChecks, ReservedNamesLookAtThePartBeforeTheFirstDot)
{
    const std::pair<const char*, bool> cases[] = {{"con", true},      {"CON.json", true}, {" aux .x", true}, {"Lpt9", true},
                                                  {"com1.a.b", true}, {"COM0", false},    {"console", false}, {"x.con", false}};
    for (const auto& [name, reserved] : cases)
        EXPECT_EQ (Virodad::isReservedDeviceName (name), reserved) << name;
}
} // namespace
