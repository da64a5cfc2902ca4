#pragma once

// What a play command plays, the range a clip preview covers and the song's
// length in whole bars. Free functions over plain values, message thread.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

class TrackContent;

namespace Virodad
{
enum class PlaySource : int
{
    none = 0,
    song = 1,
    notesClip = 2,
    sampleClip = 3,
    beatsClip = 4,
    browser = 5
};

struct PlaySourceInputs
{
    bool contentEditorFocused = false; // bottom panel's Content tab, or a popped-out one
    bool browserActive = false;        // the browser is the active panel
    int selectedClipCount = 0;
    int selectedClipKind = -1; // 0 notes, 1 sample, 2 automation, 3 beats; -1 none
};

PlaySource resolvePlaySource (const PlaySourceInputs& in);

// What the engine plays now: without a running preview the song (its
// position is the song's), else the clip the play command previews, and any
// other preview is the browser's. `playMode` is the engine's stored mode.
PlaySource playingSource (bool previewActive, int playMode) noexcept;

struct ClipPreviewInfo
{
    double contentStartOffset = 0.0;
    double lengthBeats = 0.0;
    bool isSample = false;
    bool sampleLoaded = false;
    double sampleLengthSeconds = 0.0;
    double lastNoteOnBeat = -1.0; // notes clips only; -1 when none
    // Drum-step clips play their steps on the song's beats: their audition
    // runs over the clip where it stands.
    bool isBeats = false;
    double startBeat = 0.0;
};

ClipPreviewInfo makeClipPreviewInfo (const TrackContent& clip);

struct LoopRange
{
    double startBeat = 0.0;
    double endBeat = -1.0; // not above the start: no end
    juce::int64 ownerContentId = 0;
};

// Start and end seconds of a clip preview; an end of -1 plays to the clip's end.
std::pair<double, double> computeContentPlayRange (const ClipPreviewInfo& info, double secondsPerBeat,
                                                   const LoopRange& loop, juce::int64 contentId);

// The latest clip end rounded up to whole bars of `numerator` beats, at least one bar.
double computeSongLengthBeats (double latestClipEndBeat, int numerator);
} // namespace Virodad
