/*
 * Calls the pump by hand on a tap filled with numbered stereo frames and records what is sent.
 * Frames go from the tap through pump() to a callback that logs the byte counts. Activation has to
 * come before the frames that should be collected, and a pump without listeners switches both
 * timer and tap off.
 */
#include "shell/MonitorStreamDrainTimer.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
struct Listener
{
    bool listening = true;
    std::vector<std::size_t> sent;
    std::vector<float> firstSamples;

    // The callbacks hold this object's address, so a Listener is declared before the timer that
    // uses it and outlives it.
    MonitorStreamDrainTimer::Listeners make()
    {
        return {[this] { return listening; },
                [this] (const void* bytes, std::size_t count)
                {
                    sent.push_back (count);
                    if (firstSamples.empty())
                        firstSamples.assign (static_cast<const float*> (bytes), static_cast<const float*> (bytes) + 4);
                }};
    }
};

// What the audio thread would write: frames numbered by their position.
void pushFrames (MonitorTap& tap, int frames, float start)
{
    juce::AudioBuffer<float> block (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        block.setSample (0, i, start + static_cast<float> (i));
        block.setSample (1, i, -(start + static_cast<float> (i)));
    }
    tap.push (block);
}

TEST (MonitorStreamDrainTimer, SendsAtMost4096FramesATickAndStopsWithoutListeners)
{
    // JUCE timers need the message manager, which this keeps alive for the test.
    juce::ScopedJuceInitialiser_GUI juce;
    MonitorTap tap;
    Listener listener;
    MonitorStreamDrainTimer pump (tap, listener.make());

    pushFrames (tap, 100, 0.0f); // before the start: not collected
    pump.setActive (true);
    pump.setActive (true);
    EXPECT_TRUE (pump.isActive());
    EXPECT_TRUE (tap.enabled.load());

    pushFrames (tap, 5000, 1.0f);
    pump.pump();
    pump.pump();
    pump.pump(); // nothing ready: nothing sent
    ASSERT_EQ (listener.sent.size(), 2u);
    // A frame is two floats, 8 bytes. The 5000 frames leave as 4096 and then 904.
    EXPECT_EQ (listener.sent[0], 4096u * 8u);
    EXPECT_EQ (listener.sent[1], 904u * 8u);
    // A first value of 1 and not 0 shows that the 100 early frames were left out.
    EXPECT_EQ (listener.firstSamples, (std::vector<float> {1.0f, -1.0f, 2.0f, -2.0f}));

    listener.listening = false;
    pushFrames (tap, 64, 0.0f);
    pump.pump();
    EXPECT_FALSE (pump.isActive());
    EXPECT_FALSE (tap.enabled.load());
    float left[16];
    EXPECT_EQ (tap.pop (left, 8), 0); // drained

    // a later start begins with an empty FIFO
    listener.listening = true;
    pump.setActive (true);
    pump.pump();
    EXPECT_EQ (listener.sent.size(), 2u);
}

TEST (MonitorStreamDrainTimer, DescribesTheStream)
{
    juce::ScopedJuceInitialiser_GUI juce;
    MonitorTap tap;
    tap.sampleRate.store (44100.0);
    Listener listener;
    MonitorStreamDrainTimer pump (tap, listener.make());
    EXPECT_EQ (juce::JSON::toString (pump.describe(), true),
               R"({"sampleRate": 44100.0, "channels": 2, "format": "f32le-interleaved", "approxLatencyMs": 50})");
    pump.setActive (false);
    EXPECT_FALSE (tap.enabled.load());
}
} // namespace
} // namespace Virodad
