/*
 * Plans how audio clips change length when the tempo map does. Each clip's end is worked out in
 * seconds and turned back into beats, and a resize action comes out where the result differs.
 * Nothing is dispatched here; the caller gets the list.
 */
#include "shell/ops/TempoClipRefit.h"

#include "store/ActionUndoInfo.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
std::vector<VirodadStore::ResizeContentAction> planAudioClipRefits (const std::vector<TempoRefitClip>& clips,
                                                                   const TempoMap& tempoMap)
{
    std::vector<VirodadStore::ResizeContentAction> actions;
    for (const auto& clip : clips)
    {
        // The negated test also skips a NaN length.
        if (!clip.isSampleClip || !clip.sampleLoaded || !(clip.sampleLengthSeconds > 0.0))
            continue;
        // A clip trimmed at its start shows part of its sample: its length is the user's.
        if (!(clip.contentStartOffset < 0.001))
            continue;
        // A 2 s sample at beat 4 under a constant 90 BPM starts at 2.667 s and ends at 4.667 s,
        // beat 7: length 3.
        const auto end = tempoMap.secondsToBeat (tempoMap.beatToSeconds (clip.startBeat) + clip.sampleLengthSeconds);
        const auto length = std::max (1.0e-6, end - clip.startBeat);
        // A loop as long as the clip or longer counts as unlooped.
        const bool looped = clip.loopLengthBeats >= 0.0625 && clip.lengthBeats > clip.loopLengthBeats + 1.0e-9;

        VirodadStore::ResizeContentAction resize;
        resize.contentId = clip.contentId;
        resize.newStartBeat = clip.startBeat;
        resize.newContentStartOffset = clip.contentStartOffset;
        resize.newLengthBeats = looped ? clip.lengthBeats : length;
        resize.newLoopLengthBeats = looped ? length : -1.0;
        const bool unchanged = looped ? std::abs (length - clip.loopLengthBeats) < 1.0e-9
                                      : std::abs (length - clip.lengthBeats) < 1.0e-9;
        if (unchanged)
            continue;
        resize.undo = VirodadStore::makeActionUndoInfo ("Resize clip", true, true);
        actions.push_back (resize);
    }
    return actions;
}
} // namespace Virodad
