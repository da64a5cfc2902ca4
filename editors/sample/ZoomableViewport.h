#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
// A window onto a timeline of seconds at a zoom (pixels per hundredth of a
// second) and a scroll position. Its one child fills it and is told which
// seconds it shows, instead of being made as wide as the zoomed clip: a
// 10-minute clip at full zoom would be 60 million pixels, past what float
// drawing coordinates hold to the pixel. It has no scroll bars of its own;
// the owner's bar drives it. Message thread.
class ZoomableViewport : public juce::Component
{
public:
    explicit ZoomableViewport (juce::Component& viewed);

    void setContentLength (double seconds);
    double getContentLength() const noexcept { return length; }
    void setZoom (double pixelsPerCentisecond);
    double getZoom() const noexcept { return zoom; }
    void setScrollSeconds (double seconds);
    double getScrollSeconds() const noexcept { return scroll; }
    double getVisibleSeconds() const noexcept;
    double getFitZoom() const noexcept;
    // Zoom and scroll in one step, so the child hears of the change once.
    void setView (double pixelsPerCentisecond, double scrollSeconds);

    // The shown seconds, after every change of zoom, scroll, length or size.
    std::function<void (double start, double end)> onVisibleRangeChanged;
    int getRangeReports() const noexcept { return rangeReports; }
    // The owner's wheel and pinch handling; a wheel it does not take scrolls.
    std::function<bool (const juce::MouseEvent&, const juce::MouseWheelDetails&)> onWheel;
    std::function<void (const juce::MouseEvent&, float scaleFactor)> onMagnify;

    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scaleFactor) override;

private:
    void report();

    juce::Component& viewed;
    double length = 0.0, zoom = 1.0, scroll = 0.0;
    double reportedStart = -1.0, reportedEnd = -1.0;
    int rangeReports = 0;
};
} // namespace Virodad
