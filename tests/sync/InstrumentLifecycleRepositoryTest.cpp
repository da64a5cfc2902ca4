#include "sync/MockPluginFormat.h"
#include "sync/StateStoreSync.h"

#include "instruments/InternalInstrumentRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace VirodadStore;

namespace
{
std::atomic<int> setStateCalls{0};

class CountingInstrument : public InternalInstrumentProcessor
{
public:
    explicit CountingInstrument (juce::String n) : label (std::move (n)) {}
    void prepare (double, int) override { prepared = true; }
    void render (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}
    juce::String getName() override { return label; }
    void setState (const juce::var& s) override
    {
        ++setStateCalls;
        stored = s;
    }
    juce::var getState() override { return stored; }
    bool prepared = false;
    juce::String label;
    juce::var stored;
};

// Like the built-in engines: made with a state of its own, which a missing state leaves alone.
class FreshInstrument : public CountingInstrument
{
public:
    FreshInstrument() : CountingInstrument ("test_fresh") { stored = juce::JSON::parse (R"({ "level": 0 })"); }
    void setState (const juce::var& s) override
    {
        if (s.isObject())
            CountingInstrument::setState (s);
    }
};

// One modulatable value; as it is deleted it counts the live routes of its
// track's published table that still write into it.
class WatchedInstrument : public CountingInstrument
{
public:
    WatchedInstrument() : CountingInstrument ("test_watched") { addModulationTarget ("level", &level, 0.0f, 1.0f); }
    ~WatchedInstrument() override
    {
        if (watchedTrack == nullptr)
            return;
        if (const auto table = watchedTrack->modulators.targets.readForMessageThread())
            for (const auto& m : table->modulators)
                for (int r = 0; r < m.routeCount; ++r)
                    if (m.routes[(size_t) r].active && m.routes[(size_t) r].target == &level)
                        ++routesIntoDeleted;
    }
    float level = 0.5f;
    static inline Track* watchedTrack = nullptr;
    static inline int routesIntoDeleted = 0;
};

struct InstrumentFixture : ::testing::Test
{
    HostAudioProcessor engine;
    StateStoreSync sync{engine};
    AppState state = makeDefaultAppState (1);
    SyncTest::MockPluginFormat* format = nullptr;

    InstrumentFixture()
    {
        auto owned = std::make_unique<SyncTest::MockPluginFormat> (&engine.getEngineLock());
        format = owned.get();
        sync.formatManager().addFormat (owned.release());
        for (auto* id : {"test_a", "test_b"})
        {
            InternalInstrumentRegistry::Entry entry;
            entry.id = id;
            entry.name = id;
            entry.factory = [id] { return std::make_unique<CountingInstrument> (id); };
            InternalInstrumentRegistry::instance().add (entry);
        }
        InternalInstrumentRegistry::Entry watched;
        watched.id = watched.name = "test_watched";
        watched.available = false;
        watched.factory = [] { return std::make_unique<WatchedInstrument>(); };
        InternalInstrumentRegistry::instance().add (watched);
        InternalInstrumentRegistry::Entry fresh;
        fresh.id = fresh.name = "test_fresh";
        fresh.factory = [] { return std::make_unique<FreshInstrument>(); };
        InternalInstrumentRegistry::instance().add (fresh);
        setStateCalls = 0;
    }
    Track& track() { return *engine.getTrack (0); }
};
} // namespace

TEST_F (InstrumentFixture, AFailedPluginIsNotRetriedUntilItsPathChanges)
{
    state.tracks[0].instrumentPluginPath = "/p/fail.mock";
    sync.syncToEngine (state);
    EXPECT_EQ (track().hostedInstrument, nullptr);
    EXPECT_TRUE (track().instrumentLoadFailed);
    EXPECT_EQ (track().instrumentLoadError, "Plugin instance could not be created.");
    state.tracks[0].volume = 0.5f;
    sync.syncToEngine (state);
    EXPECT_EQ (format->created.load(), 1);

    state.tracks[0].instrumentPluginPath = "/p/Piano.mock";
    sync.syncToEngine (state);
    EXPECT_EQ (format->created.load(), 2);
    ASSERT_NE (track().hostedInstrument, nullptr);
    EXPECT_EQ (track().instrumentName, "Piano");
    EXPECT_FALSE (track().instrumentLoadFailed);
    EXPECT_FALSE (format->createdUnderEngineLock.load());

    state.tracks[0].instrumentPluginPath = {};
    sync.syncToEngine (state);
    EXPECT_EQ (track().hostedInstrument, nullptr);
    EXPECT_FALSE (track().instrumentLoadFailed);
    EXPECT_TRUE (track().instrumentLoadError.isEmpty());
}

