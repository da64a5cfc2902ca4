/*
 * Compares the one-line JSON writer, in its text and its byte form, with juce::JSON::toString on a
 * document of awkward values and on a whole project. Doubles that need 17 digits are the
 * exception: there the writer departs from JUCE's text, so they are tested by parsing the text
 * again and comparing the values.
 */
#include "store/json/JsonTextWriter.h"
#include "store/json/ProjectJson.h"

#include <gtest/gtest.h>

#include <limits>

// The fast writer must give JUCE's text byte for byte: saved projects are
// compared, and written again, as text.
TEST (JsonTextWriter, GivesJucesTextForEveryKindOfValue)
{
    auto* o = new juce::DynamicObject();
    // The var shares ownership of the object, so properties added through o below still show up in
    // document.
    const juce::var document (o);
    o->setProperty ("text", juce::String::fromUTF8 ("quote\" back\\ \a\b\f\t\r\n \x01 del\x7f caf\xc3\xa9 "
                                                    "\xf0\x9f\x98\x80 end"));
    o->setProperty (juce::String::fromUTF8 ("key \xc3\xa9\""), 1);
    juce::Array<juce::var> numbers;
    // Covers whole-valued doubles, negative zero, very large and very small values, and NaN and
    // infinity, for which JSON has no number notation.
    for (double d : {0.0, -0.0, 1.0, -3.0, 0.1, 0.25, 1.0 / 3.0, 1e-7, 2.5e-5, 123456.789, 1e6, 7.5e12, -1e300,
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        numbers.add (d);
    numbers.add ((juce::int64)1 << 53);
    numbers.add (-42);
    for (const juce::int64 whole :
         {(juce::int64)0, (juce::int64)std::numeric_limits<int>::min(), (juce::int64)std::numeric_limits<int>::max(),
          std::numeric_limits<juce::int64>::min(), std::numeric_limits<juce::int64>::max()})
    {
        numbers.add (whole);
        // Values that fit are added a second time as int, since var keeps int and int64 as
        // separate types.
        if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())
            numbers.add ((int)whole);
    }
    numbers.add ("\"leading quote, trailing escape\n");
    numbers.add (true);
    numbers.add (juce::var());
    numbers.add (juce::var::undefined());
    o->setProperty ("numbers", numbers);
    o->setProperty ("empty", juce::Array<juce::var>());
    o->setProperty ("nested", juce::JSON::parse (R"({"a": [[], {}, [1, [2, {"b": null}]]], "c": {}})"));

    EXPECT_EQ (jsonTextOnOneLine (document), juce::JSON::toString (document, true));
    const auto bytes = jsonBytesOnOneLine (document);
    EXPECT_EQ (juce::String::fromUTF8 (bytes.data(), (int)bytes.size()), juce::JSON::toString (document, true));
}

TEST (JsonTextWriter, GivesJucesTextForAWholeProject)
{
    auto state = VirodadStore::makeDefaultAppState (6);
    state.tracks[2].name = juce::String::fromUTF8 ("Ch\xc5\x93ur \"1\"");
    state.tracks[3].volume = 0.123456789f;
    state.project.bpm = 97.5;
    const auto document = VirodadStore::appStateToVar (state);
    // JUCE's 16 digits would turn the float volume into another double.
    EXPECT_EQ (jsonTextOnOneLine (document).replace ("0.12345679104328156", "0.1234567910432816"),
               juce::JSON::toString (document, true));
}

// JUCE's text keeps 16 significant digits; these need 17, so the writer keeps
// them whole and a saved project reads back with the same values.
TEST (JsonTextWriter, NumbersThatNeedSeventeenDigitsReadBackAsThemselves)
{
    // For example, 0.1 + 0.2 is 0.30000000000000004; cut to 16 digits it would read back as 0.3,
    // which is another double.
    const double values[] = {1.2345678901234567, 1.1444444444444445e38, 0.1 + 0.2, 1048575.1234567891, -7.000000000000001,
                             3.0000000000000004e-7};
    for (const double d : values)
    {
        juce::Array<juce::var> list;
        list.add (d);
        const auto text = jsonTextOnOneLine (juce::var (list));
        const auto back = juce::JSON::parse (text);
        ASSERT_TRUE (back.isArray()) << text;
        // Checked apart from the value, because the cast below would also accept an int.
        EXPECT_TRUE (back[0].isDouble()) << text;
        EXPECT_EQ ((double) back[0], d) << text;
    }
    auto state = VirodadStore::makeDefaultAppState (2);
    state.project.bpm = 123.45678901234567;
    const auto reloaded = VirodadStore::appStateFromVar (juce::JSON::parse (jsonTextOnOneLine (VirodadStore::appStateToVar (state))));
    // Exact equality matters here: EXPECT_DOUBLE_EQ would accept a neighbouring double.
    EXPECT_EQ (reloaded.project.bpm, state.project.bpm);
}
