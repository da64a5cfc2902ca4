#pragma once

#include <juce_core/juce_core.h>

namespace VirodadStore
{
struct TrackState;
}

namespace Virodad
{
// The track's name, or "Track n" (its index + 1) while it has none.
juce::String trackDisplayName (const VirodadStore::TrackState& track);
} // namespace Virodad
