#pragma once

// The rules of the arrangement's clip edit commands on the selected engine
// clips: which clips are selected (tracks and clips in order), whether a
// merge or a split has anything to do, and the sample gain's range. Pure;
// AppShellClipEdits.cpp dispatches. Message thread (reads engine clip lists).

#include <juce_core/juce_core.h>

#include <vector>

class HostAudioProcessor;
struct TrackContent;

namespace Virodad
{
struct SelectedClips
{
    std::vector<juce::int64> ids;
    std::vector<const TrackContent*> clips;
    int notesClips = 0;
};
SelectedClips collectSelectedClips (const HostAudioProcessor& engine);

// True when a selected clip lies strictly across the beat.
bool anyClipContains (const SelectedClips& selection, double beat);

// -30 dB .. +30 dB as a linear factor.
float clampSampleGain (float gain);
} // namespace Virodad
