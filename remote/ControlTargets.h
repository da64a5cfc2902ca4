#pragma once

// How a control command finds the track or clip it acts on. Every lookup reads
// the state current at the call and keeps nothing; a failure writes a code and
// a message and returns -1 (track) or 0 (clip).
#include "store/AppState.h"

#include <juce_core/juce_core.h>

namespace Virodad
{
struct ControlFailure
{
    juce::String code;
    juce::String message;
};

// -1 while the master strip has the focus; else the first selected track; else
// the last focused track when valid; else 0; -1 without tracks.
int getSelectedTrackIndex (const VirodadStore::AppState& state, bool masterFocused, int lastFocusedTrackIndex);

// A numeric "trackId" gives its track's index or -1; else a numeric "trackIndex"
// of 0 or more; else the selected track. The caller checks the range.
int resolveControlTrackIndex (const VirodadStore::AppState& state, const juce::var& params, int selectedTrackIndex);

int resolveTrackTarget (const VirodadStore::AppState& state, const juce::var& params, bool byId,
                        int selectedTrackIndex, ControlFailure& failure);

juce::int64 resolveClipTarget (const VirodadStore::AppState& state, const juce::var& params, ControlFailure& failure);
} // namespace Virodad
