#pragma once

// The values a stem separation carries from the request to the worker: which
// stems, which clip, and the fixed table of the four stems. Plain values,
// copied between threads and never shared while changing.

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad
{
// The stem dialog's answer: four stems on, the fast model, by default.
struct StemSelection
{
    bool vocals = true, drums = true, bass = true, instruments = true, highQuality = false;
};

struct PendingStemSeparation
{
    int trackIndex = -1;
    juce::int64 contentId = 0;
    StemSelection selection;
};

struct StemSeparationRequest
{
    int trackIndex = -1;
    juce::int64 contentId = 0;
    juce::String clipName, trackName;
    juce::String sourcePath;
    double clipStart = 0.0; // beats
    StemSelection selection;
};

struct StemKind
{
    juce::String key, displayName;
};

// The selected stems in the fixed order vocals, drums, bass, other.
std::vector<StemKind> selectedStems (const StemSelection& selection);
} // namespace Virodad
