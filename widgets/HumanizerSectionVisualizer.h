#pragma once

#include "widgets/SectionSwitches.h"

// One humanizer column's preview: what its shift and randomness do to a few
// sample notes (timing: dots off their grid lines; velocity: bar heights;
// length: bar ends past the nominal end). The sample values come from an
// integer hash of the seed, so the same seed always draws the same picture.
// Message thread.
class HumanizerSectionVisualizer : public Virodad::MutedVisualizerComponent
{
public:
    enum Kind
    {
        timing = 0,
        velocity = 1,
        length = 2
    };

    explicit HumanizerSectionVisualizer (int kind);

    // Normalised shift and amount; repaints only when a value changed.
    void setValues (float shift, float amount, int seed);

    // Sample note i's 16-bit random value for a seed and section.
    static int sampleValue (int seed, int note, int kind) noexcept;

    void paintContent (juce::Graphics& g) override;

private:
    const int kind;
    float shift = 0.0f, amount = 0.0f;
    int seed = 0;
};