TEST_F (InstrumentFixture, BuiltInInstrumentsAreSwappedAndTheirStateAppliedOnce)
{
    state.tracks[0].internalInstrumentId = "test_a";
    state.tracks[0].internalInstrumentState = juce::JSON::parse (R"({ "gain": 0.5 })");
    sync.syncToEngine (state);
    auto* a = dynamic_cast<CountingInstrument*> (track().builtInInstrument);
    ASSERT_NE (a, nullptr);
    EXPECT_TRUE (a->prepared);
    EXPECT_EQ (track().instrumentName, "test_a");
    EXPECT_EQ (setStateCalls.load(), 1);

    sync.syncToEngine (state);
    EXPECT_EQ (setStateCalls.load(), 1) << "an equal state is not applied again";

    state.tracks[0].internalInstrumentId = "test_b";
    sync.syncToEngine (state);
    ASSERT_NE (dynamic_cast<CountingInstrument*> (track().builtInInstrument), nullptr);
    EXPECT_EQ (track().instrumentName, "test_b");

    state.tracks[0].internalInstrumentId = "no_such_instrument";
    sync.syncToEngine (state);
    EXPECT_EQ (track().builtInInstrument, nullptr);
    EXPECT_EQ (track().builtInInstrumentId, "no_such_instrument");

    state.tracks[0].internalInstrumentId = {};
    sync.syncToEngine (state);
    EXPECT_TRUE (track().builtInInstrumentId.isEmpty());
}

// A step sequencer on the instrument's "level": when the instrument is
// swapped or removed, its routes are gone before it is deleted.
TEST_F (InstrumentFixture, ABuiltInInstrumentLeavesWithoutRoutesIntoIt)
{
    for (const juce::String next : {"test_a", ""})
    {
        SCOPED_TRACE (next);
        state.tracks[0].internalInstrumentId = "test_watched";
        state.tracks[0].instrumentModulatorSlots = juce::JSON::parse (
            R"([{"slot": 1, "type": 4, "stepCount": 2, "steps": [1, 1], "tempoSync": false, "rateHz": 1,
                 "connections": [{"paramId": "level", "depth": 0.5}]}])");
        sync.syncToEngine (state);
        auto* watched = dynamic_cast<WatchedInstrument*> (track().builtInInstrument);
        ASSERT_NE (watched, nullptr);
        const auto table = track().modulators.targets.readForMessageThread();
        ASSERT_NE (table, nullptr);
        ASSERT_EQ (table->modulators[1].routeCount, 1);
        ASSERT_EQ (table->modulators[1].routes[0].target, &watched->level) << "the connection was not bound";

        WatchedInstrument::watchedTrack = &track();
        WatchedInstrument::routesIntoDeleted = 0;
        state.tracks[0].internalInstrumentId = next;
        sync.syncToEngine (state);
        WatchedInstrument::watchedTrack = nullptr;
        EXPECT_EQ (WatchedInstrument::routesIntoDeleted, 0) << "a published route wrote into the deleted instrument";
    }
}

