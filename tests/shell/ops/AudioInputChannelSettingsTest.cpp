#include "shell/ops/AudioInputChannelSettings.h"

#include <gtest/gtest.h>

using namespace Virodad;

TEST (AudioInputChannelSettings, EachFieldIsKeptPerDeviceAndAnEmptyEntryGoes)
{
    InputChannelSettingsList list;
    EXPECT_TRUE (setAudioInputChannelLabel (list, "Card B", "In 2", "  Vox  "));
    EXPECT_TRUE (setAudioInputChannelColour (list, "Card A", "In 1", 0xffff0000u));
    EXPECT_TRUE (setAudioInputChannelTrim (list, "Card B", "In 1", -3.5f));
    ASSERT_EQ (list.size(), 3u);
    // Sorted by device, then channel.
    EXPECT_EQ (list[0].device + "/" + list[0].channel, "Card A/In 1");
    EXPECT_EQ (list[1].device + "/" + list[1].channel, "Card B/In 1");
    EXPECT_EQ (list[2].device + "/" + list[2].channel, "Card B/In 2");

    EXPECT_EQ (findAudioInputChannelSettings (list, "Card B", "In 2").label, "Vox");
    EXPECT_EQ (audioInputChannelLabel (list, "Card B", "In 2"), "Vox");
    EXPECT_EQ (audioInputChannelLabel (list, "Card A", "In 2"), "In 2") << "no label: the channel's own name";
    EXPECT_EQ (findAudioInputChannelSettings (list, "Card A", "In 1").colour, 0xffff0000u);
    EXPECT_FLOAT_EQ (findAudioInputChannelSettings (list, "Card B", "In 1").trimDb, -3.5f);
    EXPECT_EQ (findAudioInputChannelSettings (list, "Card C", "In 1").colour, 0u);

    // Cleared fields drop their entry: the channel's own name, colour 0, a trim within 0.005 dB.
    struct Case
    {
        const char* what;
        std::function<bool()> clear;
        size_t left;
    };
    const Case cases[] = {
        {"label set to the channel name", [&] { return setAudioInputChannelLabel (list, "Card B", "In 2", "In 2 "); }, 2},
        {"colour 0", [&] { return setAudioInputChannelColour (list, "Card A", "In 1", 0); }, 1},
        {"trim near 0", [&] { return setAudioInputChannelTrim (list, "Card B", "In 1", 0.004f); }, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (c.clear()) << c.what;
        EXPECT_EQ (list.size(), c.left) << c.what;
    }

    // Without a device or channel name nothing is read or kept.
    EXPECT_FALSE (setAudioInputChannelTrim (list, "", "In 1", 6.0f));
    EXPECT_FALSE (setAudioInputChannelLabel (list, "Card A", "", "Vox"));
    EXPECT_TRUE (list.empty());
}

TEST (AudioInputChannelSettings, AnUnsortedListFromAFileIsEditedInPlaceAndResetPerDevice)
{
    InputChannelSettingsList list{{"Card B", "In 1", "Gtr", 0.0, 0}, {"Card A", "In 1", "Mic", 0.0, 0}};
    EXPECT_TRUE (setAudioInputChannelTrim (list, "Card B", "In 1", 2.0f));
    ASSERT_EQ (list.size(), 2u) << "the entry is found, not added again";
    EXPECT_EQ (findAudioInputChannelSettings (list, "Card B", "In 1").label, "Gtr");

    EXPECT_TRUE (resetAudioInputChannels (list, "Card B"));
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].device, "Card A") << "another interface keeps its own";
    EXPECT_FALSE (resetAudioInputChannels (list, "Card B"));
    EXPECT_FALSE (resetAudioInputChannels (list, ""));
}
