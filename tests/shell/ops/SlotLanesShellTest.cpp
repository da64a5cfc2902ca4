#include "OpsShellFixture.h"

#include "store/actions/AutomationActions.h"

using namespace Virodad::Rack;

namespace
{
class SlotLanesShell : public VirodadTest::OpsShellFixture
{
protected:
    int track = -1;
    RackOwner owner;

    void SetUp() override
    {
        OpsShellFixture::SetUp();
        track = addTrack (VirodadStore::TrackState::Type::Instrument);
        shell->setRackShowsMaster (false);
        shell->selectTrack (track);
        shell->refreshRack();
        owner = shell->getRackTab().getViewModel().owner;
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
    template <typename Intent>
    void send (int slot, std::function<void (Intent&)> fill = {})
    {
        auto intent = makeSlotIntent<Intent> (RackSlotRef{owner, RackSlotKind::AudioEffect, {}, slot});
        if (fill)
            fill (intent);
        shell->handleRackIntent (intent);
    }
    bool enginesLanesMatchTheStore()
    {
        return VirodadTest::pumpMessagesUntil (
            [&]
            {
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
const std::map<juce::String, size_t> original{{"effect:0:gain", 1}, {"effect:1:mix", 1}, {"effect:2:ratio", 1}};
} // namespace

TEST_F (SlotLanesShell, LanesFollowTheirSlotsThroughMovesRemovalsAndPastesInOneUndoStep)
{
    auto& store = shell->getStore();
    ASSERT_EQ (lanes(), original);
    struct Case
    {
        const char* what;
        std::function<void()> edit;
        const char* undoLabel;
        std::map<juce::String, size_t> after;
    };
    const std::vector<Case> cases{
        {"move 0 to 2", [&] { send<MoveSlotIntent> (0, [] (MoveSlotIntent& m) { m.toIndex = 2; }); }, "Move effect",
         {{"effect:2:gain", 1}, {"effect:0:mix", 1}, {"effect:1:ratio", 1}}},
        {"move 2 to 0", [&] { send<MoveSlotIntent> (2, [] (MoveSlotIntent& m) { m.toIndex = 0; }); }, "Move effect",
         {{"effect:1:gain", 1}, {"effect:2:mix", 1}, {"effect:0:ratio", 1}}},
        {"remove 1", [&] { send<RemoveSlotIntent> (1); }, "Remove effect", {{"effect:0:gain", 1}, {"effect:1:ratio", 1}}},
        {"delete 0 and 2", [&] { shell->handleRackIntent (DeleteEffectSlotsIntent{owner, {2, 0, 2, 7}, RackSlotKind::AudioEffect}); },
         "Delete effect slots", {{"effect:0:mix", 1}}},
        {"insert at 0", [&] { shell->handleRackIntent (DropBrowserPluginIntent{owner, RackSlotKind::AudioEffect, "internal-effect:gain", "", 0}); },
         "Add effect", {{"effect:1:gain", 1}, {"effect:2:mix", 1}, {"effect:3:ratio", 1}}},
        {"append", [&] { shell->handleRackIntent (DropBrowserPluginIntent{owner, RackSlotKind::AudioEffect, "internal-effect:gain", "", 3}); },
         "Add effect", original},
    };
    for (const auto& c : cases)
    {
        const auto undoDepth = store.getUndoLabels().size();
        c.edit();
        EXPECT_EQ (lanes(), c.after) << c.what;
        ASSERT_EQ (store.getUndoLabels().size(), undoDepth + 1) << c.what;
        EXPECT_EQ (store.getUndoLabels()[0], c.undoLabel) << c.what;
        EXPECT_TRUE (enginesLanesMatchTheStore()) << c.what;
        ASSERT_TRUE (store.undo()) << c.what;
        EXPECT_EQ (lanes(), original) << c.what;
        EXPECT_EQ (store.getState().tracks[(size_t) track].effects.size(), 3u) << c.what;
        ASSERT_TRUE (enginesLanesMatchTheStore()) << c.what;
    }
}
