/*
 * Drives rack edits through the shell and checks that automation lanes stay with their effects. A
 * lane id such as effect:1:mix holds a slot number, so an edit that shifts slots has to rename
 * lanes as well. The fixture builds one instrument track with three effects and one automation
 * point on each. The tests then send rack intents, read the lane ids back from the store and, in
 * the table-driven test, wait for the engine to hold the same ids. Undo labels and undo depth show
 * that the chain edit and the lane renaming form one step. Further tests cover refused edits, MIDI
 * effects and the master chain.
 */
#include "OpsShellFixture.h"

#include "store/actions/AutomationActions.h"
#include "shell/ShellMixer.h"
#include "rack/RackTabComponent.h"

#include <map>
#include <set>

using namespace Virodad::Rack;

namespace
{
class SlotLanesShell : public VirodadTest::OpsShellFixture
{
protected:
    // Holds a real index only after SetUp. The helpers below cast it to size_t to index the
    // store's tracks, so they must not run before that.
    int track = -1;
    RackOwner owner;

    void SetUp() override
    {
        OpsShellFixture::SetUp();
        track = addTrack (VirodadStore::TrackState::Type::Instrument);
        // The rack is turned away from the master, the track is selected and the view is rebuilt,
        // in that order, because the owner read below comes from the rebuilt view model.
        shell->setRackShowsMaster (false);
        shell->selectTrack (track);
        shell->refreshRackView();
        owner = shell->getRackTab().getViewModel().owner;
        // Counts up with the drops, so gain, delay and compressor land in slots 0, 1 and 2. The
        // lane ids dispatched below rely on exactly that order.
        int at = 0;
        for (const auto* id : {"internal-effect:gain", "internal-effect:delay", "internal-effect:compressor"})
            shell->handleRackIntent (DropBrowserPluginIntent{owner, RackSlotKind::AudioEffect, id, "", at++});
        for (const auto* id : {"effect:0:gain", "effect:1:mix", "effect:2:ratio"})
            shell->getStore().dispatch (VirodadStore::AddAutomationPointAction{
                track, id, 1.0, 0.5f, VirodadStore::makeActionUndoInfo ("Add automation point", true, false)});
        // The keeper reads the lanes the engine plays.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
            [&]
            {
                auto* t = engine.getTrack (track);
                // The engine's lane list is read under its lock. The lock is scoped to the lambda,
                // so it is free again between two polls while messages are being pumped.
                const juce::SpinLock::ScopedLockType sl (t->lanesLock);
                return t->automationLanes.size() == 3;
            },
            5000));
    }

    // Lane id -> point count, lanes without points left out.
    std::map<juce::String, size_t> lanes() const
    {
        std::map<juce::String, size_t> out;
        for (const auto& lane : shell->getStore().getState().tracks[(size_t) track].automationLanes)
            if (!lane.points->empty())
                out[lane.parameterId] = lane.points->size();
        return out;
    }
    // The chain's effects by plugin id, in slot order. Lane ids alone would not show that an undo
    // put the right effect back in each slot.
    std::vector<juce::String> effectTypes() const
    {
        std::vector<juce::String> out;
        for (const auto& e : shell->getStore().getState().tracks[(size_t) track].effects)
            out.push_back (e.internalPluginId);
        return out;
    }
    // Builds an intent for one audio effect slot of the track, lets the caller set further fields
    // such as a move's toIndex, and sends it. The intent type has to be named at the call, since
    // it cannot be deduced from a lambda.
    template <typename Intent>
    void send (int slot, std::function<void (Intent&)> fill = {})
    {
        auto intent = makeSlotIntent<Intent> (RackSlotRef{owner, RackSlotKind::AudioEffect, {}, slot});
        // An intent that needs no more than its slot, such as a removal, passes no function, and
        // calling an empty std::function would throw.
        if (fill)
            fill (intent);
        shell->handleRackIntent (intent);
    }
    // Polls until engine and store name the same lanes, and returns false if they still differ
    // after 5000 ms. It compares ids and not point counts, and leaves lanes without points out on
    // both sides.
    bool enginesLanesMatchTheStore()
    {
        return VirodadTest::pumpMessagesUntil (
            [&]
            {
                // Both sets are built anew on each poll, because the engine catches up with the
                // store while messages are pumped.
                std::set<juce::String> ids;
                auto* t = engine.getTrack (track);
                const juce::SpinLock::ScopedLockType sl (t->lanesLock);
                for (const auto& lane : t->automationLanes)
                    if (!lane.points.empty())
                        ids.insert (lane.parameterId);
                std::set<juce::String> stored;
                for (const auto& [id, n] : lanes())
                    stored.insert (id);
                return ids == stored;
            },
            5000);
    }
};
// The lanes as SetUp leaves them: what each undo must bring back, and also the expected result of
// an append, which shifts no slot.
const std::map<juce::String, size_t> original{{"effect:0:gain", 1}, {"effect:1:mix", 1}, {"effect:2:ratio", 1}};
} // namespace

