#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The recorded record-surface sounds of the vinyl effect: loud pops for the
// scratches (quietest first), short ticks for dust and a loopable noise bed,
// cut once from the embedded recording "vinyl_artifacts.wav". Built on first
// use (thread-safe static initialisation), never changed afterwards, read by
// every vinyl processor without locks. Empty when the recording does not
// pass the analysis; the effect then synthesises its clicks.
struct VinylArtifact
{
    std::vector<float> left, right;
    float peak = 0.0f;
    int start = 0, end = 0;
    int length() const noexcept { return (int)left.size(); }
};

class VinylArtifactBank
{
public:
    static const VinylArtifactBank& instance();
    // The analysis of one WAV file's bytes; public for tests.
    static VinylArtifactBank fromWavData (const void* data, size_t size);

    bool loaded = false;
    double sampleRate = 48000.0;
    std::vector<VinylArtifact> scratches;
    std::vector<VinylArtifact> dust;
    std::vector<float> bedLeft, bedRight;
};
