/*
 * Tests what preparing a track does to its hosted instrument, built-in instrument, beats engine
 * and effect chain. Most tests change one thing, such as a parameter count, a crash flag or a
 * callback, call prepareTrackPlugins() and compare what was rebuilt with what was kept. Modulation
 * routes point into a bridge's value storage, so the storage, the published target table and the
 * binding version have to stay or change together.
 */
#include "engine/EffectStandIns.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
// A hosted instrument with `n` parameters.
class ParameterPlugin : public FakePluginInstance
{
public:
    explicit ParameterPlugin (int n, const Buses& buses = Buses().withOutput ("Main", juce::AudioChannelSet::stereo()))
        : FakePluginInstance (buses)
    {
        for (int i = 0; i < n; ++i)
            addFakeParameter();
    }
};

class CountingBeats : public BeatsEngine
{
public:
    // Stands in for the real preparation: it only counts the call and keeps its arguments for the
    // checks.
    void prepare (double rate, int32_t block) override
    {
        ++prepares;
        preparedRate = rate;
        preparedBlock = block;
    }
    int prepares = 0;
    double preparedRate = 0.0;
    int32_t preparedBlock = 0;
};

struct TrackPreparation : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, 48000.0, 256};

    Track& track (int t) { return *engine.getTrack (t); }

    // Selects the track first because the engine sets the instrument on the current one. The
    // returned reference ends with the instrument's stay on that track.
    ParameterPlugin& setInstrument (int t, std::unique_ptr<ParameterPlugin> plugin)
    {
        auto* raw = plugin.get();
        engine.setCurrentTrack (t);
        engine.setInstrument (std::move (plugin));
        return *raw;
    }

    // Publishing a graph raises its generation by one, so a difference between two reads tells how
    // many publications lay between them.
    uint64_t graphGeneration() const { return engine.engineGraph.readForAudio()->generation; }

    // Adds a slot to the track's chain the way the chain repository does.
    EffectSlot& addSlot (int t, EffectSlot* slot)
    {
        // The lock guards only the change to the list. Nothing is published here, so
        // prepareTrackPlugins() has to find the slot in the list itself.
        const juce::SpinLock::ScopedLockType sl (track (t).effectChainLock);
        track (t).effectSlots.add (slot);
        return *slot;
    }
};
} // namespace

TEST_F (TrackPreparation, InstrumentBridgeIsReboundOnlyForANewPluginOrParameterCount)
{
    auto& plugin = setInstrument (0, std::make_unique<ParameterPlugin> (3));
    auto& t = track (0);
    ASSERT_NE (t.instrumentBridge, nullptr);
    EXPECT_EQ (t.instrumentBridge->plugin.load(), &plugin);
    ASSERT_EQ (t.instrumentBridge->values.size(), 3u);

    // The sync has bound routes since: they point into the bridge's values.
    t.modulationTargetsVersion = 7;
    // The storage is compared by address, not by content: a reallocation with equal values would
    // still leave the routes pointing at the old memory. The 7 is just a nonzero mark that a
    // rebind would reset to 0.
    const auto* storage = t.instrumentBridge->values.data();
    const auto* table = t.modulators.targets.readForAudio();
    engine.prepareTrackPlugins (0);
    EXPECT_EQ (t.instrumentBridge->values.data(), storage) << "same plug-in, same parameters: routes stay valid";
    EXPECT_EQ (t.modulationTargetsVersion, 7u);
    EXPECT_EQ (t.modulators.targets.readForAudio(), table);

    // Going from 3 to 4 parameters forces new storage. Ids count from zero, so the last target is
    // "vst:3".
    plugin.addFakeParameter();
    engine.prepareTrackPlugins (0);
    EXPECT_EQ (t.instrumentBridge->values.size(), 4u);
    EXPECT_EQ (t.instrumentBridge->targets.back().id, "vst:3");
    EXPECT_EQ (t.modulationTargetsVersion, 0u) << "the sync binds the instrument's modulators again";
    EXPECT_NE (t.modulators.targets.readForAudio(), table) << "routes into the old values are disconnected";
}

TEST_F (TrackPreparation, ClearingTheInstrumentUnbindsItsBridge)
{
    setInstrument (1, std::make_unique<ParameterPlugin> (2));
    engine.setCurrentTrack (1);
    engine.setInstrument (nullptr);
    // The bridge object stays with the track and only loses its plug-in and values, so a non-null
    // bridge does not mean that an instrument is hosted.
    ASSERT_NE (track (1).instrumentBridge, nullptr);
    EXPECT_EQ (track (1).instrumentBridge->plugin.load(), nullptr);
    EXPECT_TRUE (track (1).instrumentBridge->values.empty());
}