// An instrument loaded without a stored state: its first edit undone (the
// stored state back to none) returns it to the state it started in; one
// loaded with a state of its own is left alone by a missing state.
TEST_F (InstrumentFixture, UndoingTheFirstEditOfAFreshInstrumentReturnsItToItsStart)
{
    state.tracks[0].internalInstrumentId = "test_fresh";
    sync.syncToEngine (state);
    auto* instrument = track().builtInInstrument;
    ASSERT_NE (instrument, nullptr);
    const auto start = juce::JSON::toString (instrument->getState());

    const auto edited = juce::JSON::parse (R"({ "level": 5 })");
    instrument->setState (edited); // the panel writes the engine, then the store hears it
    state.tracks[0].internalInstrumentState = edited;
    sync.syncToEngine (state);
    EXPECT_EQ (juce::JSON::toString (instrument->getState()), juce::JSON::toString (edited));

    state.tracks[0].internalInstrumentState = juce::var(); // undo
    sync.syncToEngine (state);
    EXPECT_EQ (juce::JSON::toString (instrument->getState()), start);

    // Replaced by one made from a stored state, the start of the first is forgotten.
    state.tracks[0].internalInstrumentId = "test_a";
    state.tracks[0].internalInstrumentState = edited;
    sync.syncToEngine (state);
    auto* second = track().builtInInstrument;
    ASSERT_NE (second, nullptr);
    state.tracks[0].internalInstrumentState = juce::var();
    sync.syncToEngine (state);
    EXPECT_EQ (juce::JSON::toString (second->getState()), juce::JSON::toString (edited));
}

// A modulator on a hosted instrument's parameter: when the instrument is
// replaced, the published routes follow the new one's parameter and none is
// left writing into the old one's values.
TEST_F (InstrumentFixture, AHostedInstrumentSwapRebindsItsModulators)
{
    state.tracks[0].instrumentModulatorSlots = juce::JSON::parse (
        R"([{"slot": 1, "type": 4, "stepCount": 2, "steps": [1, 1], "tempoSync": false, "rateHz": 1,
             "connections": [{"paramId": "vst:0", "depth": 0.5}]}])");
    const auto routedTarget = [&]() -> const float*
    {
        const auto table = track().modulators.targets.readForMessageThread();
        if (table == nullptr || table->modulators[1].routeCount != 1)
            return nullptr;
        return table->modulators[1].routes[0].target;
    };

    for (const juce::String path : {"/p/FirstParams.mock", "/p/SecondParams.mock", "/p/ThirdParams.mock"})
    {
        SCOPED_TRACE (path);
        state.tracks[0].instrumentPluginPath = path;
        sync.syncToEngine (state);
        ASSERT_NE (track().hostedInstrument, nullptr);
        ASSERT_NE (track().instrumentBridge, nullptr);
        ASSERT_EQ (track().hostedInstrument->getParameters().size(), 2) << track().hostedInstrument->getName();
        ASSERT_EQ (track().instrumentBridge->targets.size(), 2u);
        EXPECT_EQ (routedTarget(), track().instrumentBridge->targets[0].target)
            << "the route does not write into the current instrument's parameter";
    }

    // Removed: no route is left into the values of the instrument that went.
    state.tracks[0].instrumentPluginPath = {};
    sync.syncToEngine (state);
    EXPECT_EQ (track().hostedInstrument, nullptr);
    EXPECT_EQ (routedTarget(), nullptr);
}

// A modulator aimed past the instrument at a later effect slot: the slot is
// looked up under the track's effect-chain lock, as every other reader of
// the chain does, so the bind waits while another thread holds the chain.
TEST_F (InstrumentFixture, ALaterEffectSlotIsLookedUpUnderTheChainLock)
{
    state.tracks[0].instrumentModulatorSlots = juce::JSON::parse (
        R"([{"slot": 1, "type": 4, "stepCount": 2, "steps": [1, 1], "tempoSync": false, "rateHz": 1,
             "connections": [{"paramId": "cutoff", "depth": 0.5, "scopeRootIndex": 1}]}])");
    sync.syncToEngine (state);

    std::atomic<bool> held{false};
    std::atomic<double> releasedAt{0.0};
    std::thread holder ([&] {
        const juce::SpinLock::ScopedLockType lock (track().effectChainLock);
        held = true;
        juce::Thread::sleep (200);
        releasedAt = juce::Time::getMillisecondCounterHiRes();
    });
    while (!held)
        std::this_thread::yield();
    sync.instrumentLifecycle().rebindModulators (&track(), state.tracks[0]);
    const double finished = juce::Time::getMillisecondCounterHiRes();
    holder.join();
    EXPECT_GE (finished, releasedAt.load()) << "the bind read the chain while another thread held it";
}
