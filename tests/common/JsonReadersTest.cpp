/*
 * Checks the readers that fetch one typed value from a JSON object by key and fall back to a
 * default. Most tests are tables passed to a shared runner, which builds an object for each row,
 * calls the reader and compares the result. The runner also compares the object's JSON text before
 * and after, so reading must leave the object as it was. The tables show where the readers differ,
 * above all for texts, zeros and values too large for the target type. The last tests cover inputs
 * that are not objects, an empty key, a parsed document and a reader with a range.
 */
#include "Common/JsonReaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using juce::int64;

const auto nan = std::numeric_limits<double>::quiet_NaN();
const auto inf = std::numeric_limits<double>::infinity();

// One row of a reader's table. T is the type the reader returns, while the stored value can be of
// another type, since conversion is what the rows test.
template <typename T>
struct Case
{
    const char* label;
    juce::var stored; // ignored when missing is set
    T defaultValue;
    T expected;
    // Last and false by default, so that only rows for an absent key need to set it. An absent key
    // differs from a key that holds void, which has rows of its own.
    bool missing = false;
};

// Puts the value under "v", the key the runner asks for. The returned var owns the new object.
juce::var objectHolding (const juce::var& value)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("v", value);
    return juce::var (object);
}

juce::var emptyObject()
{
    return juce::var (new juce::DynamicObject());
}

juce::var arrayOf (std::initializer_list<juce::var> values)
{
    return juce::var (juce::Array<juce::var> (values));
}

// Callers name T explicitly because it cannot be deduced from a braced list of rows. The reader's
// type is deduced, so each reader can be passed by name.
template <typename T, typename Reader>
void runTable (const std::vector<Case<T>>& cases, Reader read)
{
    for (const auto& c : cases)
    {
        // A fresh object for each row keeps one row from affecting the next.
        const auto object = c.missing ? emptyObject() : objectHolding (c.stored);
        // A reader that inserted the missing key or converted the stored value in place would show
        // up as a different text.
        const auto before = juce::JSON::toString (object);
        const T result = read (object, "v", c.defaultValue);

        // The branch is chosen at compile time because std::isnan does not accept a juce::String.
        // NaN needs its own test since it is not equal even to itself. Other floating-point
        // results must match exactly, without a tolerance.
        if constexpr (std::is_floating_point_v<T>)
            EXPECT_TRUE (result == c.expected || (std::isnan (result) && std::isnan (c.expected)))
                << c.label << ": got " << result << ", want " << c.expected;
        else
            EXPECT_EQ (result, c.expected) << c.label;

        EXPECT_EQ (juce::JSON::toString (object), before) << c.label << ": the object changed";
    }
}

// Any non-zero number reads as true, negative and fractional ones included. The number rows use
// the opposite of the expected result as default, so a reader that merely returned the default
// would fail. Texts are not interpreted: neither "true" nor "1" reads as true.
TEST (JsonReaders, Bool)
{
    runTable<bool> ({
                        { "missing", {}, true, true, true },
                        { "stored void", juce::var(), true, true },
                        { "true", true, false, true },
                        { "false", false, true, false },
                        { "int 0", 0, true, false },
                        { "int -3", -3, false, true },
                        { "double 2.5", 2.5, false, true },
                        { "double 0.0", 0.0, true, false },
                        { "int64 2^40", (int64) 1 << 40, false, true },
                        { "text true", "true", false, false },
                        { "text 1", "1", false, false },
                        { "array", arrayOf ({ 1 }), true, true },
                        { "object", emptyObject(), true, true },
                    },
                    Virodad::readJsonBool);
}

// A finite number outside the int range is clamped to the nearest limit, so 2^40 gives the largest
// int, but NaN and infinity give the default. A text is read up to the first character that does
// not fit, so "12abc" is 12 and "3.9" is 3. A text that comes to zero counts only when it is
// exactly "0"; "00", " 0" and "-0" give the default, just as "abc" does.
TEST (JsonReaders, Int)
{
    const auto maxInt = std::numeric_limits<int>::max();
    const auto minInt = std::numeric_limits<int>::lowest();

    runTable<int> ({
                       { "missing", {}, 7, 7, true },
                       { "bool true", true, 7, 7 },
                       { "int", 42, 7, 42 },
                       { "double 3.9 truncates", 3.9, 7, 3 },
                       { "double -3.9 truncates toward zero", -3.9, 7, -3 },
                       { "double 0.0", 0.0, 7, 0 },
                       { "int64 beyond int saturates", (int64) 1 << 40, 7, maxInt },
                       { "int64 below int saturates", -((int64) 1 << 40), 7, minInt },
                       { "double 1e300 saturates", 1e300, 7, maxInt },
                       { "double NaN", nan, 7, 7 },
                       { "double -inf", -inf, 7, 7 },
                       { "text 12 then letters", "12abc", 7, 12 },
                       { "text letters only", "abc", 7, 7 },
                       { "text 0", "0", 7, 0 },
                       { "text 00", "00", 7, 7 },
                       { "text space 0", " 0", 7, 7 },
                       { "text -0", "-0", 7, 7 },
                       { "text leading blanks and sign", "  -42 ", 7, -42 },
                       { "text plus sign", "+5", 7, 5 },
                       { "text 3.9", "3.9", 7, 3 },
                       { "text sign only", "-", 7, 7 },
                       { "text empty", "", 7, 7 },
                       { "text beyond int saturates", "99999999999", 7, maxInt },
                       { "text far beyond int64 saturates", "-99999999999999999999999", 7, minInt },
                       { "array", arrayOf ({ 1 }), 7, 7 },
                       { "object", emptyObject(), 7, 7 },
                   },
                   Virodad::readJsonInt);
}

