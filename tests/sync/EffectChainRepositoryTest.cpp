/*
 * Pushes an edited AppState through StateStoreSync into the engine's effect chains and checks
 * which slot objects survive, which are replaced and how changed values reach them. ChainFixture
 * holds one state that the tests edit in place; each sync hands it over whole, and results are
 * read from the slot lists, the published chains and the command queue. HostedFixture adds a mock
 * plug-in format that counts creations and notes the thread and lock they happen under. Replaced
 * and removed slots are freed later, so a test that waits for this must render blocks and then
 * pump messages.
 */
#include "sync/MockPluginFormat.h"
#include "sync/StateStoreSync.h"
#include "sync/SyncTestSupport.h"

#include "engine/EngineTestHelpers.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

using namespace VirodadStore;
using SyncTest::builtInSlot;

namespace
{
struct ChainFixture : ::testing::Test
{
    HostAudioProcessor engine;
    // Built from the engine, so it has to be declared after it; it is then also destroyed first.
    StateStoreSync sync{engine};
    AppState state = makeDefaultAppState (2);

    Track& track() { return *engine.getTrack (0); }
    std::vector<EffectSlotState>& slots() { return state.tracks[0].effects; }

    void syncNow() { sync.syncToEngine (state); }

    // Copies the slot pointers so that object identity can be compared across syncs. The copy
    // keeps nothing alive: once a slot has been retired and blocks have run, its pointer may
    // dangle.
    std::vector<EffectSlot*> chain()
    {
        std::vector<EffectSlot*> out;
        for (auto* s : track().effectSlots)
            out.push_back (s);
        return out;
    }

    // The chain as handed to the audio side, to compare with the editable slot list. A chain that
    // was never published and an empty one both come back as an empty vector.
    std::vector<EffectSlot*> published()
    {
        auto p = track().effectChain.readForMessageThread();
        return p != nullptr ? *p : std::vector<EffectSlot*>{};
    }

    // The token is shared, so it can still be read after the processor is gone, when it holds
    // false. Fetch it before the sync that retires the slot. A slot without a built-in processor
    // gives null.
    static std::shared_ptr<std::atomic<bool>> aliveTokenOf (EffectSlot* slot)
    {
        return slot->builtInProcessor != nullptr ? slot->builtInProcessor->aliveToken : nullptr;
    }
};
} // namespace

TEST_F (ChainFixture, InsertMoveRemoveAndReplaceKeepSlotObjectsAndRetireTheRest)
{
    slots() = {builtInSlot ("a", "limiter"), builtInSlot ("b", "delay")};
    syncNow();
    const auto first = chain();
    ASSERT_EQ (first.size(), 2u);
    EXPECT_EQ (published(), first);
    ASSERT_NE (first[0]->builtInProcessor, nullptr);
    EXPECT_EQ (first[0]->uid, "a");
    EXPECT_EQ (first[1]->builtInTypeId, "delay");

    // Insert in the middle: both old objects stay.
    slots().insert (slots().begin() + 1, builtInSlot ("c", "reverb2"));
    syncNow();
    auto now = chain();
    ASSERT_EQ (now.size(), 3u);
    EXPECT_EQ (now[0], first[0]);
    EXPECT_EQ (now[2], first[1]);
    EXPECT_EQ (now[1]->uid, "c");

    // Move: the same objects in the new order.
    std::swap (slots()[0], slots()[2]);
    syncNow();
    // The state now reads b, c, a, so the expected objects are the old second, the inserted one
    // and the old first.
    EXPECT_EQ (chain(), (std::vector<EffectSlot*>{first[1], now[1], first[0]}));
    EXPECT_EQ (published(), chain());

    // Remove "a" (the limiter): retired, alive until two blocks have completed.
    auto limiterAlive = aliveTokenOf (first[0]);
    ASSERT_NE (limiterAlive, nullptr);
    // The swap put "a" at the back, so this removes the limiter.
    slots().pop_back();
    syncNow();
    EXPECT_EQ (chain().size(), 2u);
    EXPECT_TRUE (limiterAlive->load());
    // Nothing has rendered yet, so pumping messages must not be enough to free the slot: an audio
    // block could still be using the old chain.
    VirodadTest::pumpMessages (50);
    EXPECT_TRUE (limiterAlive->load()) << "freed before any block completed";

    // Replace the delay by another type: a new object with a new slot id.
    auto delayAlive = aliveTokenOf (first[1]);
    // Copied by value, because the slot it belongs to is about to be retired.
    const auto oldSerial = first[1]->serial;
    slots()[0].internalPluginId = "limiter";
    syncNow();
    ASSERT_EQ (chain().size(), 2u);
    // The old object is still held for retirement here, so the new one cannot happen to get its
    // address. The uid stays "b" while the serial changes: the uid names the state's entry, the
    // serial names one engine object.
    EXPECT_NE (chain()[0], first[1]);
    EXPECT_NE (chain()[0]->serial, oldSerial);
    EXPECT_EQ (chain()[0]->uid, "b");
    EXPECT_EQ (chain()[0]->builtInTypeId, "limiter");
    EXPECT_TRUE (delayAlive->load());

    // Three blocks are one more than the two a retired slot waits for. The freeing itself is then
    // observed while messages are pumped.
    VirodadTest::renderOnAudioThread (engine, 3);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !limiterAlive->load() && !delayAlive->load(); }, 3000));
}

