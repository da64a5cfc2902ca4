/*
 * Gathers the selected clips of the engine's tracks into one selection, which the split test then
 * reads. Its ids and clips are filled in step, so one index names the same clip in both, and the
 * clip pointers stay owned by the engine.
 */
#include "shell/ops/ClipEditRules.h"

#include "engine/HostAudioProcessor.h"

#include <cmath>

namespace Virodad
{
SelectedClips collectSelectedClips (const HostAudioProcessor& engine)
{
    SelectedClips out;
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        if (const auto* track = engine.getTrack (i))
            for (const auto* clip : track->contents)
                if (clip != nullptr && clip->selected)
                {
                    out.ids.push_back (clip->uniqueId);
                    out.clips.push_back (clip);
                    out.notesClips += clip->type == TrackContent::notesKind ? 1 : 0;
                }
    return out;
}

bool anyClipContains (const SelectedClips& selection, double beat)
{
    // Both ends are excluded: a clip from 4 to 8 contains 6, but not 4 or 8.
    for (const auto* clip : selection.clips)
        if (clip->startBeat < beat && beat < clip->startBeat + clip->lengthBeats)
            return true;
    return false;
}

float clampSampleGain (float gain)
{
    // Decibels are 20 x log10(gain), so the limits are about 0.0316 (-30 dB) and 31.6 (+30 dB).
    static const float lowest = (float)std::pow (10.0, -1.5), highest = (float)std::pow (10.0, 1.5);
    return juce::jlimit (lowest, highest, gain);
}
} // namespace Virodad
