#include "engine/EffectStandIns.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using VirodadTest::DelayEffect;

namespace
{
constexpr int delay = 4096;
constexpr int block = 128;

// Blocks of `value` through the effect; the loudest output sample.
float feed (DelayEffect& effect, float value, int samples)
{
    juce::AudioBuffer<float> buffer (2, block);
    float peak = 0.0f;
    for (int done = 0; done < samples; done += block)
    {
        buffer.clear();
        if (value != 0.0f)
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, block);
        effect.processBlock (buffer);
        peak = std::max (peak, buffer.getMagnitude (0, block));
    }
    return peak;
}

std::unique_ptr<DelayEffect> sounding()
{
    auto effect = std::make_unique<DelayEffect> (delay);
    effect->prepareToPlay (48000.0, block);
    feed (*effect, 1.0f, 2 * delay);
    return effect;
}
} // namespace

// Tests rely on the delay's first `delay` samples being silence: after a
// second preparation (a device restart) and in a line allocated where an
// earlier one sounded, the input comes out only once the delay has passed.
TEST (StandInDelay, IsSilentForItsDelayHoweverItWasPrepared)
{
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<DelayEffect>()> make;
    };
    const Case cases[] = {
        {"prepared again after sounding",
         [] {
             auto effect = sounding();
             effect->prepareToPlay (48000.0, block);
             return effect;
         }},
        {"a new line where a sounding one was freed",
         [] {
             sounding().reset();
             auto effect = std::make_unique<DelayEffect> (delay);
             effect->prepareToPlay (48000.0, block);
             return effect;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto effect = c.make();
        EXPECT_EQ (feed (*effect, 0.5f, delay), 0.0f) << "nothing before the delay";
        EXPECT_EQ (feed (*effect, 0.0f, block), 0.5f) << "the input after it";
    }
}
