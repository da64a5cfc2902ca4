/*
 * Checks how automation lane ids follow effect slots when effects are inserted, removed or moved,
 * and how lanes are collected, described and cleared. Track and master lanes are planted straight
 * in the engine, where the keeper finds them; what it does about them goes out as actions to a
 * StateStore. A middleware in the fixture logs the undo label of each action and the old and new
 * id of each rename, so most tests compare those logs, order included, and not the resulting
 * lanes. Clip lanes are checked differently: they are parsed back out of the store's state.
 */
#include "sync/EffectAutomationLaneKeeper.h"

#include "store/json/AutomationLaneJson.h"

#include <gtest/gtest.h>

using namespace VirodadStore;

namespace
{
AutomationLane engineLane (const juce::String& id, int points = 1)
{
    AutomationLane l;
    l.parameterId = id;
    for (int i = 0; i < points; ++i)
        l.points.push_back ({(double)i, 0.5f, 0.0f, 0});
    return l;
}

struct KeeperFixture : ::testing::Test
{
    HostAudioProcessor engine;
    StateStore store;
    // Declared after engine and store because it is constructed from both, and members are built
    // in declaration order.
    EffectAutomationLaneKeeper keeper{engine, store};
    std::vector<juce::String> renames; // "old>new" per rename action, in order
    std::vector<juce::String> labels;

    KeeperFixture()
    {
        store.replaceState (makeDefaultAppState (2), true);
        store.setMiddleware (
            [this] (const Action& action)
            {
                std::visit (
                    [this] (const auto& record)
                    {
                        labels.push_back (record.undo.label);
                        // The lambda is instantiated for each alternative of ActionVariant, so a
                        // plain if would demand oldParameterId from all of them. The label above
                        // has no such guard, so each action type needs undo.label.
                        if constexpr (std::is_same_v<std::decay_t<decltype (record)>, RenameAutomationLaneAction>)
                            renames.push_back (record.oldParameterId + ">" + record.newParameterId);
                    },
                    static_cast<const ActionVariant&> (action));
                // True lets the action go on to the store; the clip test below relies on this when
                // it reads the changed state.
                return true;
            });
    }

    // Replaces the track's whole list in the engine without an action, so planting lanes adds
    // nothing to renames or labels.
    void lanes (int t, std::vector<AutomationLane> list) { engine.getTrack (t)->automationLanes = std::move (list); }
};
} // namespace

TEST_F (KeeperFixture, InsertRenamesTheHighestSlotFirst)
{
    lanes (0, {engineLane ("effect:1:gain"), engineLane ("effect:3:mix"), engineLane ("effect:0:keep"),
               engineLane ("volume")});
    // Slots from 1 up move by 2: 3 becomes 5, then 1 becomes 3. The other order could give slot
    // 1's lane an id that slot 3's lane still holds when both have the same parameter name. Slot 0
    // and "volume" stay as they are.
    keeper.shiftEffectLanesOnInsert (0, 1, 2);
    EXPECT_EQ (renames, (std::vector<juce::String>{"effect:3:mix>effect:5:mix", "effect:1:gain>effect:3:gain"}));
    EXPECT_EQ (labels.front(), "Rename automation lane");
}

TEST_F (KeeperFixture, RemoveRenamesTheLowestSlotFirstAndLeavesTheRemovedSlot)
{
    // Planted out of slot order, so the expected renames can come only from sorting by slot, not
    // from walking the list. Slot 2 must be vacated from below: 3 becomes 2 before 4 becomes 3.
    // The removed slot's own lane, effect:2:z, gets no rename.
    lanes (0, {engineLane ("effect:4:y"), engineLane ("effect:2:z"), engineLane ("effect:3:x")});
    keeper.shiftEffectLanesOnRemove (0, 2);
    EXPECT_EQ (renames, (std::vector<juce::String>{"effect:3:x>effect:2:x", "effect:4:y>effect:3:y"}));
}

TEST_F (KeeperFixture, MoveGoesThroughATemporaryId)
{
    lanes (0, {engineLane ("effect:2:c"), engineLane ("effect:0:a"), engineLane ("effect:1:b"),
               engineLane ("effect:3:d")});
    // The target 3 is an insertion position counted with the source still in place, so slot 0 ends
    // at 3 - 1 = 2. Its lane is parked under a temporary id, slots 1 and 2 step down to 0 and 1,
    // and the parked lane takes the free 2. Slot 3 is not touched.
    keeper.moveEffectLanes (0, 0, 3);
    EXPECT_EQ (renames, (std::vector<juce::String>{"effect:0:a>__move_temp__:a", "effect:1:b>effect:0:b",
                                                   "effect:2:c>effect:1:c", "__move_temp__:a>effect:2:a"}));
    renames.clear();
    // Target 2 counted the same way gives 2 - 1 = 1, the slot it started from.
    keeper.moveEffectLanes (0, 1, 2);
    EXPECT_TRUE (renames.empty()) << "the final slot equals the source";
}

