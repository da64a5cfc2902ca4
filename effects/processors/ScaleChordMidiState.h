#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The key and chord settings of the Scale & Chord effect.
struct ScaleChordMidiState
{
    int rootKey = 0;         // pitch class, 0 = C
    int scale = 0;           // index into scaleChordScales
    int mode = 0;            // 0 "One Finger", 1 "Snap to Scale"
    float richness = 0.0f;   // > 0.33 adds a seventh, > 0.66 also a ninth
    int bassOctaves = 0;     // 0..2
    float strumMs = 0.0f;    // 0..1000
    float humanizeMs = 0.0f; // 0..40

    static ScaleChordMidiState fromVar (const juce::var& v);
    juce::var toVar() const;
};

struct ScaleChordScale
{
    const char* name;
    int size;
    std::array<int, 7> semitones;
};

extern const std::array<ScaleChordScale, 7> scaleChordScales;

// The nearest note of the scale to k; the lower one on a tie.
int snapToScale (int k, int rootKey, int scale) noexcept;
