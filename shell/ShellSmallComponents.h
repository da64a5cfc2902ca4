#pragma once

#include "widgets/MappedKnob.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Small components of the main window: the toolbar's tempo knob, the clip
// wrapper of the bottom panels, the singer render progress bar and the
// monitor-stream drain timer. Message thread.
namespace Virodad
{
// The tempo knob: the wheel moves by 1 BPM (0.1 with Shift) per notch, and a
// press on its hot spot (the read-out label) runs onHotspotClick instead of
// starting a drag.
class ToolbarBpmKnob : public MappedKnob
{
public:
    ToolbarBpmKnob();
    ~ToolbarBpmKnob() override;

    void mouseDown (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    juce::String getTooltip() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // The new value for a wheel turn from the current one (range-clamped).
    double valueAfterWheel (double current, const juce::MouseWheelDetails& wheel, bool shift) const;

    double wheelStep = 1.0, fineWheelStep = 0.1;
    juce::Component::SafePointer<juce::Component> valueLabel;
    juce::String hotspotTooltip; // over the hot spot, when not empty
    std::function<void()> onHotspotClick;

private:
    bool overValueLabel (juce::Point<int> position) const;
};

// Lays its panel out at least minContentHeight tall and clips the rest, so
// a bottom panel is never squeezed below its minimum.
class BottomPanelClipWrapper : public juce::Component
{
public:
    explicit BottomPanelClipWrapper (int minContentHeight);

    void setContent (juce::Component* content);
    juce::Component* getContent() const noexcept { return content; }
    void resized() override;

private:
    juce::Component* content = nullptr;
    int minContentHeight;
};

// A thin bar of the singer render: the track, and from the left the share
// done for a progress of 0 or more (below 0: unknown).
class SingerRenderProgressBar : public juce::Component
{
public:
    void setProgress (float value);
    float getProgress() const noexcept { return progress; }
    void paint (juce::Graphics&) override;

private:
    float progress = -1.0f;
};

// Drains a monitor stream on the clock, free-running.
class MonitorStreamDrainTimer : public UiClockedTimer
{
public:
    MonitorStreamDrainTimer() : UiClockedTimer (nullptr, UiClockedTimer::free) {}
    void timerCallback() override
    {
        if (drain)
            drain();
    }

    std::function<void()> drain;
};
} // namespace Virodad
