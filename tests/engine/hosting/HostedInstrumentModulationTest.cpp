/*
 * Tests how a modulator's value reaches a hosted instrument's parameter for the length of a block
 * and is taken back afterwards. The fixture puts a plug-in on track 0 that records parameter 0
 * while it renders; route() publishes a target table into the track's modulator bank, and render()
 * drives the engine so that the recorded value can be compared with the one left behind. Further
 * tests cover a crashed instrument, a render under the realtime checker, the delayed freeing of a
 * bridge's value storage, and the render plan's note of tracks with nothing hosted.
 */
#include "engine/EffectSlot.h"
#include "engine/EffectStandIns.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
constexpr int block = 256;

// A hosted instrument with two parameters that remembers what parameter 0
// held while it rendered.
class WatchingInstrument : public FakePluginInstance
{
public:
    WatchingInstrument() : FakePluginInstance (Buses().withOutput ("Main", juce::AudioChannelSet::stereo()))
    {
        // Both parameters start at 0.5, the base value that the expected sums in the tests build
        // on.
        addFakeParameter (0.5f);
        addFakeParameter (0.5f);
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // Read inside the block, because the engine writes the unmodulated value back when the
        // block is over and a later read would only find that.
        seenDuringBlock = getParameters()[0]->getValue();
        FakePluginInstance::processBlock (buffer, midi);
    }

    // -1 lies outside the 0 to 1 parameter range, so it cannot be confused with a recorded value
    // when no block has run.
    float seenDuringBlock = -1.0f;
};

struct InstrumentModulation : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, 48000.0, block};
    // Non-owning: the engine takes the instance in SetUp(), so this pointer holds only while that
    // instrument stays on track 0.
    WatchingInstrument* plugin = nullptr;

    Track& track() { return *engine.getTrack (0); }
    float parameter (int i) { return plugin->getParameters()[i]->getValue(); }

    // Modulator 0 holds 0.25 and drives parameter 0 through the bridge with
    // depth `depth`; parameter 1 has no route.
    void SetUp() override
    {
        auto owned = std::make_unique<WatchingInstrument>();
        plugin = owned.get();
        engine.setCurrentTrack (0);
        engine.setInstrument (std::move (owned));
        ASSERT_EQ (track().kind, 0);
        ASSERT_NE (track().instrumentBridge, nullptr);
    }

    void route (float depth)
    {
        auto& bridge = *track().instrumentBridge;
        auto& bank = track().modulators;
        auto& config = bank.configs[0];
        config.type = ModulatorConfig::midiControllerType;
        config.injectedValue = 0.25f;
        // The value is stored before its revision counts up, so a reader that notices the new
        // revision finds 0.25 already in place.
        config.injectedValueRevision.fetch_add (1);

        auto table = std::make_shared<ModulatorEngine::TargetTable>();
        table->setModulationRoute (0, 0, bridge.targets[0].target, depth, 0.0f, 1.0f, nullptr, 0);
        // The flag edit opens before the table is published and its flags go out last, so flag 0
        // is announced only once the route behind it exists.
        bridge.beginFlagEdit();
        bridge.setFlag (0, 1);
        bank.targets.publish (std::move (table), engine.blocksCompletedProvider);
        bridge.publishActiveFlags();
    }

    void render (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
            engine.processBlock (buffer, midi);
    }
};
} // namespace

TEST_F (InstrumentModulation, PluginHearsTheModulatedValueAndKeepsItsOwn)
{
    route (0.5f);
    build.play();
    render (2);

    EXPECT_FLOAT_EQ (plugin->seenDuringBlock, 0.625f) << "0.5 + 0.25 x 0.5";
    EXPECT_FLOAT_EQ (parameter (0), 0.5f) << "the unmodulated value is written back after the block";
    EXPECT_FLOAT_EQ (parameter (1), 0.5f);

    // The user moves the knob: the next block modulates around the new value.
    plugin->getParameters()[0]->setValue (0.2f);
    render (1);
    // The base is now 0.2, so the block hears 0.2 + 0.25 x 0.5 = 0.325; a base remembered from the
    // first blocks would give 0.625 again.
    EXPECT_FLOAT_EQ (plugin->seenDuringBlock, 0.325f);
    EXPECT_FLOAT_EQ (parameter (0), 0.2f);
}

TEST_F (InstrumentModulation, ModulationIsClampedToTheParameterRange)
{
    // 0.5 + 0.25 x 4 = 1.5, which has to stop at the range's upper end of 1. The clamp applies to
    // the modulated value only, so the base of 0.5 still comes back.
    route (4.0f);
    build.play();
    render (1);
    EXPECT_FLOAT_EQ (plugin->seenDuringBlock, 1.0f);
    EXPECT_FLOAT_EQ (parameter (0), 0.5f);
}

