#pragma once

// What every ruler lane above the tracks shares: its background, the line
// across its top, the playhead line and the strips to repaint when the
// playhead moves; beats map to truncated pixels. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad::RulerLane
{
constexpr int dragThresholdPixels = 3;
constexpr int autoScrollIntervalMs = 30;

inline int beatToX (double beat, double pixelsPerBeat)
{
    return (int) (beat * pixelsPerBeat);
}

// The lane background and the 1-pixel #2D2D2D line across the top.
void paintBackground (juce::Graphics& g, juce::Rectangle<int> bounds);
void paintPlayhead (juce::Graphics& g, double playheadBeat, double pixelsPerBeat, int height);
// Repaints 6-pixel strips around the old and the new playhead line.
void repaintPlayheadMove (juce::Component& lane, double oldBeat, double newBeat, double pixelsPerBeat);

// A point the user dragged past asks the panel to scroll; the lane repeats its
// drag every 30 ms while that scrolls.
void followAutoScroll (juce::Component& lane, const std::function<bool (juce::Point<int>)>& autoScroll,
                       const juce::MouseEvent& e);

// For scripted gestures: the widest run of consecutive x from `from` to
// from + width - 1 where `hits` holds (the first of equally wide runs), so a
// press lands on the visible part of an item others overlap; empty when none.
juce::Range<int> widestHitRun (int from, int width, const std::function<bool (int x)>& hits);
} // namespace Virodad::RulerLane
