#include "Common/DrumRoutingNames.h"

#include <gtest/gtest.h>

TEST (DrumRoutingNames, TenVoiceNamesAndNothingOutside)
{
    const char* const expected[] = {"Kick",   "Snare",  "Tom Lo", "Tom Mid", "Tom Hi",
                                    "HiHat1", "HiHat2", "HiHat3", "Cymbal1", "Cymbal2"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (Virodad::drumVoiceName (i), expected[i]) << i;
    for (int outside : {-1, 10, 127})
        EXPECT_TRUE (Virodad::drumVoiceName (outside).isEmpty()) << outside;
}

TEST (DrumRoutingNames, RoutingKeysAreMadeOnceWithTheirTexts)
{
    namespace K = Virodad::RoutingKeys;
    const std::pair<const juce::Identifier& (*)(), const char*> keys[] = {
        {K::activeScene, "activeScene"}, {K::drumOutputTargets, "drumOutputTargets"}, {K::drumTracks, "drumTracks"},
        {K::enabled, "enabled"},         {K::groupOutputTargets, "groupOutputTargets"}, {K::name, "name"},
        {K::outputs, "outputs"},         {K::scene, "scene"},                           {K::targetId, "targetId"},
        {K::voiceOutputTargets, "voiceOutputTargets"}};
    for (const auto& [key, text] : keys)
    {
        EXPECT_EQ (key().toString(), text);
        EXPECT_EQ (&key(), &key()) << text << " is built once";
    }
}
