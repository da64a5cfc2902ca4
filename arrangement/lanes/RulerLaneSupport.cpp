/*
 * Stateless drawing, repaint and drag helpers that the ruler lanes call with their own scale and
 * component. Painting and repainting both place the playhead through beatToX, so a strip covers
 * the line as long as both get the same pixels per beat.
 */
#include "arrangement/lanes/RulerLaneSupport.h"

#include "theme/ThemePalette.h"

namespace Virodad::RulerLane
{
void paintBackground (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.setColour (ThemePalette::instance().app.tracks.laneBgDark);
    g.fillRect (bounds);
    g.setColour (juce::Colour (0xff2d2d2d));
    g.fillRect (bounds.getX(), bounds.getY(), bounds.getWidth(), 1);
}

void paintPlayhead (juce::Graphics& g, double playheadBeat, double pixelsPerBeat, int height)
{
    if (playheadBeat < 0.0)
        return;
    g.setColour (ThemePalette::instance().playheadColour());
    g.fillRect (beatToX (playheadBeat, pixelsPerBeat), 0, 1, height);
}

void repaintPlayheadMove (juce::Component& lane, double oldBeat, double newBeat, double pixelsPerBeat)
{
    // A negative beat means no playhead, so that end of the move needs no strip.
    for (double beat : {oldBeat, newBeat})
        if (beat >= 0.0)
            lane.repaint (beatToX (beat, pixelsPerBeat) - 3, 0, 6, lane.getHeight());
}

void followAutoScroll (juce::Component& lane, const std::function<bool (juce::Point<int>)>& autoScroll,
                       const juce::MouseEvent& e)
{
    if (! autoScroll)
        return;
    // An interval of 0 turns the repeat off.
    lane.beginDragAutoRepeat (autoScroll (e.getScreenPosition()) ? autoScrollIntervalMs : 0);
}
juce::Range<int> widestHitRun (int from, int width, const std::function<bool (int x)>& hits)
{
    juce::Range<int> best;
    int start = -1;
    // One extra step at from + width, where hits is not called, closes a run that reaches the end.
    for (int x = from; x <= from + width; ++x)
    {
        const bool in = x < from + width && hits (x);
        if (in && start < 0)
            start = x;
        else if (! in && start >= 0)
        {
            if (x - start > best.getLength())
                best = {start, x};
            start = -1;
        }
    }
    return best;
}
} // namespace Virodad::RulerLane