TEST_F (ChainFixture, AnEmptyStateRetiresEverySlot)
{
    slots() = {builtInSlot ("a", "limiter"), builtInSlot ("b", "delay")};
    syncNow();
    auto alive = aliveTokenOf (chain()[1]);
    slots().clear();
    syncNow();
    EXPECT_TRUE (chain().empty());
    // The empty chain must be published too, or the audio side would keep playing the old one.
    EXPECT_TRUE (published().empty());
    EXPECT_TRUE (alive->load());
}

TEST_F (ChainFixture, MixAndPanTravelAsCommandsOnlyWhenChanged)
{
    slots() = {builtInSlot ("a", "limiter")};
    syncNow();
    (void)SyncTest::drainCommands (engine);
    auto* slot = chain()[0];

    // The first sync's commands have been drained above, so the count below covers this edit
    // alone.
    slots()[0].mixLevel = 0.25f;
    syncNow();
    int mixCommands = 0;
    for (const auto& c : SyncTest::drainCommands (engine))
        if (const auto* mix = std::get_if<Virodad::SetEffectSlotMix> (&c))
        {
            ++mixCommands;
            // The command addresses the slot by its serial and the track by its engine id, not by
            // uid or list position, so a command for a replaced slot cannot hit its successor.
            EXPECT_EQ (mix->slotId, slot->serial);
            EXPECT_EQ (mix->trackId, track().engineId);
            EXPECT_EQ (mix->mix, 0.25f);
        }
    EXPECT_EQ (mixCommands, 1);
    // No block has been rendered, so the sync itself writes the slot's field besides sending the
    // command.
    EXPECT_EQ (slot->mix, 0.25f);

    // With equal values on both sides, a further sync must not send the mix again.
    syncNow();
    for (const auto& c : SyncTest::drainCommands (engine))
        EXPECT_EQ (std::get_if<Virodad::SetEffectSlotMix> (&c), nullptr);
}

TEST_F (ChainFixture, SlotSettingsAndStateFollowTheSlotState)
{
    slots() = {builtInSlot ("a", "limiter")};
    syncNow();
    auto* slot = chain()[0];
    slots()[0].mute = true;
    slots()[0].name = "Glue";
    slots()[0].sidechainSourceTrackId = 5;
    const int graphs = sync.graphPublications();
    syncNow();
    // Mute, name and sidechain source are settings of the slot; changing them must not cost it its
    // object.
    EXPECT_EQ (chain()[0], slot);
    EXPECT_TRUE (slot->muted.load());
    EXPECT_EQ (slot->name, "Glue");
    EXPECT_EQ (slot->sidechainSourceId, 5);
    (void)graphs;
}

