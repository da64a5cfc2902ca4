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
    EXPECT_TRUE (std::isnan (slot.mixOverride));
    EXPECT_EQ (slot.uid.length(), 32);
    EXPECT_TRUE (slot.uid.containsOnly ("0123456789abcdef"));
    EXPECT_GE (slot.serial, 2);
}

TEST (EffectSlotDefaults, SerialsCountOnWithTracksInBetween)
{
    auto a = std::make_unique<EffectSlot>();
    auto b = std::make_unique<EffectSlot>();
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
} // namespace
