#pragma once

// What a finished stem separation hands the shell: the request's clip and
// track, success or the error, the tail of the run's log and the stem files in
// the order vocals, drums, bass, other. Made by the extraction worker, then
// only read on the message thread.

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad
{
struct StemSeparationCompletion
{
    struct StemFile
    {
        juce::String key, displayName; // "vocals" / "Vocals"
        juce::String path;              // full path of the stem's WAV file
    };
    int trackIndex = -1;
    juce::int64 contentId = 0;
    juce::String clipName, trackName;
    double startBeat = 0.0;
    bool success = false;
    juce::String error, details; // details: the run's captured log
    std::vector<StemFile> stems;
};
} // namespace Virodad
