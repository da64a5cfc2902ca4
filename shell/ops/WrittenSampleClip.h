#pragma once

#include "store/actions/ClipActions.h"

#include <juce_core/juce_core.h>

namespace Virodad
{
// A sample clip over a file the program has just written (a bounce, a stem, a
// selection): loaded at once, its undo step "Create clip". A content id of 0
// lets the store pick the next one.
inline VirodadStore::CreateContentAction writtenSampleClip (int trackIndex, double startBeat, double lengthBeats,
                                                            const juce::String& name, const juce::File& file,
                                                            double sampleRate, double lengthSeconds, juce::int64 contentId)
{
    VirodadStore::CreateContentAction clip;
    clip.trackIndex = trackIndex;
    clip.type = 1;
    clip.startBeat = startBeat;
    clip.lengthBeats = lengthBeats;
    clip.name = name;
    clip.sampleFilePath = file.getFullPathName();
    clip.sampleRate = sampleRate;
    clip.sampleLengthSeconds = lengthSeconds;
    clip.sampleLoaded = true;
    if (contentId != 0)
        clip.contentId = contentId;
    clip.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
    return clip;
}
} // namespace Virodad
