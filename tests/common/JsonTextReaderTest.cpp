#include "Common/JsonTextReader.h"
#include "Common/SafeJson.h"

#include "support/StrictVarDifference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace
{
using Virodad::readJsonText;

// Both readers take the text and give the same tree.
void expectSameAsJuce (const juce::String& text)
{
    juce::var ours, theirs;
    const auto ourResult = readJsonText (text, ours);
    const auto theirResult = juce::JSON::parse (text, theirs);
    ASSERT_TRUE (theirResult.wasOk()) << text << ": " << theirResult.getErrorMessage();
    ASSERT_TRUE (ourResult.wasOk()) << text << ": " << ourResult.getErrorMessage();
    VirodadTest::takeOurZeros (ours, theirs);
    EXPECT_EQ (VirodadTest::firstDifference (ours, theirs), "") << text;
}

TEST (JsonTextReader, TrickyDocumentsReadAsJuceReadsThem)
{
    const char* documents[] = {
        "{}", "[]", " \t\r\n[ ] ", "", "   ", R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})",
        // Whole numbers: int while the magnitude fits in 31 bits, int64 beyond.
        "[0,-0,7,-7,2147483647,2147483648,-2147483647,-2147483648,-2147483649,4294967296]",
        "[9223372036854775807,-9223372036854775807,-9223372036854775808,9223372036854775808,"
        "18446744073709551616,123456789012345678901234567890]",
        "[007, -0012, 0]",
        // Fractions and exponents: always double.
        "[0.0,-0.0,1.0,-1.5,0.1,0.25,3.14159265358979323846,1e0,1E2,1e+2,1e-2,-1e-2,2.5e10,1.7976931348623157e308]",
        "[1e308,1e309,1e310,-1e999,1e-307,1e-308,1e-309,4.9e-324,2.2250738585072014e-308,0.001e310]",
        "[0.000000000000000000001,1234567890123456789.5,12345678901234567890123,9007199254740993.0]",
        "[123456789012345678901234567890.0,0.1e1,5e-1,1.e5,1.,0.e3,100e-2,9999999999999999999e-5]",
        "[1e00000000000000000000005,1e-0000000000300,2.000000000000000000000000001]",
        // Strings: escapes, raw UTF-8, \u escapes each on their own (surrogates too).
        R"(["","a","\"\\\/\b\f\n\r\t","\u0041\u00e9\u20AC\uFFFF","\ud83d\ude00","\uDE00\uD83D"])",
        "[\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\", \"tab\there\", \"\\q\\x\\a\"]",
        "['single', 'it\\'s', 'a \"quote\"']",
        // Names: escapes, repeats (first place, last value), order kept.
        R"({"z":1,"a":2,"m":3})", R"({"k":1,"j":2,"k":3,"k":{"x":4}})", R"({"\u006b":1,"k":2,"\n":3,"caf\u00e9":4})",
        "{\"caf\xc3\xa9\":1,\"caf\\u00e9\":2}",
        // What JUCE also takes beyond strict JSON.
        "[- 5, -\n2.5]", "{\"a\":1} trailing text", "[1]]]", "[1,2,3\f]", "[1,2,]", "{\"a\":1,}",
        "[\"\xc0\xa2]", // an overlong quote ends the string for both
    };
    for (const auto* text : documents)
        expectSameAsJuce (juce::String::fromUTF8 (text));

    juce::var empty (7);
    ASSERT_TRUE (readJsonText ("  ", empty).wasOk());
    EXPECT_TRUE (empty.isVoid());
}

