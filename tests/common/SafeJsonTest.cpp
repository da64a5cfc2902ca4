/*
 * Checks the JSON entry point that examines a text before giving it to JUCE's parser. Nesting
 * deeper than 512 levels, malformed UTF-8 and a minus with no number before the end are refused up
 * front; other errors come from the parser itself. Most tests start with a filled result and
 * expect it to be void after a failure, so a caller cannot mistake an old value for a parsed one.
 * The last part of the main group compares two ways of reading, with and without a name cache.
 */
#include "Common/SafeJson.h"
#include "Common/JsonTextReader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Virodad::maxJsonNestingDepth;
using Virodad::parseJsonSafely;

juce::String repeated (const char* piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return juce::String (text);
}

// depth arrays, one inside the other, closed properly.
juce::String nestedArrays (int depth)
{
    return repeated ("[", depth) + repeated ("]", depth);
}

// The innermost "{}" counts as a level, so depth 3 gives two opened objects around an empty one.
// The depth must be at least 1.
juce::String nestedObjects (int depth)
{
    return repeated ("{\"a\":", depth - 1) + "{}" + repeated ("}", depth - 1);
}

TEST (SafeJson, RejectsHundredThousandLevelsOfArraysAndObjectsWithoutParsing)
{
    // The mixed text opens an array and an object in each of 50,000 repeats, which also makes
    // 100,000 levels. The last text is never closed, so the refusal cannot depend on finding
    // matching brackets.
    const juce::String deep[] = {
        nestedArrays (100000), nestedObjects (100000), repeated ("[{\"k\":", 50000) + "0" + repeated ("}]", 50000),
        repeated ("[", 100000), // never closed
    };

    for (const auto& text : deep)
    {
        juce::var result (42);
        const auto outcome = parseJsonSafely (text, result);
        EXPECT_TRUE (outcome.failed());
        EXPECT_EQ (outcome.getErrorMessage(), "JSON nested deeper than 512 levels");
        EXPECT_TRUE (result.isVoid());
    }
}

TEST (SafeJson, ParsesUpToTheLimitAndRejectsOneLevelMore)
{
    ASSERT_EQ (maxJsonNestingDepth, 512);

    juce::var result;
    ASSERT_TRUE (parseJsonSafely (nestedArrays (512), result).wasOk());
    // Walk down: 511 arrays holding one array each, then an empty one.
    auto* level = &result;
    // The pointer moves down inside result, which must not be parsed into again until the walk is
    // over. After 511 steps it stands on the 512th array, the empty one.
    for (int i = 0; i < 511; ++i)
    {
        ASSERT_TRUE (level->isArray());
        ASSERT_EQ (level->size(), 1);
        level = &level->getArray()->getReference (0);
    }
    EXPECT_TRUE (level->isArray());
    EXPECT_EQ (level->size(), 0);

    EXPECT_TRUE (parseJsonSafely (nestedArrays (513), result).failed());
    EXPECT_TRUE (parseJsonSafely (nestedObjects (513), result).failed());
    EXPECT_TRUE (parseJsonSafely (nestedObjects (512), result).wasOk());
}

TEST (SafeJson, BracketsInsideStringsAndAfterEscapesAreNotNesting)
{
    struct Case
    {
        const char* label;
        juce::String text;
        juce::String expectedName;
    };

    // A quote after one backslash belongs to the string, while a quote after two backslashes ends
    // it. Getting either wrong would count the brackets in the text as nesting or miss real ones.
    const Case cases[] = {
        {"brackets in a string", "{\"name\": \"" + repeated ("[{", 1000) + "\"}", repeated ("[{", 1000)},
        {"escaped quote keeps the string open", "{\"name\": \"a\\\"" + repeated ("[", 1000) + "\"}",
         "a\"" + repeated ("[", 1000)},
        {"escaped backslash closes before the quote", "{\"name\": \"a\\\\\"}", "a\\"},
        {"non-ASCII text around brackets", juce::String::fromUTF8 ("{\"name\": \"\xc3\xa9[\xe2\x82\xac{\"}"),
         juce::String::fromUTF8 ("\xc3\xa9[\xe2\x82\xac{")},
    };

    for (const auto& c : cases)
    {
        juce::var result;
        const auto outcome = parseJsonSafely (c.text, result);
        ASSERT_TRUE (outcome.wasOk()) << c.label << ": " << outcome.getErrorMessage();
        EXPECT_EQ (result.getProperty ("name", {}).toString(), c.expectedName) << c.label;
    }

    // Closing brackets inside a string do not bring real nesting back under the limit.
    juce::var result;
    // Each of the 600 real levels holds a string with four closing brackets. A count that included
    // them would fall by three per level and never reach the limit.
    const auto text = repeated ("[\"]]]]\",", 600) + "0" + repeated ("]", 600);
    EXPECT_TRUE (parseJsonSafely (text, result).failed());
}

// The parser takes single-quoted strings too, and the count must not be fooled
// by a double quote inside one or by closers before the nesting.
TEST (SafeJson, NestingHiddenBehindQuotesOrStrayClosersIsStillCounted)
{
    // In the first text, taking the double quote as the start of a string would hide all the
    // nesting after it. In the other two, closers would push a simple counter below zero: one
    // opener, 1000 closers and 600 openers end at -399, although 600 levels really follow.
    const juce::String hidden[] = {
        "['\"', " + nestedArrays (100000) + "]",
        repeated ("]", 100000) + nestedArrays (100000),
        "[" + repeated ("]", 1000) + nestedArrays (600),
    };

    for (const auto& text : hidden)
    {
        juce::var result (3);
        const auto outcome = parseJsonSafely (text, result);
        EXPECT_TRUE (outcome.failed());
        EXPECT_EQ (outcome.getErrorMessage(), "JSON nested deeper than 512 levels");
    }

    juce::var result;
    // Each kind of quote appears inside a string delimited by the other kind, and brackets in such
    // a string do not count.
    ASSERT_TRUE (parseJsonSafely ("['[[[\"', \"'\"]", result).wasOk());
    ASSERT_TRUE (result.isArray());
    EXPECT_EQ (result[0].toString(), "[[[\"");
    EXPECT_EQ (result[1].toString(), "'");
}