TEST_F (ChainFixture, AnUnknownBuiltInTypeLeavesASlotWithoutProcessor)
{
    // The slot is kept without a processor, so engine positions still line up with the state's
    // list.
    slots() = {builtInSlot ("a", "no-such-effect")};
    syncNow();
    ASSERT_EQ (chain().size(), 1u);
    EXPECT_EQ (chain()[0]->builtInProcessor, nullptr);
    EXPECT_TRUE (chain()[0]->isBuiltIn);
    auto* slot = chain()[0];
    // A missing processor must not be taken for a changed type, or each sync would build a new
    // slot and retire the last one.
    syncNow();
    EXPECT_EQ (chain()[0], slot) << "a track slot is not rebuilt again for the same type";
}

TEST_F (ChainFixture, MasterChainFollowsTheProjectsMasterEffects)
{
    // Master effects sit in the project state, not in a track, and end up in the engine's own slot
    // list and chain.
    state.project.masterEffects = {builtInSlot ("m", "limiter")};
    syncNow();
    ASSERT_EQ (engine.masterEffectSlots.size(), 1);
    auto* slot = engine.masterEffectSlots[0];
    ASSERT_NE (slot->builtInProcessor, nullptr);
    ASSERT_NE (engine.masterChain.readForMessageThread(), nullptr);
    EXPECT_EQ (engine.masterChain.readForMessageThread()->front(), slot);

    state.project.masterEffects[0].pan = 0.5f;
    syncNow();
    bool sawPan = false;
    for (const auto& c : SyncTest::drainCommands (engine))
        if (const auto* pan = std::get_if<Virodad::SetEffectSlotPan> (&c))
            sawPan = pan->trackId == HostAudioProcessor::masterTrackId && pan->pan == 0.5f;
    EXPECT_TRUE (sawPan);
    EXPECT_EQ (slot->pan, 0.5f);
}

//==============================================================================
namespace
{
struct HostedFixture : ChainFixture
{
    SyncTest::MockPluginFormat* format = nullptr;

    HostedFixture()
    {
        // The mock is given the engine lock so that it can note whether a creation happens while
        // the lock is held.
        auto owned = std::make_unique<SyncTest::MockPluginFormat> (&engine.getEngineLock());
        // The format manager takes ownership below; this raw pointer stays usable for as long as
        // sync lives.
        format = owned.get();
        sync.formatManager().addFormat (owned.release());
    }

    static EffectSlotState hostedSlot (const juce::String& uid, const juce::String& path)
    {
        EffectSlotState s;
        s.uid = uid;
        s.pluginPath = path;
        // A generic name, which a successful load replaces by the plug-in's own. Tests that expect
        // a name to survive set another one.
        s.name = "Audio effect 2";
        return s;
    }
};
} // namespace

TEST_F (HostedFixture, HostedEffectsAreCreatedOnTheMessageThreadWithNoEngineLockHeld)
{
    slots() = {hostedSlot ("h", "/plugins/Chorus.mock")};
    syncNow();
    ASSERT_EQ (chain().size(), 1u);
    ASSERT_NE (chain()[0]->hostedPlugin, nullptr);
    EXPECT_EQ (format->created.load(), 1);
    EXPECT_FALSE (format->createdUnderEngineLock.load());
    EXPECT_EQ (chain()[0]->name, "Chorus") << "a generic slot name takes the plug-in's name";

    // A sync on another thread (as a project load runs it) still creates on the message thread.
    slots().push_back (hostedSlot ("k", "/plugins/Flanger.mock"));
    std::atomic<bool> done{false};
    // The loader needs the message thread to create the plug-in, and that is this thread. Joining
    // at once would deadlock, so messages are pumped until the loader reports that it is done, and
    // only then is it joined.
    std::thread loader (
        [&]
        {
            sync.syncToEngine (state);
            done = true;
        });
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return done.load(); }, 5000));
    loader.join();
    // Two in total: the first slot kept its instance through the second sync.
    EXPECT_EQ (format->created.load(), 2);
    EXPECT_FALSE (format->createdOffMessageThread.load());
    EXPECT_FALSE (format->createdUnderEngineLock.load());
    ASSERT_EQ (chain().size(), 2u);
    EXPECT_NE (chain()[1]->hostedPlugin, nullptr);
}