TEST_F (TrackPreparation, CrashedInstrumentIsNotPreparedNorRebound)
{
    auto& plugin = setInstrument (2, std::make_unique<ParameterPlugin> (2));
    track (2).instrumentCrashed.store (true);
    // Sampled after setInstrument(), which has already prepared the plug-in once.
    const int prepares = plugin.prepares;
    // Without the crash mark this extra parameter would cause a rebind to 3 values, so a size of 2
    // shows that the bridge was left alone.
    plugin.addFakeParameter();
    engine.prepareTrackPlugins (2);
    EXPECT_EQ (plugin.prepares, prepares);
    EXPECT_EQ (track (2).instrumentBridge->values.size(), 2u);
}

TEST_F (TrackPreparation, BuiltInInstrumentAndBeatsRepublishTheGraphOnRoutingChanges)
{
    auto& instrument = build.instrument (3, std::make_unique<DcInstrument>());
    auto* beats = new CountingBeats();
    int earlier = 0;
    {
        // Held while the beats engine and the callbacks are swapped, so no holder of this lock
        // sees them half set. A juce::CriticalSection is re-entrant, so code called in this scope
        // may take it again on this thread.
        const juce::ScopedLock sl (engine.getEngineLock());
        track (3).beatsEngine = beats;
        // These callbacks are placed before the preparation, which has to overwrite both; a count
        // above 0 at the end would mean that one survived.
        instrument.onRoutingChanged = [&earlier] { ++earlier; };
        beats->onChange = [&earlier] { ++earlier; };
        engine.prepareTrackPlugins (3);
    }
    EXPECT_EQ (beats->prepares, 1);
    EXPECT_EQ (beats->preparedRate, 48000.0);
    EXPECT_EQ (beats->preparedBlock, 256);
    EXPECT_EQ (instrument.prepared, 2) << "once when set, once now";

    ASSERT_TRUE (instrument.onRoutingChanged);
    ASSERT_TRUE (beats->onChange);
    // Read after the preparation, so that only the two callbacks below can raise it.
    const auto generation = graphGeneration();
    instrument.onRoutingChanged();
    EXPECT_EQ (graphGeneration(), generation + 1);
    beats->onChange();
    EXPECT_EQ (graphGeneration(), generation + 2);
    EXPECT_EQ (earlier, 0) << "the earlier callbacks are replaced";
}

TEST_F (TrackPreparation, ChainSweepPreparesUsableSlotsAndSkipsCrashedOnes)
{
    // The key bus starts enabled, so finding it off afterwards shows that the preparation switched
    // it off for want of a sidechain source.
    auto* live = new FakePluginInstance (FakePluginInstance::Buses()
                                             .withInput ("In", juce::AudioChannelSet::stereo())
                                             .withOutput ("Out", juce::AudioChannelSet::stereo())
                                             .withInput ("Key", juce::AudioChannelSet::stereo(), true));
    auto& hosted = addSlot (4, new EffectSlot());
    hosted.hostedPlugin = live;

    auto* dead = new FakePluginInstance();
    auto& crashed = addSlot (4, new EffectSlot());
    crashed.hostedPlugin = dead;
    crashed.crashed = true;

    auto& builtIn = addSlot (4, new EffectSlot());
    builtIn.isBuiltIn = true;
    builtIn.builtInProcessor = std::make_unique<GainEffect>();

    engine.prepareTrackPlugins (4);

    EXPECT_EQ (live->prepares, 1);
    EXPECT_EQ (live->preparedBlock, 1024) << "4 x the block";
    EXPECT_EQ (live->getPlayHead(), &engine);
    EXPECT_FALSE (live->getBus (true, 1)->isEnabled()) << "no sidechain source: the key bus stays off";
    EXPECT_FALSE (hosted.sidechainActive);
    ASSERT_NE (hosted.bridge, nullptr);
    EXPECT_EQ (hosted.bridge->plugin.load(), live);

    // Neither a prepare call nor a play head reaches the crashed plug-in, and its slot gets no
    // bridge.
    EXPECT_EQ (dead->prepares, 0);
    EXPECT_EQ (dead->getPlayHead(), nullptr);
    EXPECT_EQ (crashed.bridge, nullptr);

    // A built-in effect's scratch buffer is also sized at 4 x 256 = 1024 samples, but with no
    // hosted parameters there is nothing to bridge.
    EXPECT_EQ (builtIn.scratchA.getNumSamples(), 1024);
    EXPECT_EQ (builtIn.bridge, nullptr);
}