TEST_F (KeeperFixture, MasterUsesItsOwnPrefixAndMidiEffectsIgnoreIt)
{
    engine.masterAutomationLanes = {engineLane ("master_effect:0:gain"), engineLane ("effect:0:gain")};

    // Index -1 is the master. The plain effect:0:gain in its list is passed over because it lacks
    // the master's prefix.
    keeper.shiftEffectLanesOnInsert (-1, 0, 1);
    EXPECT_EQ (renames, (std::vector<juce::String>{"master_effect:0:gain>master_effect:1:gain"}));
    renames.clear();
    keeper.shiftMidiEffectLanesOnInsert (-1, 0, 1);
    EXPECT_TRUE (renames.empty());
}

TEST_F (KeeperFixture, SlotParsingNeedsADigitAndASecondColon)
{
    // The number must stand between the prefix and a second colon; anything else gives -1. The
    // prefix has to match at the very start, so the "effect:" inside "midi_effect:1:x" does not
    // count.
    EXPECT_EQ (EffectAutomationLaneKeeper::parseSlotIndex ("effect:", "effect:12:x"), 12);
    EXPECT_EQ (EffectAutomationLaneKeeper::parseSlotIndex ("effect:", "effect:12"), -1);
    EXPECT_EQ (EffectAutomationLaneKeeper::parseSlotIndex ("effect:", "effect::x"), -1);
    EXPECT_EQ (EffectAutomationLaneKeeper::parseSlotIndex ("effect:", "midi_effect:1:x"), -1);
}

TEST_F (KeeperFixture, ClipLanesFollowAndListedLanesAreDescribedAndCleared)
{
    auto* track = engine.getTrack (0);
    auto* clip = new TrackContent();
    // The same id 7 is used for the engine's clip and the store's ContentState below; it is what
    // ties the two together.
    clip->uniqueId = 7;
    clip->name = "Intro";
    clip->clipAutomationLanes = {engineLane ("effect:1:cut", 2), engineLane ("effect:2:cut", 1)};
    {
        const Track::ContentsLockedModifier m (track);
        track->contents.add (clip);
    }
    auto state = store.getState();
    ContentState content;
    content.id = 7;
    content.trackIndex = 0;
    content.clipAutomationData = automationLanesToVar (clip->clipAutomationLanes);
    state.contents[7] = content;
    state.tracks[0].contentIds = {7};
    store.replaceState (state, true);

    // Removing slot 0: effect:1:cut becomes effect:0:cut, effect:2:cut becomes effect:1:cut.
    keeper.shiftEffectLanesOnRemove (0, 0);
    auto parsed = automationLanesFromVar (store.getState().contents.at (7).clipAutomationData);
    ASSERT_EQ (parsed.size(), 2u);
    EXPECT_EQ (parsed[0].parameterId, "effect:0:cut");
    EXPECT_EQ (parsed[1].parameterId, "effect:1:cut");
    EXPECT_EQ (labels.back(), "Edit clip automation");

    lanes (0, {engineLane ("effect:1:gain", 1)});
    const auto found =
        keeper.collectLanes (0, [] (const AutomationLane& l) { return l.parameterId.startsWith ("effect:1:"); });
    // One track lane and one clip lane. The clip entry has 2 points, so it comes from the engine's
    // clip, which still carries its ids from before the shift: in the store, effect:1:cut is by
    // now the lane with 1 point.
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (EffectAutomationLaneKeeper::describeLanes (found),
               "  - Track: effect:1:gain (1 point)\n  - Clip \"Intro\": effect:1:cut (2 points)\n");

    labels.clear();
    // The track lane takes two actions, a clear and a toggle, and the clip takes one edit. In the
    // store this drops effect:1:cut and leaves effect:0:cut, the lane that the shift renamed.
    keeper.clearLanes (0, found, [] (const AutomationLane& l) { return l.parameterId.startsWith ("effect:1:"); });
    EXPECT_EQ (labels,
               (std::vector<juce::String>{"Clear automation lane", "Toggle automation lane", "Edit clip automation"}));
    parsed = automationLanesFromVar (store.getState().contents.at (7).clipAutomationData);
    ASSERT_EQ (parsed.size(), 1u);
    EXPECT_EQ (parsed[0].parameterId, "effect:0:cut");
}

// The master's lanes are the engine's; an index outside -1..127 names nothing.
TEST_F (KeeperFixture, MasterLanesComeFromTheEngineAndOtherIndicesGiveNothing)
{
    engine.masterAutomationLanes = {engineLane ("master_effect:2:mix", 2)};
    const auto all = [] (const AutomationLane&) { return true; };
    const auto master = keeper.collectLanes (-1, all);
    ASSERT_EQ (master.size(), 1u);
    EXPECT_EQ (master[0].parameterId, "master_effect:2:mix");
    EXPECT_EQ (master[0].pointCount, 2);

    for (const int outside : {-2, -7, 128, 400})
    {
        SCOPED_TRACE (outside);
        EXPECT_TRUE (keeper.collectLanes (outside, all).empty());
        keeper.shiftEffectLanesOnInsert (outside, 0, 1);
        keeper.moveEffectLanes (outside, 0, 3);
        keeper.shiftEffectLanesOnRemove (outside, 0);
        EXPECT_TRUE (renames.empty());
    }
    // The same calls with a valid index do produce a rename, which shows that the empty results
    // above were not due to a silent log.
    keeper.shiftEffectLanesOnRemove (-1, 1);
    EXPECT_EQ (renames, (std::vector<juce::String>{"master_effect:2:mix>master_effect:1:mix"}));
}
