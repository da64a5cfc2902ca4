/*
 * Checks that a reference which doesn't own its processor stops yielding it once the processor is
 * destroyed.
 */
#include "effects/framework/EffectProcessorRef.h"
#include "effects/processors/GainEffectProcessor.h"

#include <gtest/gtest.h>

TEST (EffectProcessorRef, YieldsNoProcessorOnceItIsGone)
{
    EffectProcessorRef<GainEffectProcessor> ref;
    EXPECT_EQ (ref.get(), nullptr);
    auto processor = std::make_unique<GainEffectProcessor>();
    auto* raw = processor.get();
    ref.reset (raw);
    EXPECT_EQ (ref.get(), raw);
    const auto flag = ref.flag();
    ref.reset (raw); // the same processor again shares the same flag
    EXPECT_EQ (ref.flag(), flag);
    processor.reset();
    EXPECT_EQ (ref.get(), nullptr) << "the flag outlives the processor and says it is gone";
    // pointer() still gives the old address, which may be compared but no longer dereferenced;
    // get() is the call that checks the flag.
    EXPECT_EQ (ref.pointer(), raw);
    ref.reset();
    EXPECT_EQ (ref.flag(), nullptr);
}