TEST_F (SlotLanesShell, LanesFollowTheirSlotsThroughMovesRemovalsAndPastesInOneUndoStep)
{
    auto& store = shell->getStore();
    ASSERT_EQ (lanes(), original);
    // One row of the table: an edit, the label it must leave on the undo list and the lanes
    // expected after it.
    struct Case
    {
        const char* what;
        // Held as a function so the edit runs inside the loop, from the restored chain, and not
        // while the table is being built. The row that deletes {2, 0, 2, 7} shows that a repeated
        // slot counts once and a slot beyond the chain is ignored: only delay is left, and its
        // lane becomes effect:0:mix.
        std::function<void()> edit;
        const char* undoLabel;
        // Worked for "move 0 before 2": gap 2 is counted with gain still in slot 0. Taking gain
        // out lets delay fall to slot 0, and gain lands in slot 1, in front of the compressor.
        // That gives effect:1:gain and effect:0:mix, while ratio stays at 2.
        std::map<juce::String, size_t> after;
    };
    // With cut set the slots leave the chain and their lanes go with them; without it the chain is
    // unchanged until the paste. Pasting two effects at 0 moves the three old ones up by two, so
    // gain's lane goes from 0 to 2. The pasted effects bring no lanes, so the count stays at
    // three.
    const auto copy = [&] (std::vector<int> slots, bool cut)
    { shell->handleRackIntent (CopyEffectSlotsIntent{owner, std::move (slots), cut, RackSlotKind::AudioEffect}); };
    // Inserts a gain effect with no automation. At 0 it pushes each existing lane up by one; at 3,
    // the end of the chain, it moves none.
    const auto drop = [&] (int at)
    { shell->handleRackIntent (DropBrowserPluginIntent{owner, RackSlotKind::AudioEffect, "internal-effect:gain", "", at}); };
    // A move's target is the gap before a slot (3: after the last one).
    const std::vector<Case> cases{
        {"move 0 before 2", [&] { send<MoveSlotIntent> (0, [] (MoveSlotIntent& m) { m.toIndex = 2; }); }, "Move effect",
         {{"effect:1:gain", 1}, {"effect:0:mix", 1}, {"effect:2:ratio", 1}}},
        {"move 0 to the end", [&] { send<MoveSlotIntent> (0, [] (MoveSlotIntent& m) { m.toIndex = 3; }); }, "Move effect",
         {{"effect:2:gain", 1}, {"effect:0:mix", 1}, {"effect:1:ratio", 1}}},
        {"move 2 to 0", [&] { send<MoveSlotIntent> (2, [] (MoveSlotIntent& m) { m.toIndex = 0; }); }, "Move effect",
         {{"effect:1:gain", 1}, {"effect:2:mix", 1}, {"effect:0:ratio", 1}}},
        {"remove 1", [&] { send<RemoveSlotIntent> (1); }, "Remove effect", {{"effect:0:gain", 1}, {"effect:1:ratio", 1}}},
        {"delete 0 and 2", [&] { shell->handleRackIntent (DeleteEffectSlotsIntent{owner, {2, 0, 2, 7}, RackSlotKind::AudioEffect}); },
         "Delete effect slots", {{"effect:0:mix", 1}}},
        {"cut 1", [&] { copy ({1}, true); }, "Delete effect slots", {{"effect:0:gain", 1}, {"effect:1:ratio", 1}}},
        {"paste 2 and 1 at 0", [&] { copy ({2, 1}, false); shell->handleRackIntent (PasteEffectSlotsIntent{owner, 0, RackSlotKind::AudioEffect}); },
         "Paste effects", {{"effect:2:gain", 1}, {"effect:3:mix", 1}, {"effect:4:ratio", 1}}},
        // A device dropped on the rack is the browser's drop, under its label.
        {"insert at 0", [&] { drop (0); }, "Drop effect", {{"effect:1:gain", 1}, {"effect:2:mix", 1}, {"effect:3:ratio", 1}}},
        {"append", [&] { drop (3); }, "Drop effect", original},
    };
    // Each row starts from the original chain because the row before it was undone. A failed undo
    // or a stale engine therefore stops the test with an ASSERT, as later rows would start from a
    // wrong state.
    for (const auto& c : cases)
    {
        // Taken before the edit: a depth of exactly one more proves that renaming the lanes added
        // no undo entry of its own.
        const auto undoDepth = store.getUndoLabels().size();
        c.edit();
        EXPECT_EQ (lanes(), c.after) << c.what;
        ASSERT_EQ (store.getUndoLabels().size(), undoDepth + 1) << c.what;
        // Index 0 is the newest entry.
        EXPECT_EQ (store.getUndoLabels()[0], c.undoLabel) << c.what;
        EXPECT_TRUE (enginesLanesMatchTheStore()) << c.what;
        // A single undo has to restore the chain and the lane ids together.
        ASSERT_TRUE (shell->performUndo()) << c.what;
        EXPECT_EQ (lanes(), original) << c.what;
        EXPECT_EQ (effectTypes(), (std::vector<juce::String>{"gain", "delay", "compressor"})) << c.what;
        ASSERT_TRUE (enginesLanesMatchTheStore()) << c.what;
    }
}

