/*
 * Exercises the effect base classes through two small probe effects that do no audio work and
 * expose protected members. One group covers the defaults, the parameter table, value mapping and
 * the alive token. The other covers the passing of state: setState() parses a var into a
 * ProbeState, and getState() writes the parsed record back. For the MIDI variant, the reader picks
 * up states through numbered slots, and the tests check that a writer leaves the slot being read
 * alone.
 */
#include "Common/JsonReaders.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/StatefulEffectProcessor.h"
#include "effects/framework/StatefulMidiEffectProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct ProbeState
{
    float amount = 0.5f;
    juce::String presetName;

    static ProbeState fromVar (const juce::var& v)
    {
        ProbeState s;
        // A missing amount becomes 0.5 and an out-of-range one is clamped, so code behind the
        // parser sees values within 0..1.
        s.amount = juce::jlimit (0.0f, 1.0f, Virodad::readJsonFloat (v, "amount", 0.5f));
        s.presetName = Virodad::readJsonString (v, "presetName", {});
        return s;
    }

    juce::var toVar() const
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("amount", (double)amount);
        o->setProperty ("presetName", presetName);
        return juce::var (o);
    }
};

class ProbeEffect final : public StatefulEffectProcessor<ProbeState>
{
public:
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&) override {}
    void reset() override {}
    // Counting the calls lets a test verify that each setState() leads to exactly one update.
    void updateFromState() override { ++updates; }

    float workingAmount() const { return state.amount; }
    int updates = 0;
};

class ProbeMidiEffect final : public StatefulMidiEffectProcessor<ProbeState>
{
public:
    void prepareToPlay (double) override {}
    void processMidi (juce::MidiBuffer&, double, double, int) override {}
    void reset() override {}

    // Acquiring also marks the returned slot as being read, so the reference stays valid until the
    // next call, however many states are set in between.
    const ProbeState& audioRead() { return acquireLatestState(); }
    int latest() const { return latestSlot.load(); }
    int reading() const { return readingSlot.load(); }
};

juce::var amountState (double amount)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("amount", amount);
    return juce::var (o);
}
} // namespace

TEST (EffectProcessorBase, NewProcessorKeepsTheInterfaceDefaults)
{
    ProbeEffect effect;
    EXPECT_DOUBLE_EQ (effect.getTempo(), 120.0);
    EXPECT_DOUBLE_EQ (effect.getSampleRate(), 44100.0);
    EXPECT_EQ (effect.getLatencySamples(), 0);
    EXPECT_FLOAT_EQ (effect.getCurrentGain(), 1.0f);
    EXPECT_TRUE (effect.pendingStateDirty.load());
    for (float v : effect.modulationValues)
        EXPECT_FLOAT_EQ (v, -1.0f);

    const auto meter = effect.getDynamicsMeter();
    EXPECT_FLOAT_EQ (meter.inputDb, -60.0f);
    EXPECT_FLOAT_EQ (meter.outputDb, -60.0f);
    EXPECT_FALSE (meter.valid);
    EXPECT_EQ (effect.getTunerReading().note, -1);
    EXPECT_FLOAT_EQ (effect.getGateMeter().inputDb, -100.0f);
}

TEST (EffectProcessorBase, TableKeepsTheFirst256ParametersAndHandsOutTheSpareRamp)
{
    ProbeEffect effect;
    std::vector<float> values (300, 0.0f);
    std::vector<ParameterRamp*> ramps;
    // The value vector has its full size before the loop, so the addresses handed to the table do
    // not move.
    for (int i = 0; i < 300; ++i)
        ramps.push_back (effect.addModulatableParameter ("p" + juce::String (i), &values[(size_t)i], 0.0f, 1.0f));

    ASSERT_EQ (effect.getModulatableParameters().size(), 256u);
    EXPECT_EQ (effect.getModulatableParameters()[255].id, "p255");
    EXPECT_EQ (ramps[255], effect.getModulatableParameters()[255].ramp);
    // Registrations past the 256th still receive a usable pointer, all to the same spare ramp, so
    // a caller need not test for null.
    EXPECT_EQ (ramps[256], &effect.spareRamp);
    EXPECT_EQ (ramps[299], &effect.spareRamp);
    // Ramp addresses survive later registrations.
    EXPECT_EQ (ramps[0], &effect.parameterRamps.front());
}

TEST (EffectProcessorBase, MappingIsLogarithmicOnlyForAPositiveRisingRange)
{
    ModulatableParameter logParam{"cutoff", nullptr, 20.0f, 20000.0f, nullptr, ModulatableParameter::logarithmic};
    // Halfway on a logarithmic scale is the geometric mean: 20 x sqrt (1000) = 632.456.
    EXPECT_NEAR (logParam.mapNormalised (0.5f), 632.456f, 0.01f);
    ModulatableParameter fromZero{"x", nullptr, 0.0f, 100.0f, nullptr, ModulatableParameter::logarithmic};
    // A range starting at 0 has no logarithm, so the mapping becomes linear despite the flag: 0.25
    // x 100 = 25.
    EXPECT_FLOAT_EQ (fromZero.mapNormalised (0.25f), 25.0f);
}

TEST (EffectProcessorBase, AliveTokenFallsWhenTheProcessorIsDeleted)
{
    auto effect = std::make_unique<ProbeEffect>();
    // The token is taken while the effect exists and outlives it, which lets its holder find out
    // later that the processor is gone.
    const auto token = effect->aliveToken;
    EXPECT_TRUE (token->load());
    // This is the unique_ptr's reset(), which deletes the effect, not the processor's own reset().
    effect.reset();
    EXPECT_FALSE (token->load());
}

TEST (StatefulEffect, SecondStateWinsAndGetStateReturnsTheParsedRecord)
{
    ProbeEffect effect;
    effect.setState (amountState (0.25));
    effect.setState (amountState (7.0)); // out of range: clamped by the reader
    EXPECT_FLOAT_EQ (effect.workingAmount(), 1.0f);
    EXPECT_EQ (effect.updates, 2);
    EXPECT_DOUBLE_EQ ((double)effect.getState()["amount"], 1.0);
}

TEST (StatefulMidiEffect, LatestSlotNamesTheSecondStateAndTheReaderSeesIt)
{
    ProbeMidiEffect effect;
    EXPECT_EQ (effect.latest(), 0);
    // -1 means that no slot has been acquired for reading yet.
    EXPECT_EQ (effect.reading(), -1);

    effect.setState (amountState (0.25));
    effect.setState (amountState (0.75));
    EXPECT_FLOAT_EQ (effect.audioRead().amount, 0.75f);
    EXPECT_EQ (effect.reading(), effect.latest());
    EXPECT_DOUBLE_EQ ((double)effect.getState()["amount"], 0.75);
}

TEST (StatefulMidiEffect, WriterNeverOverwritesTheSlotBeingRead)
{
    ProbeMidiEffect effect;
    effect.setState (amountState (0.1));
    const auto& held = effect.audioRead(); // the audio thread holds this slot
    // Ten writes are more than enough to come round to the held slot if the writer did not skip
    // it. The last one stores 0.2 + 9 x 0.05 = 0.65.
    for (int i = 0; i < 10; ++i)
        effect.setState (amountState (0.2 + i * 0.05));
    EXPECT_FLOAT_EQ (held.amount, 0.1f);
    // Acquiring again releases the held slot and moves straight to the newest state; those in
    // between are skipped.
    EXPECT_FLOAT_EQ (effect.audioRead().amount, 0.65f);
}