TEST (JsonTextReader, AZeroMantissaIsZeroWhateverItsExponent)
{
    juce::var read;
    ASSERT_TRUE (readJsonText ("{\"0\":0e320,\"a\":[0.000e999,-0e400,0E+1000,1e400,0e5]}", read).wasOk());
    EXPECT_EQ ((double)read["0"], 0.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ ((double)read["a"][i], 0.0) << i;
    EXPECT_TRUE (std::isinf ((double)read["a"][3]));
    EXPECT_EQ ((double)read["a"][4], 0.0);
}

TEST (JsonTextReader, NamesKeepTheirPlacesWhileManyMoreComeInside)
{
    // Each outer name is held while the thousands inside its value are added.
    juce::String text = "{";
    for (int outer = 0; outer < 4; ++outer)
    {
        text << (outer > 0 ? "," : "") << "\"outer" << outer << "\":{";
        for (int inner = 0; inner < 1500; ++inner)
            text << (inner > 0 ? "," : "") << "\"in" << outer << "_" << inner << "\":[{\"k" << inner << "\":1}]";
        text << "},\"after" << outer << "\":" << outer;
    }
    expectSameAsJuce (text + "}");
}

TEST (JsonTextReader, BrokenDocumentsFailWithVoid)
{
    const char* documents[] = {
        "7", // not an object or array
        "\"text\"",
        "{",
        "[1,",
        "[1 2]",
        "{\"a\" 1}",
        "{\"a\":}",
        "{a:1}",
        "{'a':1}",
        "{\"\":1}", // no empty names
        "[.5]",
        "[1e]",
        "[1.5.5]",
        "[01x]",
        "[-]",
        "[--1]",
        "[-x]",
        "[tru]",
        "[nul]",
        "[NaN]",
        "[Infinity]",
        "[-Infinity]",
        "[\"abc",
        "[\"a\\u12\"]",
        "[\"a\\uZZZZ\"]",
        "[\"\\u0000\"]",
        "[\"a\\",
        "{\"a\":1,\"b\":[{\"c\":\"",
    };
    for (const auto* text : documents)
    {
        juce::var result (42);
        EXPECT_TRUE (readJsonText (text, result).failed()) << text;
        EXPECT_TRUE (result.isVoid()) << text;
    }

    // Every cut short of the end of a document fails.
    const juce::String whole = R"({"a":[1,-2.5e3,"x\ny",{"b":true,"c":null}],"d":'q',"e":{}})";
    for (int cut = 1; cut < whole.length(); ++cut)
    {
        juce::var result;
        EXPECT_TRUE (readJsonText (whole.substring (0, cut), result).failed()) << cut;
    }
}

TEST (JsonTextReader, NestingAndPropertyCountsAreBounded)
{
    const auto nested = [] (int depth)
    { return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth); };
    juce::var result;
    EXPECT_TRUE (readJsonText (nested (Virodad::maxJsonNestingDepth), result).wasOk());
    EXPECT_TRUE (readJsonText (nested (Virodad::maxJsonNestingDepth + 1), result).failed());
    EXPECT_TRUE (readJsonText (juce::String::repeatedString ("{\"a\":", 200000), result).failed());
    EXPECT_TRUE (readJsonText (juce::String::repeatedString ("[", 1000000), result).failed());

    // A repeated name does not count twice.
    juce::String repeats = "{";
    for (int i = 0; i < Virodad::maxJsonObjectProperties + 10; ++i)
        repeats << "\"k" << (i % 10) << "\":" << i << ",";
    repeats << "\"last\":0}";
    ASSERT_TRUE (readJsonText (repeats, result).wasOk());
    EXPECT_EQ (result.getDynamicObject()->getProperties().size(), 11);

    juce::String many = "{";
    for (int i = 0; i <= Virodad::maxJsonObjectProperties; ++i)
        many << (i > 0 ? "," : "") << "\"p" << i << "\":0";
    many << "}";
    EXPECT_TRUE (readJsonText (many, result).failed());

    juce::String names = "[";
    for (int i = 0; i <= Virodad::maxJsonDistinctNames; ++i)
        names << (i > 0 ? "," : "") << "{\"n" << i << "\":0}";
    EXPECT_TRUE (readJsonText (names + "]", result).failed());
}

