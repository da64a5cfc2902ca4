#pragma once

// What a finished stem separation hands the shell (the separation job of the
// machine-learning layer fills it; tests and stand-ins make it directly), and
// the texts the shell shows about it. Message thread.

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad
{
struct StemSeparationCompletion
{
    struct Stem
    {
        juce::String id, label;
        juce::File file;
    };
    int trackIndex = -1;
    juce::int64 contentId = 0;
    juce::String clipName, trackName;
    double startBeat = 0.0;
    bool success = false;
    juce::String error, details;
    std::vector<Stem> stems;
};

// "Extracted 2 stems." / "Extracted 1 stem."
juce::String stemsImportedStatus (int count);
// The error (or "Stem extraction failed."), a blank line and the details when there are any.
juce::String stemFailureMessage (const juce::String& error, const juce::String& details);
} // namespace Virodad
