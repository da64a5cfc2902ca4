#pragma once

// Where a new clip goes and what it holds: the quarter-beat placement, the
// first free gap on a track, the beats clip's step count, the generated
// notes' clamps and the default names. Pure rules; the shell's clip creation
// (AppShellClipCreation.cpp) carries them to the store. Any thread.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace Virodad
{
// round(max(beat, 0) x 4) / 4.
double snapToQuarterBeat (double beat);

// The first quarter-beat start at or after `start` where `length` fits
// between the clips (start, length pairs in track order).
double findFreeClipStart (const std::vector<std::pair<double, double>>& clips, double start, double length);

struct BeatsClipShape
{
    int steps = 32;
    double lengthBeats = 8.0;
};
// 0 or less: 32 steps of a quarter beat; else round(length x 4) within 1..64.
BeatsClipShape beatsClipShape (double requestedLengthBeats);

// A generated note list normalised into "note", "velocity", "start" and
// "duration" objects; elements that are not objects are skipped.
struct GeneratedNotes
{
    juce::Array<juce::var> notes;
    double lastEnd = 0.0;
};
GeneratedNotes normaliseGeneratedNotes (const juce::var& notes);
// max(last note end, minimum), at least a quarter beat.
double generatedClipLength (double lastEnd, double minimumLength);

// "Pattern n", "Pianoroll<n>", "AI Clip n" (n = clips on the track before it + 1).
juce::String beatsClipName (int clipsOnTrack);
juce::String notesClipName (int clipsOnTrack);
juce::String generatedClipName (const juce::String& given, int clipsOnTrack);

// A clip file dropped twice by one gesture: the same track, file and snapped
// beat within 200 ms counts once.
class ClipDropFilter
{
public:
    // True when the drop should go on (and is remembered), false for a repeat.
    bool accept (int trackIndex, const juce::String& path, double beat, juce::int64 nowMs);

private:
    int lastTrack = -1;
    juce::String lastPath;
    double lastBeat = 0.0;
    juce::int64 lastMs = 0;
    bool any = false;
};
} // namespace Virodad
