/*
 * Checks the order in which the engine drives effects within one rendered block. An audio effect
 * that logs its calls shows when tempo, transport and dry input arrive relative to processing. A
 * MIDI effect with an automated parameter shows that a newly set state does not win over the
 * automation.
 */
#include "effects/processors/HumanizerMidiProcessor.h"
#include "engine/EffectStandIns.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

#include <array>

using namespace VirodadTest;

namespace effect_block_call_order
{
constexpr double rate = 48000.0;
constexpr int block = 128;

// Notes which block calls reach it, in order (no allocation on the audio thread).
class CallRecorder : public InternalEffectProcessor
{
public:
    // Values start at 1 so that a recorded call differs from the zeros that fill unused entries of
    // calls.
    enum Call
    {
        tempo = 1,
        transport,
        dryInput,
        process
    };
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&) override { note (process); }
    void reset() override {}
    void setTempo (double) override { note (tempo); }
    void setTransportInfo (const TransportInfo&) override { note (transport); }
    void setDryInputBuffer (const juce::AudioBuffer<float>* dry) override
    {
        // A null buffer is not logged, so a dryInput entry proves that a real dry copy was handed
        // over.
        if (dry != nullptr)
            note (dryInput);
    }
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }

    void note (int call) noexcept
    {
        // Once all 64 entries are used, further calls are dropped and count stays at 64, so the
        // earliest calls are the ones kept.
        if (count < (int)calls.size())
            calls[(size_t)count++] = call;
    }
    std::array<int, 64> calls{};
    int count = 0;
};

struct EffectBlockCallOrder : ::testing::Test
{
    // Declared before build, which is constructed from a reference to it.
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    void dcTrack (int t)
    {
        build.instrument (t, std::make_unique<DcInstrument>());
        // The note is far longer than the few blocks rendered here, so it does not end during a
        // test.
        build.notes (t, {{60, 127, 0.0, 1000.0}});
    }
};
} // namespace effect_block_call_order

using namespace effect_block_call_order;

// With a part-wet mix the slot's dry copy is handed over after the tempo and
// transport, right before the block.
TEST_F (EffectBlockCallOrder, DryInputFollowsTempoAndTransportBeforeTheBlock)
{
    dcTrack (0);
    auto& slot = build.effect (0, std::make_unique<CallRecorder>(), 5);
    slot.mix = 0.5f;
    auto& recorder = static_cast<CallRecorder&> (*slot.builtInProcessor);
    build.graph();
    build.play();

    renderBlocks (engine, 1);
    // Stops here if calls are missing, as the loop below would otherwise compare against unused
    // zeros.
    ASSERT_GE (recorder.count, 4);
    const std::array<int, 4> expected{CallRecorder::tempo, CallRecorder::transport, CallRecorder::dryInput,
                                      CallRecorder::process};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (recorder.calls[(size_t)i], expected[(size_t)i]) << "call " << i;
}

// A state that arrives in the block of an automation value is taken before
// the value is written, so it cannot overwrite the automated value.
TEST_F (EffectBlockCallOrder, MidiEffectStateArrivingWithAutomationKeepsTheAutomatedValue)
{
    dcTrack (0);
    auto processor = std::make_unique<HumanizerMidiProcessor>();
    // Taken before the move below, which leaves processor null; the slot owns the object from then
    // on.
    auto* humanizer = processor.get();
    auto* slot = new MidiEffectSlot();
    slot->isBuiltIn = true;
    slot->builtInProcessor = std::move (processor);
    engine.getTrack (0)->midiEffectSlots.add (slot);
    engine.getTrack (0)->publishMidiEffectChain();

    auto& track = *engine.getTrack (0);
    AutomationLane lane;
    lane.parameterId = "midi_effect:0:velocityShift";
    lane.points.push_back ({0.0, 0.75f}); // -64 + 128 * 0.75
    track.automationLanes.push_back (lane);
    track.publishAutomationLanes();
    build.graph();
    build.play();

    renderBlocks (engine, 1);
    EXPECT_FLOAT_EQ (humanizer->velocityShift, 32.0f);

    auto* state = new juce::DynamicObject();
    state->setProperty ("velocityShift", 10);
    // The state asks for 10 while the lane still holds 0.75. Were it applied after the automation
    // in the next block, velocityShift would end at 10 instead of 32.
    humanizer->setState (juce::var (state));
    renderBlocks (engine, 1);
    EXPECT_FLOAT_EQ (humanizer->velocityShift, 32.0f);
    EXPECT_FLOAT_EQ (humanizer->modulationValues[3], 0.75f);
}
