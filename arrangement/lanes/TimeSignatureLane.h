#pragma once

// The ruler lane of time-signature changes: one chip per meter point on the
// beat timeline. Chips move by drag (snapping to bar starts of the meter the
// other points make), are edited in a call-out and deleted from their menu;
// the first chip is the song's time signature and only edits. Every edit is
// reported as the whole new list through onMeterPointsChanged; the lane keeps
// showing it until the store's answer comes back through setTimeSignature.
// Message thread.

#include "Common/MusicalTime.h"

#include "Common/gestures/GestureAnchors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class TimeSignatureLane : public juce::Component, public juce::TooltipClient
{
public:
    TimeSignatureLane();

    std::function<void (const std::vector<Virodad::MeterPoint>&)> onMeterPointsChanged;
    std::function<void()> onHideRequested;
    std::function<bool (juce::Point<int>)> onDragAutoScroll;

    void setTimeSignature (int numerator, int denominator, const std::vector<Virodad::MeterPoint>& points);
    void setPixelsPerBeat (double ppb);
    void setPlayheadBeat (double beat);

    const std::vector<Virodad::MeterPoint>& getPoints() const noexcept { return meterMap.getPoints(); }
    double getPixelsPerBeat() const noexcept { return pixelsPerBeat; }
    juce::Rectangle<int> chipBounds (int index) const;
    int chipIndexAt (juce::Point<int> p) const;
    // Where a scripted gesture presses: a free spot or the change at a beat;
    // false when there is none (lane coordinates).
    bool findGestureTarget (const Virodad::LanesGesture::Anchor& target, juce::Rectangle<float>& area,
                            float& anchorX) const;
    int getRepaintRequestCount() const noexcept { return repaintRequests; }

    // The menu's choices (1 edit, 2 delete, 3 hide) for the chip at the index.
    void handleMenuResult (int itemId, int chipIndex);
    // Sets the bar's point, or adds one, and reports the list.
    void applyMeterEdit (int bar, int numerator, int denominator, juce::uint32 colour);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    void openEditor (int bar, int numerator, int denominator, juce::uint32 colour);
    void commitMeterPoints (std::vector<Virodad::MeterPoint> points);
    void resetDrag();
    static juce::String labelOf (const Virodad::MeterPoint& p);

    Virodad::MeterMap meterMap;
    double pixelsPerBeat = 20.0;
    double playheadBeat = -1.0;
    juce::Font labelFont{11.0f};
    bool pressed = false, dragging = false;
    int dragIndex = -1;
    float mouseDownX = 0.0f, dragX = 0.0f, grabOffset = 0.0f;
    int dragTargetBar = -1;
    Virodad::MeterMap previewMap;
    int repaintRequests = 0;
};
