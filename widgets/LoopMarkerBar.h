/*
 * Keeps one loop range, one playhead and one scale, all in the owner's timeline units. The owner
 * pushes values in through the setters, which only store and repaint; the time ruler is instead
 * asked for at each paint. A negative loop or playhead position means that marker is unset.
 */
#pragma once

#include "Common/MusicalTime.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The ruler strip above a timeline where a loop range is clicked, drawn and
// dragged, with the playhead and bar numbers or a seconds ruler. It reports
// every change through its callbacks and never changes the project itself.
// Message thread.
class LoopMarkerBar : public juce::Component, public juce::TooltipClient
{
public:
    struct TimeRuler
    {
        bool enabled = false, showBars = false;
        double secondsPerBeat = 0.0, beatOffset = 0.0;
        int beatsPerBar = 4;
    };

    LoopMarkerBar();

    std::function<TimeRuler()> timeRulerProvider;
    std::function<void (double, double, bool)> onLoopRangeChanged;
    // Called once when a gesture ends, with -1 for both values when the loop was cleared.
    std::function<void (double, double)> onLoopRangeCommitted;
    std::function<void()> onHideRulerLane;
    int leftInset = 0;
    // Grid step in timeline units; 0 or less turns snapping off.
    double snap = 1.0;

    void setLength (double value);
    void setLoopRange (double start, double end);
    void setContentLimit (double value);
    void setMeterMap (const Virodad::MeterMap& map);
    void setScale (double pixelsPerUnit);
    void setPlayheadPosition (double position);
    void setShowBarNumbers (bool on);
    void setUseMeterMap (bool on);
    void setBarUnit (double value);

    double getLoopStart() const noexcept { return loopStart; }
    double getLoopEnd() const noexcept { return loopEnd; }
    double positionAt (float x) const;
    int zoneAt (float x) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;

private:
    // Cuts the fraction off, so converting a pixel to a position and back may lose one pixel.
    int xOf (double position) const { return leftInset + (int) (position * pixelsPerUnit); }
    double limit() const { return contentLimit > 0.0 ? contentLimit : length; }
    // One grid step, or without snapping the width of one pixel: 0.05 units at 20 pixels per unit.
    double minLength() const { return snap > 0.0 ? snap : 1.0 / pixelsPerUnit; }
    bool inactive() const { return getWidth() - leftInset <= 1 || length <= 0.0; }
    void updateCursor (float x);
    void placeStart (float x);
    void rangeFrom (float anchor, float current);

    double pixelsPerUnit = 20.0;
    double length = 16.0;
    double contentLimit = 0.0;
    double barUnit = 4.0;
    bool showBarNumbers = true, useMeterMap = false;
    Virodad::MeterMap meterMap, rulerMeter;
    int rulerNumerator = 4;
    double loopStart = 0.0, loopEnd = -1.0;
    double playheadPosition = -1.0;
    // 0 idle, 1 moving the start, 2 pressed on a start without an end, 3 moving the end, 6 drawing
    // a range from dragAnchorX.
    int dragMode = 0;
    float dragStartX = 0.0f, dragAnchorX = 0.0f;
    double dragStartLoopStart = 0.0, dragStartLoopEnd = -1.0;
    bool dragging = false;
};
