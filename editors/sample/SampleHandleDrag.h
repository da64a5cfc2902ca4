#pragma once

#include <vector>

namespace Virodad
{
// What the fade and gain handles of the waveform view edit, and the rules
// that turn a mouse position into new values. Plain values, any thread.
struct ClipHandleValues
{
    double fadeInBeats = 0.0, fadeOutBeats = 0.0;
    float fadeInCurve = 0.5f, fadeOutCurve = 0.5f;
    float gain = 1.0f;
};

struct ClipHandleGeometry
{
    double pixelsPerSecond = 1.0;
    double secondsPerBeat = 0.5;
    double audioStartX = 0.0; // where the clip's playback starts in the view
    double lengthBeats = 4.0;
    int viewHeight = 1;
};

enum ClipDragMode : int
{
    dragNone = 0,
    dragNewSelection = 1,
    dragSelectionStart = 2,
    dragSelectionEnd = 3,
    dragFadeIn = 4,
    dragFadeOut = 5,
    dragFadeInCurve = 6,
    dragFadeOutCurve = 7,
    dragGain = 8,
    dragSliceMarker = 9,
    dragPitchNotes = 10,
    dragPitchMarquee = 11
};

// The values after a drag in one of modes 4 to 8 reached (x, y); `atStart`
// holds the values when the drag began, startY the press's y.
ClipHandleValues dragClipHandle (int mode, const ClipHandleValues& atStart, const ClipHandleGeometry& geometry,
                                 double x, double y, double startY, bool fine);

// The candidate nearest to s among 0, n and the markers (clamped to 0..n);
// the ends win ties against markers, an earlier marker against a later one.
int nearestMarker (int s, int n, const std::vector<int>& markers);
} // namespace Virodad
