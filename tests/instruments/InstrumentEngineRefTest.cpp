/*
 * A reference to an engine yields the engine while it lives, and null once it is destroyed or when
 * made from null.
 */
#include "instruments/InstrumentEngineRef.h"
#include "instruments/synth/SynthEngine.h"

#include <gtest/gtest.h>

TEST (InstrumentEngineRef, FollowsTheEnginesLife)
{
    EXPECT_EQ (makeInstrumentEngineRef<SynthEngine> (nullptr).get(), nullptr);
    auto engine = std::make_unique<SynthEngine>();
    const auto ref = makeInstrumentEngineRef (engine.get());
    EXPECT_EQ (ref.get(), engine.get());
    engine.reset();
    EXPECT_EQ (ref.get(), nullptr);
}
