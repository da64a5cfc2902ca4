#include "Common/FrameworkJsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct Opaque : juce::ReferenceCountedObject
{
};

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        o->setProperty (name, value);
    return juce::var (o);
}

juce::var list (std::initializer_list<juce::var> values) { return juce::var (juce::Array<juce::var> (values)); }

// Every kind of value the framework writes, on one line and indented: the
// same bytes. Numbers near the framework's switches between fixed and
// exponent forms, repeated ones (each is formatted once), names that need
// escapes, strings outside ASCII and an object of another kind.
TEST (FrameworkJsonText, WritesTheFrameworksBytesForEveryKindOfValue)
{
    const double inf = std::numeric_limits<double>::infinity();
    const juce::var cases[] = {
        juce::var(),
        juce::var::undefined(),
        juce::var (true),
        juce::var (0),
        juce::var ((juce::int64) -9007199254740993),
        juce::var (0.1),
        list ({}),
        object ({}),
        list ({0.0, -0.0, 1.0, -1.5, 0.1, 0.25, 1.0 / 3.0, 1e-5, 1.0001e-5, 9.99e-6, 1e6, 999999.9, 123456.789, 1e300,
               -2.5e-300, inf, -inf, std::nan (""), 4.35, 4.35, 0.1, 1.0 / 3.0}),
        list ({"plain", "", "quote \" back \\ slash", "tab\tline\nret\r bell\a ff\f bs\b", juce::String::fromUTF8 ("gr\xc3\xbc\xc3\x9f \xf0\x9f\x8e\xb9"),
               juce::String::charToString (0x7f)}),
        object ({{"note", 60}, {"start", 0.5}, {"we\"ird\\name", "x"}, {"nested", object ({{"a", list ({1, list ({})})}})},
                 {"other", juce::var (new Opaque())}}),
        list ({object ({{"note", 60}, {"start", 0.25}, {"duration", 0.125}, {"velocity", 100}}),
               object ({{"note", 61}, {"start", 0.25}, {"duration", 0.375}, {"velocity", 99.5}}),
               object ({{"velocity", 1}, {"note", 62}})}),
    };
    for (const auto& value : cases)
        for (const bool oneLine : {true, false})
        {
            const auto expected = juce::JSON::toString (value, oneLine, 15);
            const auto written = Virodad::frameworkJsonText (value, oneLine);
            EXPECT_EQ (written, expected) << oneLine;
            EXPECT_EQ (written.getNumBytesAsUTF8(), expected.getNumBytesAsUTF8());
        }
}

// More distinct numbers than the writer keeps formatted: every one still
// written as the framework writes it.
TEST (FrameworkJsonText, ManyDistinctNumbersKeepTheirText)
{
    juce::Array<juce::var> values;
    for (int i = 0; i < 70000; ++i)
        values.add (object ({{"start", i * 0.001 + 1e-7 * (i % 13)}, {"note", i % 128}}));
    const juce::var all (values);
    EXPECT_EQ (Virodad::frameworkJsonText (all, true), juce::JSON::toString (all, true, 15));
}
} // namespace
