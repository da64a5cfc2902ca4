/*
 * Checks the item ids behind the audio input, modulator source and effect sidechain menus, from
 * listing an entry to storing the pick. A list function builds entries from the store's state and
 * the inputs handed to it, an apply function turns the picked id into a store change, and listing
 * again must tick that entry. In the two source menus id 1 means none, 100 plus an index is a
 * track and 1000 plus a channel is an input. The store keeps a track as its trackId, an input as
 * the negated id plus its name, and none as 0.
 */
#include "shell/ops/InputSourceMenus.h"
#include "shell/ops/OpsTestStore.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"

#include <gtest/gtest.h>

namespace
{
// One menu id and its expected decoding. The channel and stereo values are compared only when
// chooses is true, so in the refused rows they are mere fillers.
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

// From 2000 the ids are stereo inputs and from 3000 mono ones, the remainder being the channel:
// 2006 gives channel 6 in stereo, 3005 channel 5 in mono. 1001 and 1002 both give channel -1 and
// differ only in width.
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
    // Read after the accepted choice, so a step added by one of the three refusals below would
    // show.
    const auto undos = s.store.getUndoCount();
    EXPECT_FALSE (Virodad::applyAudioInputItem (s.store, 1, 3003)) << "unchanged: no step";
    EXPECT_FALSE (Virodad::applyAudioInputItem (s.store, 1, 0)) << "a dismissed menu";
    // 1001 is a valid item, so the refusal comes from track 7, which this two-track store does not
    // have.
    EXPECT_FALSE (Virodad::applyAudioInputItem (s.store, 7, 1001));
    EXPECT_EQ (s.store.getUndoCount(), undos);
}

TEST (InputSourceMenus, ModulatorSourcesListTracksAndInputsWithTheStoredOneSelected)
{
    VirodadTest::ClockedStore s (3);
    // Each entry is a channel, the name that gets stored and the label the menu shows; "Mic" below
    // is the label of "In 1".
    const std::vector<Virodad::InputChannelInfo> inputs{{0, "In 1", "Mic"}, {1, "In 2", "In 2"}};
    const auto names = [] (int c) { return "In " + juce::String (c + 1); };

    auto list = Virodad::listModulatorSources (s.store.getState(), 0, inputs);
    ASSERT_EQ (list.size(), 6u); // None, two tracks, header, two inputs
    EXPECT_TRUE (list[0].selected);
    EXPECT_EQ (list[1].id, 101);
    EXPECT_TRUE (list[3].isHeading);
    EXPECT_EQ (list[4].name, "Mic");

    // 1001 is channel 1: the store gets -1001, and the names callback supplies "In 2" to keep
    // beside it.
    ASSERT_TRUE (Virodad::applyModulatorSource (s.store, 0, 1001, names));
    EXPECT_EQ (s.store.getState().tracks[0].instrumentSidechainSourceTrackId, -1001);
    EXPECT_EQ (s.store.getState().tracks[0].instrumentSidechainInputName, "In 2");
    list = Virodad::listModulatorSources (s.store.getState(), 0, inputs);
    EXPECT_FALSE (list[0].selected);
    EXPECT_TRUE (list[5].selected);

    ASSERT_TRUE (Virodad::applyModulatorSource (s.store, 0, 102, names));
    EXPECT_EQ (s.store.getState().tracks[0].instrumentSidechainSourceTrackId, s.store.getState().tracks[2].trackId);
    // Track 0 is left out of its own list, so index 2 after "None" and track 1 is track 2, item
    // 102.
    EXPECT_TRUE (Virodad::listModulatorSources (s.store.getState(), 0, inputs)[2].selected);
    EXPECT_FALSE (Virodad::applyModulatorSource (s.store, 0, 50, names));
    EXPECT_FALSE (Virodad::applyModulatorSource (s.store, 0, 109, names)) << "no such track";
    EXPECT_TRUE (Virodad::applyModulatorSource (s.store, 0, 1, names));
    EXPECT_EQ (s.store.getState().tracks[0].instrumentSidechainSourceTrackId, 0);
}

