#pragma once

// The mapped controls linked to a track's level ("Sidechain" links) fed on
// the shell's playheads clock task, every run: each track's pre-fader and
// post-fader peak from the meter bank's published readings. Message thread.

#include "store/AppState.h"

class HostAudioProcessor;

namespace Virodad
{
// A link names its source by the track's place in the project's list (as the
// link editor offers them); the level is read from that track's engine slot.
void offerSidechainLevels (const HostAudioProcessor& engine, const VirodadStore::AppState& state);
} // namespace Virodad