TEST_F (InstrumentModulation, CrashedInstrumentIsNotTouched)
{
    route (0.5f);
    track().instrumentCrashed.store (true);
    auto& bridge = *track().instrumentBridge;
    bridge.values[0] = 0.9f; // a stale slot must not reach the plug-in
    build.play();
    render (2);

    EXPECT_EQ (plugin->calls, 0);
    EXPECT_FLOAT_EQ (parameter (0), 0.5f);
    EXPECT_FLOAT_EQ (bridge.values[0], 0.9f) << "the crashed plug-in is not read either";
}

TEST_F (InstrumentModulation, ModulatedRenderStaysRealtimeSafe)
{
    route (0.5f);
    build.play();
    render (1); // first-block set-up outside the checker
    const auto counts = renderArmed (engine, 4, block);
    EXPECT_TRUE (counts.clean()) << describe (counts);
    // An unmodulated block would have left 0.5 here, so the clean counts do not come from a render
    // that skipped the route.
    EXPECT_FLOAT_EQ (plugin->seenDuringBlock, 0.625f);
}

// Rebinding a bridge retires the value storage that published routes may
// still write; it must outlive the two blocks a render can lag behind.
TEST_F (InstrumentModulation, RebindingFreesTheOldValueSlotsOnlyTwoBlocksLater)
{
    auto* hosted = new FakePluginInstance();
    hosted->addFakeParameter();
    auto* slot = new EffectSlot();
    slot->hostedPlugin = hosted;
    slot->prepare (48000.0, block);
    {
        // The scope ends before publishEffectChain() is called. A juce::SpinLock is not
        // re-entrant, so taking it again on the same thread while it is held would hang.
        const juce::SpinLock::ScopedLockType sl (track().effectChainLock);
        track().effectSlots.add (slot);
    }
    track().publishEffectChain();
    ASSERT_NE (slot->bridge, nullptr);
    ASSERT_TRUE (slot->bridge->blocksCompletedProvider) << "the chain hands its slots' bridges the block count";
    ASSERT_TRUE (track().instrumentBridge->blocksCompletedProvider);

    // Each case rebinds one bridge by its own path and returns it, so that the same retirement
    // checks run on both.
    struct Case
    {
        const char* name;
        std::function<VstModulationBridge&()> rebind;
    };
    const Case cases[] = {
        {"instrument",
         [&]() -> VstModulationBridge&
         {
             // The extra parameter is what forces the rebind; with an unchanged plug-in and
             // parameter count the old storage would be kept and nothing retired.
             plugin->addFakeParameter();
             engine.prepareTrackPlugins (0);
             return *track().instrumentBridge;
         }},
        {"effect slot",
         [&]() -> VstModulationBridge&
         {
             hosted->addFakeParameter();
             slot->rebindModulationBridge();
             return *slot->bridge;
         }},
    };

    render (1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& bridge = c.rebind();
        ASSERT_EQ (bridge.retiredValues.size(), 1u);
        // True means that storage is still waiting. Retired at block count N, it has to survive
        // the calls at N and N + 1 and goes at N + 2.
        EXPECT_TRUE (bridge.drainRetiredValues());
        render (1);
        EXPECT_TRUE (bridge.drainRetiredValues()) << "one block on, a render may still write the old slots";
        render (1);
        EXPECT_FALSE (bridge.drainRetiredValues());
        EXPECT_TRUE (bridge.retiredValues.empty());
    }
}

// Track 0 keeps the hosted instrument from SetUp(), track 1 gets a built-in one alone, and track 2
// a built-in one plus a hosted effect, so either kind of hosting must clear the flag.
TEST_F (InstrumentModulation, PlanNotesTracksWithNothingHosted)
{
    build.instrument (1, std::make_unique<DcInstrument>());
    build.instrument (2, std::make_unique<DcInstrument>());
    auto* slot = new EffectSlot();
    slot->hostedPlugin = new FakePluginInstance();
    slot->prepare (48000.0, block);
    {
        const juce::SpinLock::ScopedLockType sl (engine.getTrack (2)->effectChainLock);
        engine.getTrack (2)->effectSlots.add (slot);
    }
    engine.getTrack (2)->publishEffectChain();
    render (1);

    const auto& plan = engine.getRenderPlan();
    EXPECT_FALSE (plan[0].noHostedProcessors) << "hosted instrument";
    EXPECT_TRUE (plan[1].noHostedProcessors) << "built-in instrument only";
    EXPECT_FALSE (plan[2].noHostedProcessors) << "hosted effect";
}