TEST_F (HostedFixture, AFailedLoadIsRecordedAndNotRetriedUntilThePathChanges)
{
    slots() = {hostedSlot ("h", "/plugins/fail.mock")};
    slots()[0].name = "My Chorus";
    syncNow();
    ASSERT_EQ (chain().size(), 1u);
    auto* slot = chain()[0];
    EXPECT_EQ (slot->hostedPlugin, nullptr);
    // The slot stays in the chain with the reason for the failure, so the entry is not lost. The
    // failed attempt counts as a creation in the mock.
    EXPECT_TRUE (slot->loadFailed);
    EXPECT_EQ (slot->loadError, "Plugin instance could not be created.");
    EXPECT_EQ (slot->name, "My Chorus");
    EXPECT_EQ (format->created.load(), 1);

    // The path is the same, so the recorded failure stands: no second attempt and no new slot
    // object.
    syncNow();
    EXPECT_EQ (format->created.load(), 1);
    EXPECT_EQ (chain()[0], slot);

    // A new path is what clears the failure, and the creation count goes from 1 to 2.
    slots()[0].pluginPath = "/plugins/Chorus.mock";
    syncNow();
    EXPECT_EQ (format->created.load(), 2);
    ASSERT_NE (chain()[0]->hostedPlugin, nullptr);
    EXPECT_FALSE (chain()[0]->loadFailed);
    EXPECT_EQ (chain()[0]->name, "My Chorus") << "a chosen name is kept";
}

TEST_F (HostedFixture, ReorderingHostedSlotsKeepsTheirInstancesAndDeferredLoadsChangeNothing)
{
    slots() = {hostedSlot ("a", "/p/A.mock"), hostedSlot ("b", "/p/B.mock")};
    syncNow();
    const auto before = chain();
    std::swap (slots()[0], slots()[1]);
    syncNow();
    EXPECT_EQ (chain(), (std::vector<EffectSlot*>{before[1], before[0]}));
    EXPECT_EQ (format->created.load(), 2);

    slots()[0].pluginPath = "/p/C.mock";
    // The third argument defers hosted loads. The state now asks for C.mock in the first position,
    // yet the slot keeps its object from B.mock and the count stays at 2.
    sync.syncToEngine (state, {}, true);
    EXPECT_EQ (chain()[0], before[1]);
    EXPECT_EQ (format->created.load(), 2);
}

TEST_F (HostedFixture, ANewUidWithALeftoverPathReusesThatSlot)
{
    slots() = {hostedSlot ("a", "/p/A.mock")};
    syncNow();
    auto* slot = chain()[0];
    // With the path unchanged, the new uid alone must not load the plug-in again. The slot object
    // is reused and keeps its old uid "a", so afterwards the uids of state and engine differ; code
    // that pairs them by uid has to allow for this.
    slots()[0].uid = "new";
    syncNow();
    EXPECT_EQ (chain()[0], slot);
    EXPECT_EQ (slot->uid, "a");
    EXPECT_EQ (format->created.load(), 1);
}

