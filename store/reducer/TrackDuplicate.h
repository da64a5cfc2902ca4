#pragma once

// Naming and re-keying of a duplicated track.

#include "store/AppState.h"

namespace VirodadStore
{
// "<name> copy", else "<name> copy 2" ... "<name> copy 9999", else a copy
// named with a random uid; an empty name counts as "Track".
juce::String makeDuplicateTrackName (const AppState& state, const juce::String& name);

// Points the copy's references to its source at the copy itself: output
// routes, slot uids and MIDI router outputs. The copy already carries its new
// trackId, trackUid and name.
void rekeyDuplicatedTrack (TrackState& track, juce::int64 oldTrackId, const juce::String& oldTrackUid);
} // namespace VirodadStore