// Unlike the int reader, this one gives 0 and not the default for a text without digits, so "abc"
// and "" read as 0 even with a default of 7. Bools, arrays and NaN still give the default.
TEST (JsonReaders, Int64)
{
    const auto maxInt64 = std::numeric_limits<int64>::max();
    const auto minInt64 = std::numeric_limits<int64>::lowest();
    // 2^53 + 1 is 9007199254740993, the first whole number a double cannot hold. A reader that
    // went through double would return 9007199254740992, so this value proves that integers and
    // texts are read as integers throughout.
    const auto beyondDouble = ((int64) 1 << 53) + 1;

    runTable<int64> ({
                         { "missing", {}, 7, 7, true },
                         { "bool true", true, 7, 7 },
                         { "int", -5, 7, -5 },
                         { "int64 beyond double precision", beyondDouble, 7, beyondDouble },
                         { "int64 max", maxInt64, 7, maxInt64 },
                         { "double -3.9 truncates", -3.9, 7, -3 },
                         { "double 1e300 saturates", 1e300, 7, maxInt64 },
                         { "double -1e300 saturates", -1e300, 7, minInt64 },
                         { "double NaN", nan, 7, 7 },
                         { "text letters only gives 0", "abc", 7, 0 },
                         { "text empty gives 0", "", 7, 0 },
                         { "text 00 gives 0", "00", 7, 0 },
                         { "text leading blanks", "  -12x", 7, -12 },
                         { "text plus sign", "+9007199254740993", 7, beyondDouble },
                         { "text max", "9223372036854775807", 7, maxInt64 },
                         { "text min", "-9223372036854775808", 7, minInt64 },
                         { "text beyond int64 saturates", "99999999999999999999", 7, maxInt64 },
                         { "text below int64 saturates", "-9223372036854775809", 7, minInt64 },
                         { "array", arrayOf ({ 1 }), 7, 7 },
                     },
                     Virodad::readJsonInt64);
}

// The result is a finite number or the default: NaN, infinity and a text that overflows, such as
// "1e999", all give 7.5. Zero as text is accepted in the spellings "0" and "0.0", while "0.00" and
// "-0" count as unreadable. Blanks around the number and letters after it are ignored, so "-1.5dB"
// is -1.5.
TEST (JsonReaders, Double)
{
    runTable<double> ({
                          { "missing", {}, 7.5, 7.5, true },
                          { "bool true", true, 7.5, 7.5 },
                          { "int", 2, 7.5, 2.0 },
                          { "int64", (int64) 1 << 40, 7.5, 1099511627776.0 },
                          { "double", -0.25, 7.5, -0.25 },
                          { "double NaN", nan, 7.5, 7.5 },
                          { "double inf", inf, 7.5, 7.5 },
                          { "text 0", "0", 7.5, 0.0 },
                          { "text 0.0", "0.0", 7.5, 0.0 },
                          { "text 0.00", "0.00", 7.5, 7.5 },
                          { "text -0", "-0", 7.5, 7.5 },
                          { "text exponent", "1e3", 7.5, 1000.0 },
                          { "text blanks around", "  2.5 ", 7.5, 2.5 },
                          { "text stops at letters", "-1.5dB", 7.5, -1.5 },
                          { "text letters only", "abc", 7.5, 7.5 },
                          { "text nan", "nan", 7.5, 7.5 },
                          { "text -inf", "-inf", 7.5, 7.5 },
                          { "text overflowing", "1e999", 7.5, 7.5 },
                          { "array", arrayOf ({ 1.0 }), 7.5, 7.5 },
                          { "object", emptyObject(), 7.5, 7.5 },
                      },
                      Virodad::readJsonDouble);
}