// A random document written as text, in the forms a writer (ours, JUCE's or
// a person's) may use: any number format, escapes, raw UTF-8, spacing.
class DocumentWriter
{
public:
    explicit DocumentWriter (unsigned seed) : random (seed) {}

    std::string document()
    {
        text.clear();
        if (pick (2) == 0)
            object (0);
        else
            array (0);
        return text;
    }

private:
    std::mt19937 random;
    std::string text;

    int pick (int n) { return (int)(random() % (unsigned)n); }

    void space()
    {
        static const char* spaces[] = {"", "", "", " ", "\n", "\t", "\r\n  "};
        text += spaces[pick (7)];
    }

    void digits (int count, bool leadingNonZero)
    {
        for (int i = 0; i < count; ++i)
            text += (char)('0' + ((i == 0 && leadingNonZero) ? 1 + pick (9) : pick (10)));
    }

    void number()
    {
        if (pick (3) == 0)
            text += '-';
        switch (pick (6))
        {
        case 0:
            digits (1 + pick (4), true);
            break;
        case 1:
        {
            static const char* edges[] = {"2147483647",
                                          "2147483648",
                                          "4294967295",
                                          "9223372036854775807",
                                          "9223372036854775808",
                                          "0",
                                          "99999999999999999999999"};
            text += edges[pick (7)];
            break;
        }
        case 2:
            digits (1 + pick (20), true);
            break;
        default:
            if (pick (4) == 0)
                text += '0';
            else
                digits (1 + pick (22), true);
            if (pick (4) != 0)
            {
                text += '.';
                if (pick (3) == 0)
                    text += std::string ((size_t)pick (20), '0');
                digits (1 + pick (22), false);
            }
            if (pick (2) == 0)
            {
                text += pick (2) == 0 ? 'e' : 'E';
                static const char* signs[] = {"", "+", "-"};
                text += signs[pick (3)];
                text += std::to_string (pick (3) == 0 ? pick (400) : pick (30));
            }
            break;
        }
    }

    void string (bool name)
    {
        text += '"';
        const int length = pick (name ? 6 : 12) + (name ? 1 : 0);
        for (int i = 0; i < length; ++i)
        {
            switch (pick (12))
            {
            case 0:
            {
                static const char* escapes[] = {"\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t"};
                text += escapes[pick (8)];
                break;
            }
            case 1:
            {
                static const char* units[] = {"\\u00e9", "\\u20AC", "\\uD83D\\uDE00", "\\u0001",
                                              "\\uffff", "\\udc00", "\\u0041"};
                text += units[pick (7)];
                break;
            }
            case 2:
            {
                static const char* raw[] = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8e\xb5", "\xd0\x96"};
                text += raw[pick (4)];
                break;
            }
            default:
                text += (char)('a' + pick (name ? 4 : 26)); // few letters, so names repeat
                break;
            }
        }
        text += '"';
    }

    void value (int depth)
    {
        space();
        const int kind = depth > 6 ? 2 + pick (4) : pick (8);
        switch (kind)
        {
        case 0:
            object (depth + 1);
            break;
        case 1:
            array (depth + 1);
            break;
        case 2:
        case 3:
            number();
            break;
        case 4:
            string (false);
            break;
        default:
        {
            static const char* words[] = {"true", "false", "null"};
            text += words[pick (3)];
            break;
        }
        }
        space();
    }

    void object (int depth)
    {
        text += '{';
        const int count = pick (6);
        for (int i = 0; i < count; ++i)
        {
            if (i > 0)
                text += ',';
            space();
            string (true);
            space();
            text += ':';
            value (depth);
        }
        space();
        text += '}';
    }

    void array (int depth)
    {
        text += '[';
        const int count = pick (6);
        for (int i = 0; i < count; ++i)
        {
            if (i > 0)
                text += ',';
            value (depth);
        }
        space();
        text += ']';
    }
};

TEST (JsonTextReader, RandomDocumentsReadAsJuceReadsThem)
{
    DocumentWriter writer (20261226);
    for (int i = 0; i < 2000; ++i)
    {
        const auto text = juce::String::fromUTF8 (writer.document().c_str());
        expectSameAsJuce (text);
        if (HasFailure())
            break;
    }
}