TEST (InputSourceMenus, AnEffectsSidechainKeyIsListedTickedAndStoredAsOneStep)
{
    VirodadTest::ClockedStore s (3);
    // Gives track 1 its slot 0, and does so before the undo count is read, so this step stays out
    // of the comparison.
    s.store.dispatch (VirodadStore::AddEffectAction{1, -1, VirodadStore::makeActionUndoInfo ("Add effect slot", true, false)});
    const std::vector<Virodad::InputChannelInfo> inputs{{0, "Mic", "In 1 (Mic)"}, {3, "Line", "In 4"}};
    const auto names = [] (int c) { return c == 3 ? juce::String ("Line") : juce::String ("Mic"); };
    // Lists afresh from the current state on each call and collects every ticked id, so comparing
    // with a single id also proves that nothing else is ticked.
    const auto ticked = [&s, &inputs]
    {
        std::vector<int> ids;
        for (const auto& e : Virodad::listEffectSidechainSources (s.store.getState(), 1, 0, inputs))
            if (e.selected)
                ids.push_back (e.id);
        return ids;
    };

    const auto list = Virodad::listEffectSidechainSources (s.store.getState(), 1, 0, inputs);
    ASSERT_EQ (list.size(), 6u); // None, tracks 1 and 3, header, two inputs
    EXPECT_EQ (list[1].id, 100);
    EXPECT_EQ (list[2].id, 102);
    EXPECT_EQ (list[2].name, "Track 3");
    EXPECT_TRUE (list[3].isHeading);
    EXPECT_EQ (list[3].name, "Audio inputs");
    EXPECT_EQ (list[5].name, "In 4");
    EXPECT_EQ (ticked(), std::vector<int> ({1}));
    EXPECT_TRUE (Virodad::listEffectSidechainSources (s.store.getState(), 1, 1, inputs).empty()) << "no such slot";
    EXPECT_TRUE (Virodad::listEffectSidechainSources (s.store.getState(), -1, 0, inputs).empty());

    const auto steps = s.store.getUndoCount();
    ASSERT_TRUE (Virodad::applyEffectSidechainSource (s.store, 1, 0, 1003, names));
    EXPECT_EQ (s.store.getUndoCount(), steps + 1);
    EXPECT_EQ (s.store.getUndoLabels()[0], "Set effect sidechain source");
    const auto& slot = s.store.getState().tracks[1].effects[0];
    EXPECT_EQ (slot.sidechainSourceTrackId, -1003);
    EXPECT_EQ (slot.sidechainInputName, "Line");
    EXPECT_EQ (ticked(), std::vector<int> ({1003}));

    // A stored name wins over the channel number: "Line" is now channel 0.
    const std::vector<Virodad::InputChannelInfo> moved{{0, "Line", "In 1"}, {3, "Mic", "In 4"}};
    std::vector<int> movedTicks;
    for (const auto& e : Virodad::listEffectSidechainSources (s.store.getState(), 1, 0, moved))
        if (e.selected)
            movedTicks.push_back (e.id);
    // Channel 3 is still in the list, now as "Mic", so matching by number would have ticked 1003.
    EXPECT_EQ (movedTicks, std::vector<int> ({1000}));

    ASSERT_TRUE (Virodad::applyEffectSidechainSource (s.store, 1, 0, 102, names));
    EXPECT_EQ (s.store.getState().tracks[1].effects[0].sidechainSourceTrackId, s.store.getState().tracks[2].trackId);
    EXPECT_EQ (ticked(), std::vector<int> ({102}));
    const auto after = s.store.getUndoCount();
    // 0, 2 and 99 fall outside the id ranges, and 103 would be a fourth track where there are
    // three.
    for (const int id : {0, 2, 99, 101, 103}) // 101: its own track
        EXPECT_FALSE (Virodad::applyEffectSidechainSource (s.store, 1, 0, id, names)) << id;
    EXPECT_FALSE (Virodad::applyEffectSidechainSource (s.store, 1, 4, 1, names)) << "no such slot";
    EXPECT_EQ (s.store.getUndoCount(), after);
    ASSERT_TRUE (Virodad::applyEffectSidechainSource (s.store, 1, 0, 1, names));
    EXPECT_EQ (s.store.getState().tracks[1].effects[0].sidechainSourceTrackId, 0);
}

TEST (InputSourceMenus, AnInputItemMatchesByItsStoredNameElseByItsChannel)
{
    const Virodad::InputChannelEntry third{3, 1, "Mic 3"};
    struct Case
    {
        juce::int64 id;
        const char* name;
        bool matches;
    };
    // The name decides only for ids in the input range: -1002 with "Mic 3" matches despite the
    // other channel, while -999 and -1000000 fail even with the right name. A positive 1003 is no
    // input either.
    for (const auto& c : {Case{-1003, "", true}, Case{-1003, "Mic 3", true}, Case{-1002, "Mic 3", true},
                          Case{-1003, "Mic 4", false}, Case{-1002, "", false}, Case{-999, "", false},
                          Case{-999, "Mic 3", false}, Case{-1000000, "Mic 3", false}, Case{1003, "", false}})
        EXPECT_EQ (Virodad::audioInputSourceMatches (third, c.id, c.name), c.matches) << c.id << " " << c.name;
}