TEST_F (HostedFixture, UnderTheEngineLockOnlyPreparedPluginsAreSwappedIn)
{
    slots() = {hostedSlot ("h", "/plugins/Chorus.mock"), hostedSlot ("k", "/plugins/Flanger.mock")};
    state.tracks[1].instrumentPluginPath = "/plugins/Keys.mock";
    // Creates the instances ahead of time, while the lock is free: two effects and the instrument
    // of the second track make 3.
    sync.prepareHostedPlugins (state);
    EXPECT_EQ (format->created.load(), 3);
    EXPECT_EQ (sync.hostedInstances().preparedCount(), 3);

    // As a project load does it: the whole apply under the engine lock on another thread.
    auto applyLocked = [&]
    {
        std::atomic<bool> done{false};
        std::thread loader (
            [&]
            {
                const juce::ScopedLock sl (engine.getEngineLock());
                // While this scope lives, the sync takes hosted plug-ins from the prepared ones
                // and creates none. It is declared after the lock, so it ends before the lock is
                // released.
                const StateStoreSync::LockedApplyScope scope (sync);
                sync.syncToEngine (state);
                done = true;
            });
        // The message thread must stay clear of the engine lock here and keep pumping, as the
        // loader holds the lock for the whole apply.
        const bool finished = VirodadTest::pumpMessagesUntil ([&] { return done.load(); }, 5000);
        loader.join();
        return finished;
    };
    ASSERT_TRUE (applyLocked());
    EXPECT_EQ (format->created.load(), 3) << "nothing created under the lock";
    EXPECT_FALSE (format->createdUnderEngineLock.load());
    ASSERT_EQ (chain().size(), 2u);
    EXPECT_NE (chain()[0]->hostedPlugin, nullptr);
    EXPECT_NE (chain()[1]->hostedPlugin, nullptr);
    EXPECT_NE (engine.getTrack (1)->hostedInstrument, nullptr);
    // An instance that is swapped in leaves the prepared set, so nothing is left over after all
    // three were used.
    EXPECT_EQ (sync.hostedInstances().preparedCount(), 0);

    // One that was not prepared fails with a reason instead of being created under the lock.
    slots().push_back (hostedSlot ("n", "/plugins/Phaser.mock"));
    // The first two slots and the instrument are already loaded and need no prepared instance;
    // Phaser.mock is the one that is missing.
    ASSERT_TRUE (applyLocked());
    EXPECT_EQ (format->created.load(), 3);
    ASSERT_EQ (chain().size(), 3u);
    EXPECT_EQ (chain()[2]->hostedPlugin, nullptr);
    EXPECT_TRUE (chain()[2]->loadFailed);
    EXPECT_EQ (chain()[2]->loadError, juce::String (HostedInstanceSource::notPreparedError));

    // Prepared but unused instances are released, and outside the scope creation works again.
    sync.prepareHostedPlugins (state);
    EXPECT_EQ (sync.hostedInstances().preparedCount(), 0) << "the failed path is recorded as loaded";
    // Another path makes the slot eligible for loading again after its recorded failure.
    slots()[2].pluginPath = "/plugins/Phaser2.mock";
    sync.prepareHostedPlugins (state);
    // Drops the instance just prepared for Phaser2.mock, so the sync that follows has to create
    // one itself.
    sync.discardUnusedPreparedPlugins();
    syncNow();
    EXPECT_NE (chain()[2]->hostedPlugin, nullptr);
}

