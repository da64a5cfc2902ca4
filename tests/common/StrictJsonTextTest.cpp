#include "Common/StrictJsonText.h"

#include <gtest/gtest.h>

namespace
{
// Only a real "\a" escape is rewritten: an escaped backslash before an "a"
// stays, and the text reads back to the same value.
TEST (StrictJsonText, BellBecomesAUnicodeEscapeAndNothingElseChanges)
{
    const struct
    {
        juce::String text;
        const char* escaped;
    } cases[] = {
        {"plain", "plain"},
        {"ring\a", "ring\\u0007"},
        {"back\\a", "back\\\\a"},
        {"back\\\a", "back\\\\\\u0007"},
        {"\a\t\"", "\\u0007\\t\\\""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (Virodad::escapeStrictJsonString (c.text), c.escaped) << c.escaped;
        const auto document = Virodad::toStrictJsonText (juce::var (juce::Array<juce::var>{juce::var (c.text)}), true);
        EXPECT_FALSE (document.replace ("\\\\", "").contains ("\\a")) << document;
        EXPECT_EQ (juce::JSON::parse (document)[0].toString(), c.text) << document;
    }
}
} // namespace
