#pragma once

// Which 16th step of the shown beats clip the transport or the clip's own
// preview is on, for the beats editor's lit column.
namespace Virodad
{
struct BeatsStepClock
{
    bool playing = false;
    bool transport = false;          // the song plays (no preview)
    bool previewOfShownClip = false; // a beats preview of the shown clip plays
    double seconds = 0.0;            // the engine's play position; a preview counts from its start
    double beat = 0.0;               // that position through the tempo map
    double previewSecondsPerBeat = 0.5;
    double clipStartBeat = 0.0, clipOffsetBeats = 0.0, clipLengthBeats = 0.0;
    int stepCount = 0;
};

// -1 when nothing is lit.
int beatsPlayingStep (const BeatsStepClock& clock) noexcept;
} // namespace Virodad
