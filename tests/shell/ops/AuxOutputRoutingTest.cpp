/*
 * Follows a choice in the aux output menu from item id to project state. An id encodes a bus and
 * what was picked there, decoding needs the number of targets offered, and applying the choice
 * changes the track's list of target ids for that bus in the store. The functions that list and
 * name the menu's entries are checked on plain state.
 */
#include "shell/ops/AuxOutputRouting.h"
#include "shell/ops/OpsTestStore.h"

#include <gtest/gtest.h>

using Virodad::AuxMenuChoice;

namespace
{
// For an invalid result only the kind is compared; the bus and target in those rows are fillers. A
// target of -1 goes with choices that name no target.
struct IdCase
{
    int result, targets;
    AuxMenuChoice::Kind kind;
    int bus, target;
};

class AuxMenuIds : public ::testing::TestWithParam<IdCase>
{
};

TEST_P (AuxMenuIds, DecodeToTheirBusAndChoice)
{
    const auto& c = GetParam();
    const auto choice = Virodad::decodeAuxMenuResult (c.result, c.targets);
    EXPECT_EQ (choice.kind, c.kind) << c.result;
    if (c.kind != AuxMenuChoice::invalid)
    {
        EXPECT_EQ (choice.busIndex, c.bus) << c.result;
        EXPECT_EQ (choice.targetIndex, c.target) << c.result;
    }
}

// With 5 targets the indices run from 0 to 4, so target 5 is one past the end. A result of 0 is
// what a JUCE menu returns when it is dismissed.
INSTANTIATE_TEST_SUITE_P (Table, AuxMenuIds,
                          ::testing::Values (IdCase{Virodad::auxNoneItemId (0), 5, AuxMenuChoice::none, 0, -1},
                                             IdCase{Virodad::auxNewBusItemId (0), 5, AuxMenuChoice::newBusTrack, 0, -1},
                                             IdCase{Virodad::auxTargetItemId (0, 0), 5, AuxMenuChoice::toggleTarget, 0, 0},
                                             IdCase{Virodad::auxTargetItemId (3, 4), 5, AuxMenuChoice::toggleTarget, 3, 4},
                                             IdCase{Virodad::auxNoneItemId (15), 5, AuxMenuChoice::none, 15, -1},
                                             IdCase{Virodad::auxTargetItemId (2, 5), 5, AuxMenuChoice::invalid, 0, 0},
                                             IdCase{0, 5, AuxMenuChoice::invalid, 0, 0}));
// A bus beyond the end of the track's lists reads as empty, so an emptied list and one that was
// not made look the same.
std::vector<juce::int64> routed (const VirodadStore::AppState& state, int track, int bus)
{
    const auto& lists = state.tracks[(size_t)track].instrumentAuxOutputTargets;
    return bus < (int)lists.size() ? lists[(size_t)bus] : std::vector<juce::int64>{};
}
} // namespace

TEST (AuxOutputRouting, TargetsAndNames)
{
    auto state = VirodadStore::makeDefaultAppState (4);
    state.tracks[1].type = VirodadStore::TrackState::Type::Bus;
    state.tracks[1].trackId = 501;
    state.tracks[2].type = VirodadStore::TrackState::Type::Bus;
    state.tracks[2].trackId = 502;
    // Without a name the track is called after its position, index 2 giving Track 3.
    state.tracks[2].name = {};
    const auto buses = Virodad::listBusTrackOutputTargets (state, 2);
    ASSERT_EQ (buses.size(), 1u) << "the routed track is never its own target";
    EXPECT_EQ (buses[0].name, state.tracks[1].name + " Bus");
    EXPECT_EQ (Virodad::listBusTrackOutputTargets (state, 0)[1].name, "Track 3 Bus");

    const juce::StringArray names{"a", "b", "c", "d"};
    // Without a mask the channels are paired: the second entry starts at channel index 2 and is
    // shown as 3/4. With only bits 0 and 2 set no neighbours remain to pair, so each is offered
    // alone.
    auto pairs = Virodad::audioInterfaceOutputChoices (names, {});
    ASSERT_EQ (pairs.size(), 2u);
    EXPECT_EQ (pairs[1], (std::pair<int, juce::String>{2, "Out 3/4 (c / d)"}));
    juce::BigInteger mask;
    mask.setBit (0);
    mask.setBit (2);
    pairs = Virodad::audioInterfaceOutputChoices (names, mask);
    ASSERT_EQ (pairs.size(), 2u);
    EXPECT_EQ (pairs[0].second, "Out 1 (a)");
    EXPECT_EQ (pairs[1].second, "Out 3 (c)");

    const auto targets = Virodad::instrumentOutputTargets (state, 0, Virodad::interfaceOutputTargets (
                                                                          Virodad::audioInterfaceOutputChoices (names, {})));
    // An unnamed bus is numbered from 2, so index 0 reads Bus 2. Target id 0 is the master; the
    // first target is named and the other two become +2.
    EXPECT_EQ (Virodad::auxBusMenuName ("", 0, {0, 501, Virodad::interfaceOutputTargetId (2)}, targets, true),
               "Bus 2  -> Master +2");
    EXPECT_EQ (Virodad::auxBusMenuName ("Snare", 1, {}, targets, true), "Snare");
}

TEST (AuxOutputRouting, ToggleTwiceRemovesAndANewBusIsOneUndoStep)
{
    VirodadTest::ClockedStore s (2);
    const auto targets = Virodad::instrumentOutputTargets (s.store.getState(), 0, {});
    ASSERT_TRUE (Virodad::applyAuxMenuChoice (s.store, 0, Virodad::decodeAuxMenuResult (Virodad::auxTargetItemId (1, 0), 1),
                                              targets, {}));
    EXPECT_EQ (routed (s.store.getState(), 0, 1), (std::vector<juce::int64>{0}));
    Virodad::applyAuxMenuChoice (s.store, 0, Virodad::decodeAuxMenuResult (Virodad::auxTargetItemId (1, 0), 1), targets, {});
    EXPECT_TRUE (routed (s.store.getState(), 0, 1).empty()) << "chosen twice: gone again";

    const auto undos = s.store.getUndoCount();
    ASSERT_TRUE (Virodad::applyAuxMenuChoice (s.store, 0, Virodad::decodeAuxMenuResult (Virodad::auxNewBusItemId (2), 1),
                                              targets, ""));
    // Adding the bus track and routing to it count as one step, so a single undo below brings the
    // tracks from 3 back to 2.
    EXPECT_EQ (s.store.getUndoCount(), undos + 1);
    const auto& state = s.store.getState();
    ASSERT_EQ (state.tracks.size(), 3u);
    EXPECT_EQ (state.tracks[2].name, "Bus 4");
    EXPECT_EQ (state.tracks[2].type, VirodadStore::TrackState::Type::Bus);
    EXPECT_EQ (routed (state, 0, 2), (std::vector<juce::int64>{state.tracks[2].trackId}));
    s.store.dispatch (VirodadStore::UndoAction{});
    EXPECT_EQ (s.store.getState().tracks.size(), 2u);
}
