#pragma once

#include "Common/MusicalTime.h"
#include "store/actions/ClipActions.h"

#include <vector>

namespace Virodad
{
// What an audio clip's refit after a tempo change reads of its engine clip.
struct TempoRefitClip
{
    juce::int64 contentId = 0;
    bool isSampleClip = false, sampleLoaded = false;
    double sampleLengthSeconds = 0.0;
    double startBeat = 0.0, lengthBeats = 0.0, contentStartOffset = 0.0, loopLengthBeats = 0.0;
};

// After "Set BPM": each loaded audio clip that starts at its sample's beginning
// keeps its sample's length in seconds, so its beat length follows the new
// tempo map. A looped clip keeps its length and loops over the sample's new
// length; an unlooped one takes that length. One "Resize clip" per clip whose
// length or loop changes, in the order given.
std::vector<VirodadStore::ResizeContentAction> planAudioClipRefits (const std::vector<TempoRefitClip>& clips,
                                                                   const TempoMap& tempoMap);
} // namespace Virodad
