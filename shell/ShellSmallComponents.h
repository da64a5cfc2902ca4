#pragma once

#include "widgets/MappedKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Small components of the main window: the toolbar's tempo knob, the clip
// wrapper of the bottom panels and the singer render progress bar. Message
// thread.
namespace Virodad
{
// The toolbar's tempo knob: the wheel moves by 1 BPM (0.1 with Shift) per
// notch, and a double-click on its read-out label (which lies inside the
// knob's area) runs onValueLabelDoubleClick instead of the knob's own reset.
class ToolbarBpmKnob : public MappedKnob
{
public:
    explicit ToolbarBpmKnob (const juce::String& componentName = {});
    ~ToolbarBpmKnob() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    juce::String getTooltip() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // The new value for a wheel turn from the current one (range-clamped).
    double valueAfterWheel (double current, const juce::MouseWheelDetails& wheel, bool shift) const;

    double wheelStep = 1.0, fineWheelStep = 0.1;
    juce::Component::SafePointer<juce::Component> valueLabel;
    juce::String doubleClickHint; // the tooltip over the read-out, when not empty
    std::function<void()> onValueLabelDoubleClick;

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

} // namespace Virodad
