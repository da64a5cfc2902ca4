/*
 * Implements the toolbar tempo knob's wheel and label handling, the wrapper that keeps a bottom
 * panel at a minimum height, and the render progress bar. The knob asks one hit test whether the
 * mouse is over its read-out, and double-click, cursor and tooltip fall back to MappedKnob when it
 * is not.
 */
#include "shell/ShellSmallComponents.h"

#include "theme/ThemePalette.h"
#include "widgets/MappedControlHelpers.h"

#include <cmath>

namespace Virodad
{
ToolbarBpmKnob::ToolbarBpmKnob (const juce::String& componentName) : MappedKnob (componentName) {}
ToolbarBpmKnob::~ToolbarBpmKnob() = default;

bool ToolbarBpmKnob::overValueLabel (juce::Point<int> position) const
{
    auto* label = valueLabel.getComponent();
    if (label == nullptr || !label->isVisible() || getParentComponent() == nullptr)
        return false;
    // The position is relative to the knob while the label's bounds are relative to its parent, so
    // the knob's own offset is added. This holds only while label and knob share a parent.
    return label->getBounds().contains (position + getPosition());
}

void ToolbarBpmKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (onValueLabelDoubleClick && overValueLabel (e.getPosition()))
    {
        onValueLabelDoubleClick();
        return;
    }
    MappedKnob::mouseDoubleClick (e);
}

juce::MouseCursor ToolbarBpmKnob::getMouseCursor()
{
    // With a button held the knob's own cursor stays, so a drag crossing the label does not
    // flicker to the hand.
    if (onValueLabelDoubleClick && !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
        && overValueLabel (getMouseXYRelative()))
        return juce::MouseCursor::PointingHandCursor;
    return MappedKnob::getMouseCursor();
}

juce::String ToolbarBpmKnob::getTooltip()
{
    if (doubleClickHint.isNotEmpty() && overValueLabel (getMouseXYRelative()))
        return doubleClickHint;
    return MappedKnob::getTooltip();
}

double ToolbarBpmKnob::valueAfterWheel (double current, const juce::MouseWheelDetails& wheel, bool shift) const
{
    float delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        delta = -delta;
    if (std::abs (delta) < 0.0001f)
        return current;
    const double step = shift ? fineWheelStep : wheelStep;
    // A delta of 0.25 gives 2.5, rounded to 3 steps: 120 becomes 123, or 120.3 with Shift. A delta
    // of 0.02 rounds to 0 and is raised to 1, so a slow turn still moves the value.
    const int count = juce::jmax (1, (int) std::round (std::abs (delta) * 10.0f));
    return juce::jlimit (getMinimum(), getMaximum(), current + step * (delta > 0 ? 1.0 : -1.0) * count);
}

void ToolbarBpmKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const double next = valueAfterWheel (getValue(), wheel, e.mods.isShiftDown());
    float delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
    if (std::abs (delta) < 0.0001f)
        return;
    setPendingDisplay (-1.0f);
    setValue (next, juce::sendNotificationAsync);
    MappedControlHelpers::showValueReadout (*this, "bpm");
}

BottomPanelClipWrapper::BottomPanelClipWrapper (int minimum) : minContentHeight (minimum) {}

// The wrapper does not own the panel: the old one is detached, not deleted, and null just empties
// the wrapper.
void BottomPanelClipWrapper::setContent (juce::Component* c)
{
    if (content != nullptr && content->getParentComponent() == this)
        removeChildComponent (content);
    content = c;
    if (content != nullptr)
        addAndMakeVisible (content);
    // Swapping the child does not change the wrapper's size, so the layout is run by hand.
    resized();
}

void BottomPanelClipWrapper::resized()
{
    // In a wrapper 80 high with a minimum of 200, the panel is laid out 200 high and its lower 120
    // are clipped.
    if (content != nullptr)
        content->setBounds (0, 0, getWidth(), juce::jmax (getHeight(), minContentHeight));
}

void SingerRenderProgressBar::setProgress (float value)
{
    if (value == progress)
        return;
    progress = value;
    repaint();
}

// The track always shows (a render of unknown length); the bar only with a progress.
void SingerRenderProgressBar::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto accent = ThemePalette::instance().accent.primary;
    g.setColour (accent.withAlpha (0.25f));
    g.fillRoundedRectangle (bounds, 2.0f);
    if (progress < 0.0f)
        return;
    g.setColour (accent);
    // Progress above 1 fills the whole track, and 0 still shows a bar 2 pixels wide.
    g.fillRoundedRectangle (bounds.withWidth (juce::jmax (2.0f, juce::jmin (progress, 1.0f) * bounds.getWidth())), 2.0f);
}
} // namespace Virodad
