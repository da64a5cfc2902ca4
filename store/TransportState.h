#pragma once

#include <juce_core/juce_core.h>

namespace VirodadStore
{
// Runtime only: never written to the project file.
struct TransportState
{
    bool playing = false;
    bool recording = false;
    double positionBeats = 0.0;
    double positionSeconds = 0.0; // the same playhead through the project's tempo map
    int previewMode = 1;
    juce::int64 previewContentId = 0; // 0 for none
};

bool operator== (const TransportState& a, const TransportState& b);
} // namespace VirodadStore
