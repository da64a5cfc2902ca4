/*
 * Pins the values an EffectSlot holds straight after construction, before any state is loaded or
 * any prepare call is made. The tests build slots on their own, without a processor, and read
 * public fields from the slot down through its modulator configs to the oscillators, envelopes and
 * step sequencers. Most expected config values come from a fresh RackSlotStyle::ModulatorSlot, so
 * the two sets of defaults have to change together. Serials are checked by bounds and differences
 * because they come from a running counter.
 */
#include "engine/EffectSlot.h"
#include "engine/Track.h"
#include "Common/ModulatorSlot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST (EffectSlotDefaults, ANewSlotBeforeAnyState)
{
    EffectSlot slot;
    EXPECT_EQ (slot.name, "Effect");
    EXPECT_EQ (slot.colour, 0xff808080u);
    EXPECT_EQ (slot.mix, 1.0f);
    EXPECT_FALSE (slot.muted.load());
    EXPECT_EQ (slot.hostedPlugin, nullptr);
    EXPECT_FALSE (slot.isBuiltIn);
    EXPECT_EQ (slot.builtInProcessor, nullptr);
    // NaN is unequal even to itself, so an equality check could not confirm this value.
    EXPECT_TRUE (std::isnan (slot.mixOverride));
    EXPECT_EQ (slot.uid.length(), 32);
    EXPECT_TRUE (slot.uid.containsOnly ("0123456789abcdef"));
    // Only a lower bound is possible: the number depends on how many slots and tracks were built
    // earlier in the process.
    EXPECT_GE (slot.serial, 2);
}

TEST (EffectSlotDefaults, SerialsCountOnWithTracksInBetween)
{
    auto a = std::make_unique<EffectSlot>();
    auto b = std::make_unique<EffectSlot>();
    // The exact differences hold only while nothing else draws from the counter. With a at 10, b
    // gets 11, the track 12 and c 13.
    EXPECT_EQ (b->serial, a->serial + 1);
    EXPECT_NE (a->uid, b->uid) << "only the uid and the serial differ";

    auto track = std::make_unique<Track>();
    auto c = std::make_unique<EffectSlot>();
    EXPECT_EQ ((int64_t)track->engineId, b->serial + 1) << "tracks and slots share one counter";
    EXPECT_EQ (c->serial, b->serial + 2);
}
TEST (EffectSlotDefaults, ModulatorsBeforeAnyStateStartAsTheStoresFreshSlot)
{
    // A slot the store has not yet configured must behave like a fresh modulator
    // record: same shape, envelope and MIDI smoothing.
    EffectSlot slot;
    const RackSlotStyle::ModulatorSlot fresh;
    for (const auto& c : slot.modulators.configs)
    {
        // The type here and the step count below are compared with literals, so a change to the
        // fresh record alone would not show up in them.
        EXPECT_EQ (c.type, 0);
        EXPECT_EQ (c.waveformId, fresh.waveformId);
        EXPECT_FLOAT_EQ (c.rateHz, fresh.rateHz);
        EXPECT_FLOAT_EQ (c.attackMs, fresh.attackMs);
        EXPECT_FLOAT_EQ (c.decayMs, fresh.decayMs);
        EXPECT_FLOAT_EQ (c.sustain, fresh.sustain);
        EXPECT_FLOAT_EQ (c.releaseMs, fresh.releaseMs);
        EXPECT_EQ (c.midiCc, fresh.midiCc);
        EXPECT_FLOAT_EQ (c.midiSmoothMs, fresh.midiSmoothMs);
        EXPECT_EQ (c.stepCount, 16);
    }
}

// Before the slot is prepared its modulators run at 44.1 kHz and their
// oscillators, envelopes and step sequencers hold a fresh record's values.
TEST (EffectSlotDefaults, ModulatorSubEnginesStartAtTheirDefaults)
{
    EffectSlot slot;
    const auto& m = slot.modulators;
    EXPECT_EQ (m.sampleRate, 44100.0);
    EXPECT_FLOAT_EQ (m.tempo, 120.0f);
    EXPECT_TRUE (m.aliveToken->load());
    for (int j = 0; j < ModulatorEngine::modulatorCount; ++j)
    {
        const auto& o = m.oscillators[(size_t)j];
        EXPECT_EQ (o.sampleRate, 44100.0);
        EXPECT_EQ (o.phase, 0.0);
        EXPECT_FLOAT_EQ (o.rate, 1.0f);
        EXPECT_EQ (o.shape, 9);
        const auto& e = m.envelopes[(size_t)j];
        EXPECT_EQ (e.sampleRate, 44100.0);
        EXPECT_EQ (e.stage, ModulatorEngine::EnvelopeState::idle);
        EXPECT_EQ (e.level, 0.0f);
        EXPECT_FLOAT_EQ (e.attackMs, 10.0f);
        EXPECT_FLOAT_EQ (e.decayMs, 100.0f);
        EXPECT_FLOAT_EQ (e.sustain, 0.7f);
        EXPECT_FLOAT_EQ (e.releaseMs, 200.0f);
        const auto& q = m.stepStates[(size_t)j];
        EXPECT_EQ (q.sampleRate, 44100.0);
        EXPECT_EQ (q.phase, 0.0);
        EXPECT_FLOAT_EQ (q.rate, 8.0f);
        EXPECT_EQ (q.stepCount, 16);
        EXPECT_EQ (q.glideMs, 0.0f);
        EXPECT_EQ (q.value, 0.0f);
        // Step indices start at 0, so -1 cannot be mistaken for the first step.
        EXPECT_EQ (q.index, -1);
    }
}
} // namespace
