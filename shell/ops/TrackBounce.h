#pragma once

// A rendered track put back into the project as one audio clip: on a new
// audio track right below it, or in place of its clips (its effects bypassed,
// a freeze lifted). Each bounce is one undo step. Message thread.

#include "store/StateStore.h"

#include <functional>

namespace Virodad
{
constexpr int maxProjectTracks = 128;

// Room for `adding` more tracks.
bool hasTrackCapacity (const VirodadStore::AppState& state, int adding);
// "<name> (bounce)", or "Bounce" for an unnamed track.
juce::String bounceName (const juce::String& trackName);

// False when the index is gone (the caller deletes the file) or the new track would pass the limit.
bool applyBounceResult (VirodadStore::StateStore& store, int trackIndex, bool toNewTrack, const juce::File& file,
                        double sampleRate, double lengthSeconds, const std::function<double (double)>& secondsToBeat);
} // namespace Virodad
