/*
 * Feeds a scope with known samples, through its source or by pushing them, and checks where the
 * trigger places the display. A steady tone must look the same whatever the block length, and
 * silence must show the newest samples.
 */
#include "widgets/TriggeredScope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Stereo blocks of a tone of period 100 samples on channel 0 and its half on channel 1, from a phase.
juce::AudioBuffer<float> tone (int n, float phase)
{
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        const float v = 0.8f * std::sin (juce::MathConstants<float>::twoPi * ((float) i + phase) / 100.0f);
        b.setSample (0, i, v);
        b.setSample (1, i, 0.5f * v);
    }
    return b;
}

TEST (TriggeredScope, ASteadyToneStandsStillAndTheSourceIsDrainedOnEachStep)
{
    std::vector<float> first;
    for (const int length : {1500, 1537, 2999, 5000})
    {
        // The source hands over the tone once, in one piece.
        auto block = tone (length, 23.5f); // no sample falls on a crossing
        bool given = false;
        TriggeredScope scope ([&] (juce::AudioBuffer<float>& dest) {
            if (given)
                return 0;
            given = true;
            // Hands over the tail of the block, so a block longer than dest loses its oldest
            // samples.
            const int n = juce::jmin (dest.getNumSamples(), block.getNumSamples());
            for (int c = 0; c < 2; ++c)
                dest.copyFrom (c, 0, block, c, block.getNumSamples() - n, n);
            return n;
        });
        scope.setBounds (0, 0, 200, 100);
        scope.step();
        const int start = scope.findTrigger();
        EXPECT_LE (scope.sampleAt (0, start - 1), 0.0f) << length;
        EXPECT_GT (scope.sampleAt (0, start), 0.0f) << length;
        std::vector<float> shown;
        for (int i = 0; i < 200 * scope.getSamplesPerPixel(); i += 50)
            shown.push_back (scope.sampleAt (0, start + i));
        // The first length is the reference for the later ones.
        if (first.empty())
            first = shown;
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_NEAR (shown[i], first[i], 1.0e-4f) << length;
        EXPECT_NEAR (scope.sampleAt (1, start + 25), 0.5f * scope.sampleAt (0, start + 25), 1.0e-6f) << "both channels aligned";
    }
}

TEST (TriggeredScope, SilenceFreeRunsOnTheNewestSamples)
{
    TriggeredScope scope ({});
    scope.setBounds (0, 0, 100, 50);
    juce::AudioBuffer<float> silence (2, 3000);
    silence.clear();
    scope.pushSamples (silence, 3000);
    // With no crossing the view ends at the newest sample: 100 pixels of 4 samples need 400, so it
    // starts at 3000 - 400 = 2600. Adding ringSize before the modulo keeps the left side from
    // going negative.
    EXPECT_EQ (scope.findTrigger(), (3000 - 100 * 4 + TriggeredScope::ringSize) % TriggeredScope::ringSize);
}
} // namespace