// A chain the store will not grow, or a move onto the slot's own place,
// leaves every lane where it was.
TEST_F (SlotLanesShell, EditsTheStoreRefusesMoveNoLane)
{
    auto& store = shell->getStore();
    // Slot 1 has two gaps that leave it in place: gap 1 in front of it and gap 2 behind it. Both
    // are sent, and neither may rename a lane.
    send<MoveSlotIntent> (1, [] (MoveSlotIntent& m) { m.toIndex = 1; });
    send<MoveSlotIntent> (1, [] (MoveSlotIntent& m) { m.toIndex = 2; }); // the gap after itself
    EXPECT_EQ (lanes(), original);
    // Grows the chain from 3 effects to the limit of 32. Index -1 adds at the end, so slots 0 to 2
    // and their lanes are not touched on the way.
    while (store.getState().tracks[(size_t) track].effects.size() < 32)
        shell->handleRackIntent (DropBrowserPluginIntent{owner, RackSlotKind::AudioEffect, "internal-effect:gain", "", -1});
    // The whole list is kept and not just its size, so a replaced or renamed entry would show up
    // too.
    const auto labels = store.getUndoLabels();
    // Slot 0 is the telling place: if lanes were renamed although the effect is refused, all three
    // would shift by one.
    shell->handleRackIntent (DropBrowserPluginIntent{owner, RackSlotKind::AudioEffect, "internal-effect:delay", "", 0});
    EXPECT_EQ (store.getState().tracks[(size_t) track].effects.size(), 32u);
    EXPECT_EQ (lanes(), original);
    EXPECT_EQ (store.getUndoLabels(), labels) << "nothing changed, no undo entry";
}