TEST (JsonReaders, Float)
{
    runTable<float> ({
                         { "missing", {}, 7.5f, 7.5f, true },
                         { "bool true", true, 7.5f, 7.5f },
                         { "int", 3, 7.5f, 3.0f },
                         { "double narrows", 0.1, 7.5f, 0.1f },
                         { "double beyond float", 1e39, 7.5f, 7.5f },
                         { "double NaN", nan, 7.5f, 7.5f },
                         { "text", "2.5", 7.5f, 2.5f },
                         { "text 0.0", "0.0", 7.5f, 0.0f },
                         { "text 0.00", "0.00", 7.5f, 7.5f },
                         { "text beyond float", "-1e39", 7.5f, 7.5f },
                         { "text nan", "nan", 7.5f, 7.5f },
                         { "text overflowing", "1e999", 7.5f, 7.5f },
                         { "array", arrayOf ({ 1.0 }), 7.5f, 7.5f },
                     },
                     Virodad::readJsonFloat);
}

// An empty text is a value and is returned as it is; the default is for a missing key, void, an
// object or an array. Numbers and bools are converted to text, with bools becoming "1" and "0"
// rather than words.
TEST (JsonReaders, String)
{
    runTable<juce::String> ({
                                { "missing", {}, "dflt", "dflt", true },
                                { "stored void", juce::var(), "dflt", "dflt" },
                                { "text", "abc", "dflt", "abc" },
                                { "empty text is present", "", "dflt", "" },
                                { "int", 5, "dflt", "5" },
                                { "double", 2.5, "dflt", "2.5" },
                                { "bool true", true, "dflt", "1" },
                                { "bool false", false, "dflt", "0" },
                                // An object would print its address, an array nothing readable.
                                { "object", emptyObject(), "dflt", "dflt" },
                                { "array", arrayOf ({ 1 }), "dflt", "dflt" },
                            },
                            Virodad::readJsonString);
}

TEST (JsonReaders, EveryReaderGivesDefaultOutsideAnObject)
{
    // Void, a number, a text and an array: none of them has properties to look up, so the key is
    // irrelevant and each reader must return its default.
    const std::vector<juce::var> notObjects { juce::var(), 5, "text", arrayOf ({ 1, 2 }) };

    for (const auto& notObject : notObjects)
    {
        // The default is true because false could also come from a failed conversion and would
        // prove nothing.
        EXPECT_TRUE (Virodad::readJsonBool (notObject, "v", true));
        EXPECT_EQ (Virodad::readJsonInt (notObject, "v", 7), 7);
        EXPECT_EQ (Virodad::readJsonInt64 (notObject, "v", 7), 7);
        EXPECT_EQ (Virodad::readJsonFloat (notObject, "v", 7.5f), 7.5f);
        EXPECT_EQ (Virodad::readJsonDouble (notObject, "v", 7.5), 7.5);
        EXPECT_EQ (Virodad::readJsonString (notObject, "v", "dflt"), "dflt");
    }
}

TEST (JsonReaders, EmptyKeyGivesDefault)
{
    // The object does hold 1 under "v", so getting 7 shows that an empty key matches no property.
    EXPECT_EQ (Virodad::readJsonInt (objectHolding (1), "", 7), 7);
    EXPECT_EQ (Virodad::readJsonString (objectHolding (1), "", "dflt"), "dflt");
}

TEST (JsonReaders, ParsedDocumentKeepsTheRules)
{
    // Here the parser picks the stored types, not the test: 3.9 is a double, 0 and 5 are integers
    // and "12" stays a text. The readers must apply the same conversions to them as to the
    // hand-built values.
    const auto doc = juce::JSON::parse (R"({"n": 3.9, "flag": 0, "id": "12", "name": 5})");

    EXPECT_EQ (Virodad::readJsonInt (doc, "n", 0), 3);
    EXPECT_FALSE (Virodad::readJsonBool (doc, "flag", true));
    // The id is a text in the document and still reads as the number 12.
    EXPECT_EQ (Virodad::readJsonInt64 (doc, "id", 0), 12);
    EXPECT_EQ (Virodad::readJsonString (doc, "name", {}), "5");
}
} // namespace

// The value is first read as a float and then limited to the range, so -5 becomes 0 and 99 becomes
// 1. The order matters for 1e300: it fails the first step and gives the default 0.3, not the upper
// limit. Numeric texts pass through the same two steps.
TEST (JsonReaders, FloatInRange)
{
    const auto o = juce::JSON::parse (R"({"low": -5, "high": 99, "text": "0.5", "huge": 1e300, "fine": 0.25})");
    EXPECT_EQ (Virodad::readJsonFloatInRange (o, "low", 0.3f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ (Virodad::readJsonFloatInRange (o, "high", 0.3f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ (Virodad::readJsonFloatInRange (o, "text", 0.3f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ (Virodad::readJsonFloatInRange (o, "huge", 0.3f, 0.0f, 1.0f), 0.3f); // not a float: the default
    EXPECT_EQ (Virodad::readJsonFloatInRange (o, "missing", 0.3f, 0.0f, 1.0f), 0.3f);
    EXPECT_EQ (Virodad::readJsonFloatInRange (o, "fine", 0.3f, 0.0f, 1.0f), 0.25f);
}
