/*
 * Checks how a plugin path or identifier is shortened to a display name, and that looking up a
 * property on something other than an object gives void.
 */
#include "Common/PluginDisplayName.h"
#include "Common/VarHelpers.h"

#include <gtest/gtest.h>

namespace
{
TEST (PluginDisplayName, NamesPathsAndIdentifiers)
{
    // A path keeps its last component without ".vst3", so "Tape.Deck.vst3" becomes "Tape.Deck"
    // with its inner dot. An identifier loses the text up to its first colon and keeps later ones,
    // but a single letter before the colon stays, as in "D:".
    const std::vector<std::pair<juce::String, juce::String>> cases{
        {"", ""},
        {"/usr/lib/vst3/Big Comp.vst3", "Big Comp"},
        {"/usr/lib/vst3/Big Comp.vst3/", "Big Comp"},
        {"C:\\Program Files\\Common Files\\VST3\\Tape.Deck.vst3", "Tape.Deck"},
        {"/plugins/NoExtension", "NoExtension"},
        {"VST3:Some Plugin:1234", "Some Plugin:1234"},
        {"JustAName", "JustAName"},
        {"AudioUnit:Synths/aumu,abcd,Acme", "aumu,abcd,Acme"},
        {"AudioUnit:Plain", "Plain"},
        {"D:Tape.Deck.vst3", "D:Tape.Deck"},
        {"D:", "D:"},
        {"~/vst3/Wide.vst3", "~/vst3/Wide.vst3"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ (displayNameFromPluginPath (input), expected) << input;
}

TEST (VarHelpers, PropertyOfAnObjectOrVoid)
{
    const auto object = juce::JSON::parse (R"({"a": 3})");
    EXPECT_EQ ((int)getVarProperty (object, "a"), 3);
    EXPECT_TRUE (getVarProperty (object, "b").isVoid());
    EXPECT_TRUE (getVarProperty (juce::var (5), "a").isVoid());
    EXPECT_TRUE (getVarProperty (juce::JSON::parse ("[1]"), "a").isVoid());
}
} // namespace