// MIDI effects and the master chain keep their own lane ids in step.
TEST_F (SlotLanesShell, MidiEffectAndMasterLanesFollowTheirSlots)
{
    auto& store = shell->getStore();
    int at = 0;
    for (const auto* id : {"internal-midi-effect:midi_pitch", "internal-midi-effect:midi_arpeggiator"})
        shell->handleRackIntent (DropBrowserPluginIntent{owner, RackSlotKind::MidiEffect, id, "", at++});
    ASSERT_EQ (store.getState().tracks[(size_t) track].midiEffects.size(), 2u);
    // The master chain is addressed by its own owner. The fixture's owner still names the track.
    const auto master = RackOwner::master();
    for (const auto* id : {"internal-effect:gain", "internal-effect:delay"})
        shell->handleRackIntent (DropBrowserPluginIntent{master, RackSlotKind::AudioEffect, id, "", -1});
    ASSERT_EQ (store.getState().project.masterEffects.size(), 2u);
    const auto point = [&] (int t, const char* id)
    {
        store.dispatch (VirodadStore::AddAutomationPointAction{
            t, id, 2.0, 0.25f, VirodadStore::makeActionUndoInfo ("Add automation point", true, false)});
    };
    // The id's prefix tells the chains apart: midi_effect for the track's MIDI effects and
    // master_effect for the master. Master points are dispatched with track index -1.
    point (track, "midi_effect:1:rate");
    point (-1, "master_effect:0:gain");
    point (-1, "master_effect:1:time");
    // Three lanes from SetUp and the new MIDI one. The two master lanes are not part of the
    // track's list.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (track)->automationLanes.size() == 4; }, 5000));
    const auto masterLanes = [&]
    {
        std::set<juce::String> ids;
        for (const auto& lane : store.getState().project.masterAutomationLanes)
            if (!lane.points->empty())
                ids.insert (lane.parameterId);
        return ids;
    };

    const auto undoDepth = store.getUndoLabels().size();
    // Removing the pitch effect from slot 0 drops the arpeggiator from slot 1 to 0, and its rate
    // lane must follow.
    shell->handleRackIntent (makeSlotIntent<RemoveSlotIntent> (RackSlotRef{owner, RackSlotKind::MidiEffect, {}, 0}));
    EXPECT_EQ (store.getUndoLabels()[0], "Remove MIDI effect");
    EXPECT_EQ (lanes().count ("midi_effect:0:rate"), 1u);
    EXPECT_EQ (lanes().count ("midi_effect:1:rate"), 0u);

    // Delay moves from slot 1 to the front, so time becomes lane 0 and gain lane 1.
    auto move = makeSlotIntent<MoveSlotIntent> (RackSlotRef{master, RackSlotKind::AudioEffect, {}, 1});
    move.toIndex = 0;
    shell->handleRackIntent (move);
    EXPECT_EQ (store.getUndoLabels()[0], "Move master effect");
    EXPECT_EQ (masterLanes(), (std::set<juce::String>{"master_effect:1:gain", "master_effect:0:time"}));

    // Slot 0 now holds the delay. Its time lane goes with it, and gain's lane falls back from 1 to
    // 0.
    shell->handleRackIntent (makeSlotIntent<RemoveSlotIntent> (RackSlotRef{master, RackSlotKind::AudioEffect, {}, 0}));
    EXPECT_EQ (store.getUndoLabels()[0], "Remove master effect");
    EXPECT_EQ (masterLanes(), (std::set<juce::String>{"master_effect:0:gain"}));
    EXPECT_EQ (store.getUndoLabels().size(), undoDepth + 3) << "one step each";

    // Takes back the master removal, the master move and the MIDI removal, newest first. Both
    // lists must then read as they did before the three edits.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (shell->performUndo());
    EXPECT_EQ (masterLanes(), (std::set<juce::String>{"master_effect:0:gain", "master_effect:1:time"}));
    EXPECT_EQ (lanes().count ("midi_effect:1:rate"), 1u);
}

// The master chain holds audio effects only, so a move there is a master
// effect move whatever slot kind the rack names.
TEST_F (SlotLanesShell, AMoveOnTheMasterMovesAMasterEffectWhateverTheKind)
{
    auto& store = shell->getStore();
    const auto master = RackOwner::master();
    for (const auto* id : {"internal-effect:gain", "internal-effect:delay"})
        shell->handleRackIntent (DropBrowserPluginIntent{master, RackSlotKind::AudioEffect, id, "", -1});
    ASSERT_EQ (store.getState().project.masterEffects.size(), 2u);
    for (const auto kind : {RackSlotKind::MidiEffect, RackSlotKind::Instrument})
    {
        auto move = makeSlotIntent<MoveSlotIntent> (RackSlotRef{master, kind, {}, 1});
        move.toIndex = 0;
        // Read again in each round, since the first move already swapped the two effects: delay
        // comes to the front in round one and gain in round two.
        const auto first = store.getState().project.masterEffects[1].internalPluginId;
        shell->handleRackIntent (move);
        EXPECT_EQ (store.getState().project.masterEffects[0].internalPluginId, first) << (int) kind;
        EXPECT_EQ (store.getUndoLabels()[0], "Move master effect") << (int) kind;
    }
}
