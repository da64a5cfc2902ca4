/*
 * Edits the MIDI effects of an AppState, syncs it into a live engine and checks what became of the
 * first track's chain. The slots are compared by pointer, reset requests are read from flags on
 * tracks and slots, and plugin loads are counted by a mock format. No test renders audio, so a
 * flag raised by one sync would still be up at the next; it has to be cleared before the step
 * under test.
 */
#include "sync/MockPluginFormat.h"
#include "sync/StateStoreSync.h"
#include "sync/SyncTestSupport.h"

#include "effects/framework/InternalEffectRegistry.h"

#include <gtest/gtest.h>

using namespace VirodadStore;

namespace
{
// A built-in MIDI effect that routes to the tracks named in its state.
class RouterStandIn : public InternalMidiEffectProcessor
{
public:
    void prepareToPlay (double) override {}
    void processMidi (juce::MidiBuffer&, double, double, int) override {}
    void reset() override {}
    void setState (const juce::var& s) override { stored = s; }
    juce::var getState() const override { return stored; }
    // Writes at most maxCount ids and returns how many it wrote. A state with no "targets" array
    // gives 0, so a slot made by builtIn() without a state routes nowhere.
    int getOutputTargets (juce::String* ids, int maxCount) const override
    {
        int n = 0;
        if (auto* list = stored["targets"].getArray())
            for (auto& t : *list)
                if (n < maxCount)
                    ids[n++] = t.toString();
        return n;
    }
    juce::var stored;
};

// The engine is declared before the sync built on it, so it is constructed first and destroyed
// last.
struct MidiChainFixture : ::testing::Test
{
    HostAudioProcessor engine;
    StateStoreSync sync{engine};
    AppState state = makeDefaultAppState (3);
    SyncTest::MockPluginFormat* format = nullptr;

    MidiChainFixture()
    {
        registerAllInternalMidiEffects();
        InternalMidiEffectRegistry::instance().registerEffect (
            {"test_router", "Router", "", {}, [] { return std::make_unique<RouterStandIn>(); }});
        auto owned = std::make_unique<SyncTest::MockPluginFormat>();
        // The pointer is taken before release() because the format manager then owns the format;
        // this one is only for reading its counter.
        format = owned.get();
        sync.formatManager().addFormat (owned.release());
    }

    static MidiEffectSlotState builtIn (const juce::String& uid)
    {
        MidiEffectSlotState s;
        s.uid = uid;
        s.internalPluginId = "test_router";
        s.name = "Router";
        return s;
    }

    Track& track() { return *engine.getTrack (0); }
    // Building the chain can raise flags of its own. Clearing them on all three tracks, and on the
    // first track's slots, means a flag seen later came from the sync that followed.
    void clearResets()
    {
        for (int i = 0; i < 3; ++i)
            engine.getTrack (i)->resetRequested = false;
        for (auto* s : track().midiEffectSlots)
            s->resetRequested = false;
    }
};
} // namespace

TEST_F (MidiChainFixture, BypassRebuildsWithTheSameObjectsAndAsksForResets)
{
    state.tracks[0].midiEffects = {builtIn ("a"), builtIn ("b")};
    sync.syncToEngine (state);
    ASSERT_EQ (track().midiEffectSlots.size(), 2);
    auto* a = track().midiEffectSlots[0];
    auto* b = track().midiEffectSlots[1];
    ASSERT_NE (a->builtInProcessor, nullptr);
    clearResets();

    sync.syncToEngine (state);
    EXPECT_FALSE (track().resetRequested.load()) << "an unchanged chain asks for nothing";

    state.tracks[0].midiEffects[1].bypass = true;
    sync.syncToEngine (state);
    // Same pointers mean the bypass did not recreate the processors, which would have lost their
    // running state.
    EXPECT_EQ (track().midiEffectSlots[0], a);
    EXPECT_EQ (track().midiEffectSlots[1], b);
    EXPECT_TRUE (b->muted);
    EXPECT_TRUE (b->resetRequested.load());
    EXPECT_FALSE (a->resetRequested.load());
    EXPECT_TRUE (track().resetRequested.load());
    const auto chain = track().midiChain.readForMessageThread();
    ASSERT_NE (chain, nullptr);
    // The bypassed slot keeps its entry in the published chain, so the count stays at 2.
    EXPECT_EQ (chain->entries.size(), 2u);
}

TEST_F (MidiChainFixture, RemovingAnActiveRouterResetsItsTargetTracks)
{
    auto router = builtIn ("r");
    // Names the second and third tracks by uid, so the router reports two targets.
    router.state = juce::JSON::parse (R"({ "targets": [ ")" + state.tracks[1].trackUid + R"(", ")" +
                                      state.tracks[2].trackUid + R"(" ] })");
    state.tracks[0].midiEffects = {router};
    sync.syncToEngine (state);
    ASSERT_EQ (track().midiEffectSlots.size(), 1);
    clearResets();

    // The new state no longer mentions the targets, so the resets expected on them depend on what
    // the outgoing router reported.
    state.tracks[0].midiEffects.clear();
    sync.syncToEngine (state);
    EXPECT_TRUE (track().midiEffectSlots.isEmpty());
    EXPECT_TRUE (engine.getTrack (0)->resetRequested.load());
    EXPECT_TRUE (engine.getTrack (1)->resetRequested.load());
    EXPECT_TRUE (engine.getTrack (2)->resetRequested.load());
}

TEST_F (MidiChainFixture, AMissingHostedMidiEffectFailsOnceAndIsNotRetried)
{
    MidiEffectSlotState hosted;
    hosted.uid = "h";
    hosted.pluginPath = "/p/fail.mock";
    state.tracks[0].midiEffects = {hosted};
    sync.syncToEngine (state);
    ASSERT_EQ (track().midiEffectSlots.size(), 1);
    auto* slot = track().midiEffectSlots[0];
    EXPECT_TRUE (slot->loadFailed);
    EXPECT_EQ (slot->loadError, "Plugin instance could not be created.");
    // The mock counts attempts, so the failed load already makes this 1.
    EXPECT_EQ (format->created.load(), 1);

    sync.syncToEngine (state);
    EXPECT_EQ (track().midiEffectSlots[0], slot);
    EXPECT_EQ (format->created.load(), 1);

    state.tracks[0].midiEffects[0].pluginPath = "/p/Arp.mock";
    sync.syncToEngine (state);
    ASSERT_NE (track().midiEffectSlots[0]->hostedPlugin, nullptr);
    EXPECT_FALSE (track().midiEffectSlots[0]->loadFailed);

    // Deferred: a new path is neither loaded nor replaced, the name still follows.
    state.tracks[0].midiEffects[0].pluginPath = "/p/Other.mock";
    state.tracks[0].midiEffects[0].name = "Renamed";
    auto* loaded = track().midiEffectSlots[0];
    sync.syncToEngine (state, {}, true);
    // One failed attempt plus Arp makes 2; loading Other would have made it 3.
    EXPECT_EQ (format->created.load(), 2);
    EXPECT_EQ (track().midiEffectSlots[0]->hostedPlugin, loaded->hostedPlugin);
    EXPECT_EQ (track().midiEffectSlots[0]->name, "Renamed");
}
