/*
 * Draws the whole record layout from one seeded random stream, scratches first and dust second, so
 * changing the order or number of draws gives another picture for the same seed.
 */
#include "widgets/VinylLayout.h"

#include <cmath>

#include <juce_core/juce_core.h>

#include <cmath>

void VinylLayout::reseed (int newSeed)
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    seed = newSeed;
    juce::Random random (newSeed);
    for (auto& s : scratches)
    {
        s.angle = twoPi * random.nextFloat();
        s.innerRadius = 0.42f + 0.3f * random.nextFloat();
        s.outerRadius = juce::jmin (s.innerRadius + 0.12f + 0.25f * random.nextFloat(), 0.96f);
        s.wobble = (random.nextFloat() - 0.5f) * 0.15f;
        s.level = random.nextFloat();
        // The phase is the turn from the scratch's angle to -0.9 radians, wrapped into 0..1: an
        // angle of 0 gives -0.143, stored as 0.857.
        const float turns = (-0.9f - s.angle) / twoPi;
        s.phase = turns - std::floor (turns);
    }
    for (auto& d : dust)
    {
        d.angle = twoPi * random.nextFloat();
        d.radius = 0.4f + 0.55f * random.nextFloat();
        d.size = 1.0f + 1.3f * random.nextFloat();
        d.alpha = 0.1f + 0.25f * random.nextFloat();
    }
}
