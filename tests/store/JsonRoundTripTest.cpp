/*
 * Sends an object with a double, a non-ASCII string and an int array through JUCE's JSON text and
 * back, and checks that text cut off early parses to void.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
TEST (JsonChain, VarSurvivesWriteAndParse)
{
    auto* obj = new juce::DynamicObject();
    obj->setProperty ("bpm", 128.5);
    // The literal is split because the c of "ck" would otherwise be read as another hex digit of
    // \xa4.
    obj->setProperty ("name", juce::String (juce::CharPointer_UTF8 ("Tr\xc3\xa4" "ck")));
    juce::Array<juce::var> notes { 60, 64, 67 };
    obj->setProperty ("notes", notes);
    const juce::var original (obj);

    const auto text = juce::JSON::toString (original, true);
    const auto parsed = juce::JSON::parse (text);

    ASSERT_TRUE (parsed.isObject());
    EXPECT_DOUBLE_EQ ((double) parsed["bpm"], 128.5);
    EXPECT_EQ (parsed["name"].toString(), original["name"].toString());
    ASSERT_TRUE (parsed["notes"].isArray());
    EXPECT_EQ (parsed["notes"].size(), 3);
    EXPECT_EQ ((int) parsed["notes"][2], 67);
}

TEST (JsonChain, MalformedTextGivesVoid)
{
    EXPECT_TRUE (juce::JSON::parse ("{\"bpm\": ").isVoid());
}
} // namespace