// Unchanged chains are skipped; every kind of edit after a skipped sync still arrives.
TEST_F (ChainFixture, EditsAfterAnUnchangedSyncStillReachTheSlots)
{
    slots() = {builtInSlot ("a", "limiter")};
    // The first sync builds the slot; the second one finds nothing changed and may skip the chain.
    syncNow();
    syncNow();
    auto* slot = chain()[0];

    // Each row pairs an edit of the state with a check on the engine's slot, so a field that the
    // comparison of old and new state forgets shows up by name.
    struct Edit
    {
        const char* what;
        std::function<void (EffectSlotState&)> apply;
        std::function<bool (const EffectSlot&)> arrived;
    } edits[] = {
        {"name", [] (EffectSlotState& s) { s.name = "Glue"; }, [] (const EffectSlot& e) { return e.name == "Glue"; }},
        {"mute", [] (EffectSlotState& s) { s.mute = true; }, [] (const EffectSlot& e) { return e.muted.load(); }},
        {"colour", [] (EffectSlotState& s) { s.color = juce::Colour (0xff102030); },
         [] (const EffectSlot& e) { return e.colour == 0xff102030; }},
        {"icon", [] (EffectSlotState& s) { s.iconFileName = "glue.png"; },
         [] (const EffectSlot& e) { return e.iconFileName == "glue.png"; }},
        {"modulators", [] (EffectSlotState& s) { s.modulatorSlots = juce::JSON::parse ("[{\"type\":1}]"); },
         [] (const EffectSlot& e) { return e.modulators.configs[0].type == 1; }},
    };
    for (const auto& e : edits)
    {
        e.apply (slots()[0]);
        syncNow();
        EXPECT_TRUE (e.arrived (*slot)) << e.what;
        // Syncs once more without a change, so that the next edit again follows a skipped sync.
        syncNow();
    }

    // Kept out of the table because mix must arrive both as a command and in the slot's field.
    slots()[0].mixLevel = 0.25f;
    syncNow();
    bool sawMix = false;
    for (const auto& c : SyncTest::drainCommands (engine))
        sawMix = sawMix || std::holds_alternative<Virodad::SetEffectSlotMix> (c);
    EXPECT_TRUE (sawMix);
    EXPECT_EQ (slot->mix, 0.25f);
    EXPECT_EQ (chain()[0], slot) << "the same slot object throughout";
}

// A hosted effect created by the sync is set up as the engine sets up every
// hosted effect: stereo in and out at the device's rate, four blocks of room.
// The engine graph keys a slot's sidechain by the slot object: a plug-in
// loaded into a slot (a new object) must be routed again, or its key input
// stays unfed.
TEST_F (HostedFixture, ALoadedPluginIsFedFromItsSlotsSidechainSource)
{
    // The state names the source by track id, while the engine slot holds its index. The second
    // track has index 1, whatever its id is.
    const auto sourceId = state.tracks[1].trackId;
    ASSERT_NE (sourceId, 0);
    slots() = {hostedSlot ("h", "/plugins/Chorus.mock")};
    slots()[0].sidechainSourceTrackId = sourceId;
    syncNow();
    ASSERT_NE (chain()[0]->hostedPlugin, nullptr);
    EXPECT_EQ (chain()[0]->sidechainSourceIndex.load(), 1) << "first load";

    auto* before = chain()[0];
    slots()[0].pluginPath = "/plugins/Flanger.mock";
    syncNow();
    // A new path gives a new slot object, so routing set up for the old one no longer applies,
    // although the source id in the state did not change.
    ASSERT_NE (chain()[0], before);
    ASSERT_NE (chain()[0]->hostedPlugin, nullptr);
    EXPECT_EQ (chain()[0]->sidechainSourceIndex.load(), 1) << "after the plug-in was swapped";
}

TEST_F (HostedFixture, ACreatedEffectGetsTheEnginesPlayLayout)
{
    // Has to come before the sync, since the created plug-in takes its rate and block size from
    // the engine.
    engine.prepareToPlay (48000.0, 256);
    slots() = {hostedSlot ("h", "/plugins/Chorus.mock")};
    syncNow();
    ASSERT_EQ (chain().size(), 1u);
    auto* plugin = chain()[0]->hostedPlugin;
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getSampleRate(), 48000.0);
    // Four blocks of room for a device block of 256 samples: the plug-in is prepared for 1024.
    EXPECT_EQ (plugin->getBlockSize(), 4 * 256);
    engine.releaseResources();
}