TEST (JsonTextReader, WrittenDocumentsReadBackAsJuceReadsThem)
{
    // What JUCE's writer makes of a random tree, on one line and laid out.
    DocumentWriter writer (7);
    for (int i = 0; i < 500; ++i)
    {
        const auto tree = juce::JSON::parse (juce::String::fromUTF8 (writer.document().c_str()));
        for (const auto& text : {juce::JSON::toString (tree, true, 15), juce::JSON::toString (tree, false)})
            if (juce::var check; juce::JSON::parse (text, check).wasOk()) // JUCE writes infinities it cannot read
                expectSameAsJuce (text);
        if (HasFailure())
            break;
    }
}
} // namespace

// A cache kept across documents: the names of one message must not point into
// its text once that text is gone (the sanitizer runs catch a read of a freed
// text here), and a stream of ever new names neither grows the cache without
// end nor trips a later document's name limit.
TEST (JsonTextReader, KeptNamesOutliveTheirTextAndStartOverWhenTooMany)
{
    Virodad::JsonNameCache cache;
    DocumentWriter writer (59);
    for (int i = 0; i < 300; ++i)
    {
        juce::var ours, theirs;
        {
            // Each text is its own allocation, freed before the next is read.
            const auto text = juce::String::fromUTF8 (writer.document().c_str());
            ASSERT_TRUE (readJsonText (text, ours, cache).wasOk()) << text;
            ASSERT_TRUE (juce::JSON::parse (text, theirs).wasOk());
        }
        VirodadTest::takeOurZeros (ours, theirs);
        ASSERT_EQ (VirodadTest::firstDifference (ours, theirs), "") << i;
    }

    // The same names again after their first texts are freed.
    for (int round = 0; round < 3; ++round)
    {
        juce::var read;
        auto text = std::make_unique<juce::String> (R"({"type":"ping","id":"p1","pa\u0072ams":{"type":2}})");
        ASSERT_TRUE (readJsonText (*text, read, cache).wasOk());
        text.reset();
        EXPECT_EQ (read["type"].toString(), "ping");
        EXPECT_EQ (read["params"]["type"], juce::var (2));
        EXPECT_EQ (juce::JSON::toString (read, true), R"({"type": "ping", "id": "p1", "params": {"type": 2}})");
    }

    // A text of the same size in the same place, with other names: they are
    // not taken for the names the freed text held there.
    for (const auto* pair : {"{\"type\":1}", "{\"tzpe\":2}", "{\"type\":3}"})
    {
        juce::var read;
        const juce::String text (pair);
        ASSERT_TRUE (readJsonText (text, read, cache).wasOk());
        const auto name = text.substring (2, 6);
        EXPECT_EQ (read.getDynamicObject()->getProperties().getName (0).toString(), name);
    }

    // Many more distinct names than the cache keeps, over many documents:
    // every document still reads, a big one included.
    for (int document = 0; document < 40; ++document)
    {
        juce::String text = "{";
        for (int i = 0; i < 500; ++i)
            text << (i > 0 ? "," : "") << "\"n" << document << "_" << i << "\":" << i;
        juce::var read;
        ASSERT_TRUE (readJsonText (text + "}", read, cache).wasOk()) << document;
        EXPECT_EQ (read[juce::Identifier ("n" + juce::String (document) + "_499")], juce::var (499));
    }
    juce::String big = "[";
    for (int i = 0; i < Virodad::maxJsonDistinctNames; ++i)
        big << (i > 0 ? "," : "") << "{\"big" << i << "\":0}";
    juce::var read;
    EXPECT_TRUE (readJsonText (big + "]", read, cache).wasOk());
    EXPECT_TRUE (readJsonText (R"({"after": 1})", read, cache).wasOk());
    EXPECT_EQ (read["after"], juce::var (1));
}
