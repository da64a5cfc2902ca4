#include "shell/ops/InputSourceMenus.h"
#include "shell/ops/OpsTestStore.h"

#include <gtest/gtest.h>

namespace
{
struct InputCase
{
    int id;
    bool chooses;
    int channel;
    bool stereo;
};

class AudioInputItems : public ::testing::TestWithParam<InputCase>
{
};

TEST_P (AudioInputItems, DecodeToChannelAndWidth)
{
    const auto& c = GetParam();
    const auto choice = Virodad::decodeAudioInputItem (c.id);
    ASSERT_EQ (choice.has_value(), c.chooses) << c.id;
    if (choice)
    {
        EXPECT_EQ (choice->channelIndex, c.channel) << c.id;
        EXPECT_EQ (choice->stereo, c.stereo) << c.id;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, AudioInputItems,
                          ::testing::Values (InputCase{1001, true, -1, true}, InputCase{1002, true, -1, false},
                                             InputCase{2000, true, 0, true}, InputCase{2006, true, 6, true},
                                             InputCase{3000, true, 0, false}, InputCase{3005, true, 5, false},
                                             InputCase{0, false, 0, false}, InputCase{999, false, 0, false}));
} // namespace

TEST (InputSourceMenus, AChosenInputIsOneStepAndTheSameOneNone)
{
    VirodadTest::ClockedStore s (2);
    EXPECT_TRUE (Virodad::applyAudioInputItem (s.store, 1, 3003));
    EXPECT_EQ (s.store.getState().tracks[1].audioInputChannelIndex, 3);
    EXPECT_FALSE (s.store.getState().tracks[1].audioInputStereo);
    const auto undos = s.store.getUndoCount();
    EXPECT_FALSE (Virodad::applyAudioInputItem (s.store, 1, 3003)) << "unchanged: no step";
    EXPECT_FALSE (Virodad::applyAudioInputItem (s.store, 1, 0)) << "a dismissed menu";
    EXPECT_FALSE (Virodad::applyAudioInputItem (s.store, 7, 1001));
    EXPECT_EQ (s.store.getUndoCount(), undos);
}

TEST (InputSourceMenus, ModulatorSourcesListTracksAndInputsWithTheStoredOneSelected)
{
    VirodadTest::ClockedStore s (3);
    const std::vector<Virodad::InputChannelInfo> inputs{{0, "In 1", "Mic"}, {1, "In 2", "In 2"}};
    const auto names = [] (int c) { return "In " + juce::String (c + 1); };

    auto list = Virodad::listModulatorSources (s.store.getState(), 0, inputs);
    ASSERT_EQ (list.size(), 6u); // None, two tracks, header, two inputs
    EXPECT_TRUE (list[0].selected);
    EXPECT_EQ (list[1].id, 101);
    EXPECT_TRUE (list[3].isHeading);
    EXPECT_EQ (list[4].name, "Mic");

    ASSERT_TRUE (Virodad::applyModulatorSource (s.store, 0, 1001, names));
    EXPECT_EQ (s.store.getState().tracks[0].instrumentSidechainSourceTrackId, -1001);
    EXPECT_EQ (s.store.getState().tracks[0].instrumentSidechainInputName, "In 2");
    list = Virodad::listModulatorSources (s.store.getState(), 0, inputs);
    EXPECT_FALSE (list[0].selected);
    EXPECT_TRUE (list[5].selected);

    ASSERT_TRUE (Virodad::applyModulatorSource (s.store, 0, 102, names));
    EXPECT_EQ (s.store.getState().tracks[0].instrumentSidechainSourceTrackId, s.store.getState().tracks[2].trackId);
    EXPECT_TRUE (Virodad::listModulatorSources (s.store.getState(), 0, inputs)[2].selected);
    EXPECT_FALSE (Virodad::applyModulatorSource (s.store, 0, 50, names));
    EXPECT_FALSE (Virodad::applyModulatorSource (s.store, 0, 109, names)) << "no such track";
    EXPECT_TRUE (Virodad::applyModulatorSource (s.store, 0, 1, names));
    EXPECT_EQ (s.store.getState().tracks[0].instrumentSidechainSourceTrackId, 0);
}