TEST (SafeJson, PassesOnTheParsersOwnErrors)
{
    // These are shallow, so the message must not be the one about depth. A bare number is refused
    // as well, and so are closers with nothing open.
    const char* bad[] = {"{\"bpm\": ", "42", "[1, 2", "{\"a\" 1}", "]]]"};

    for (const auto* text : bad)
    {
        juce::var result (7);
        const auto outcome = parseJsonSafely (text, result);
        EXPECT_TRUE (outcome.failed()) << text;
        EXPECT_NE (outcome.getErrorMessage(), "JSON nested deeper than 512 levels") << text;
        EXPECT_TRUE (result.isVoid()) << text;
    }
}
TEST (SafeJson, ACharacterPastTheBasicPlaneSurvivesAWriteAndARead)
{
    // What JUCE writes for such a character is an escaped surrogate pair; both readers must give it back whole.
    const auto name = juce::String (juce::CharPointer_UTF8 ("Drums \xf0\x9f\xa5\x81 \xf3\x85\x85\x85 take"));
    auto* object = new juce::DynamicObject();
    object->setProperty ("name", name);
    const auto written = juce::JSON::toString (juce::var (object), true);
    // Confirms that the writer really produces escapes; otherwise the first row would not exercise
    // the pairing at all.
    ASSERT_TRUE (written.contains ("\\u")) << written;

    // One cache serves all rows, so the later ones read the key "name" with a cache that has been
    // used before.
    Virodad::JsonNameCache cache;
    struct Row
    {
        juce::String text, expected;
    };
    // The number of backslashes decides. Two before "uD83E" are one escaped backslash followed by
    // plain text, while three are an escaped backslash followed by a real surrogate pair.
    const Row rows[] = {
        {written, name},
        {R"({"name": "a\\uD83E\\uDD41"})", "a\\uD83E\\uDD41"}, // an escaped backslash starts no pair
        {R"({"name": "\\\uD83E\uDD41"})", juce::String (juce::CharPointer_UTF8 ("\\\xf0\x9f\xa5\x81"))},
        {R"({"name": "x\uDD41\uD83E"})", juce::String (juce::CharPointer_UTF8 ("x\xed\xb5\x81\xed\xa0\xbe"))}, // wrong order: left as JUCE reads it
    };
    for (const auto& row : rows)
    {
        juce::var viaJuce, viaCache;
        ASSERT_TRUE (parseJsonSafely (row.text, viaJuce).wasOk()) << row.text;
        ASSERT_TRUE (parseJsonSafely (row.text, viaCache, cache).wasOk()) << row.text;
        EXPECT_EQ (viaJuce["name"].toString(), row.expected) << row.text;
        EXPECT_EQ (viaCache["name"].toString(), row.expected) << row.text;
    }
}
} // namespace

TEST (SafeJson, OverlongUtf8IsRefusedBeforeParsing)
{
    // "{"a": "/"}" with the slash written as an overlong two-byte form
    const char bytes[] = {'{', '"', 'a', '"', ':', ' ', '"', char (0xC0), char (0xAF), '"', '}', 0};
    juce::var parsed (5);
    // The length leaves out the terminating zero, which would otherwise become part of the text.
    const auto outcome = Virodad::parseJsonSafely (juce::String::createStringFromData (bytes, (int) sizeof (bytes) - 1), parsed);
    EXPECT_TRUE (outcome.failed());
    EXPECT_TRUE (parsed.isVoid());
    // A well-formed two-byte character is accepted, so the refusal above is not aimed at non-ASCII
    // text in general.
    EXPECT_TRUE (Virodad::parseJsonSafely (juce::String (juce::CharPointer_UTF8 ("{\"a\": \"\xc3\xa9\"}")), parsed).wasOk());
}

TEST (SafeJson, AMinusAtTheEndIsRefusedBeforeJuceReadsPastIt)
{
    struct Case
    {
        const char* text;
        bool accepted;
    };
    // Blanks after the final minus, including a no-break space, do not make it a number. "[- 1]"
    // is accepted because digits follow, and a minus inside a string does not count, even after an
    // escaped quote.
    const Case cases[] = {
        {"[-", false},       {"{\"a\": -  ", false}, {"{\"a\":-\n\t", false}, {"[- \xc2\xa0", false},
        {"[-1]", true},      {"[- 1]", true},       {"{\"a\": \"-\"}", true}, {"{\"a-b\": -2.5e3}", true},
        {"[\"\\\"-\"]", true},
    };
    for (const auto& c : cases)
    {
        juce::var result (42);
        const auto outcome = parseJsonSafely (juce::String::fromUTF8 (c.text), result);
        EXPECT_EQ (outcome.wasOk(), c.accepted) << c.text;
        if (!c.accepted)
        {
            // The fixed message shows that the check made before parsing refused the text, not the
            // parser.
            EXPECT_EQ (outcome.getErrorMessage(), "the text ends inside a number") << c.text;
            EXPECT_TRUE (result.isVoid());
        }
    }
}