// A project load restores hosted plug-ins itself: a built-in slot that the
// loaded state makes hosted is replaced by an empty hosted slot, not one
// that reports a failed load nobody tried.
TEST_F (HostedFixture, ADeferredSyncMarksNoLoadFailedForABuiltInSlotTurnedHosted)
{
    slots() = {builtInSlot ("x", "gain")};
    syncNow();
    ASSERT_TRUE (chain()[0]->isBuiltIn);
    slots() = {hostedSlot ("x", "/plugins/Chorus.mock")};
    sync.syncToEngine (state, {}, true);
    ASSERT_EQ (chain().size(), 1u);
    EXPECT_FALSE (chain()[0]->isBuiltIn);
    // No plug-in, but no failure either. A recorded failure would stop later syncs from trying the
    // same path, and the plain sync below could not load it.
    EXPECT_EQ (chain()[0]->hostedPlugin, nullptr);
    EXPECT_FALSE (chain()[0]->loadFailed);
    EXPECT_TRUE (chain()[0]->loadError.isEmpty()) << chain()[0]->loadError;
    EXPECT_EQ (format->created.load(), 0);

    syncNow();
    ASSERT_NE (chain()[0]->hostedPlugin, nullptr) << "the next plain sync loads it";
}

// The store's state holds: a built-in effect whose own state drifted from it
// is set back on the next sync, even when the store did not move.
TEST_F (ChainFixture, ABuiltInEffectThatDriftedFromTheStoreIsSetBack)
{
    slots() = {builtInSlot ("a", "limiter")};
    syncNow();
    auto* processor = chain()[0]->builtInProcessor.get();
    ASSERT_NE (processor, nullptr);
    // A juce::var holding an object shares it when copied, so the state is cloned before it is
    // changed.
    auto wanted = processor->getState().clone();
    wanted.getDynamicObject()->setProperty ("threshold", 0.25);
    slots()[0].internalState = wanted;
    syncNow();
    ASSERT_NEAR ((double)processor->getState()["threshold"], 0.25, 1e-6);

    // Cloned again because wanted is now also the state's value; changing it in place would move
    // the target along with the drift.
    auto drifted = wanted.clone();
    drifted.getDynamicObject()->setProperty ("threshold", 0.75);
    processor->setState (drifted);
    // The state equals that of the last sync, so skipping unchanged chains must not skip the
    // comparison with the processor's real state. The processor is corrected in place, not
    // rebuilt.
    syncNow();
    EXPECT_EQ (chain()[0]->builtInProcessor.get(), processor);
    EXPECT_NEAR ((double)processor->getState()["threshold"], 0.25, 1e-6);
}

// A kept slot whose modulator value is no list keeps its routes; a replaced
// slot with no list has none.
TEST_F (ChainFixture, AKeptSlotWithoutAModulatorListKeepsItsRoutes)
{
    // Looks up the first slot on each call, so it follows the slot when it is replaced further
    // down. The count comes from the view that the audio side reads.
    const auto routes = [this] { return chain()[0]->modulators.targets.audioView.load()->modulators[0].routeCount; };
    slots() = {builtInSlot ("a", "limiter")};
    slots()[0].modulatorSlots =
        juce::JSON::parse (R"([{"type":1,"connections":[{"paramId":"threshold","depth":0.5}]}])");
    syncNow();
    ASSERT_EQ (routes(), 1);

    // A void var is not an empty list: it says nothing about modulators, so the kept slot has no
    // reason to drop its route.
    slots()[0].modulatorSlots = juce::var();
    syncNow();
    EXPECT_EQ (routes(), 1) << "kept slot";

    auto* kept = chain()[0];
    // The new type forces a new slot object, and with the list still void there is nothing to
    // build routes from; the old slot's route is not carried over.
    slots()[0].internalPluginId = "delay";
    syncNow();
    ASSERT_NE (chain()[0], kept);
    EXPECT_EQ (routes(), 0) << "replaced slot";
}
