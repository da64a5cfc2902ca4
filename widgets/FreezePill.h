#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
// The pill over a frozen track's editors: a snowflake, the freeze status and
// "Refreeze" (stale renders only) and "Unfreeze" buttons, each present only
// while its callback is set. Only the buttons take clicks; the rest of the
// pill lets them through to what lies below. Message thread.
class FreezePill : public juce::Component
{
public:
    enum State
    {
        notFrozen = 0,
        frozen = 1,
        stale = 2
    };
    enum ButtonId
    {
        noButton = 0,
        refreezeButton = 1,
        unfreezeButton = 2
    };

    FreezePill();

    std::function<void()> onRefreeze, onUnfreeze, onPreferredWidthChanged;

    void setFreezeState (int state);
    int getFreezeState() const noexcept { return freezeState; }
    int getPreferredWidth() const;
    int getHoveredButton() const noexcept { return hovered; }

    // Button rectangles for the current state and callbacks (empty: none).
    juce::Rectangle<float> refreezeBounds() const;
    juce::Rectangle<float> unfreezeBounds() const;
    int hitButton (juce::Point<float> p) const;

    static juce::String statusText (int state);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

private:
    bool hasRefreeze() const noexcept { return freezeState == stale && onRefreeze != nullptr; }
    bool hasUnfreeze() const noexcept { return freezeState >= frozen && onUnfreeze != nullptr; }
    void drawPillButton (juce::Graphics&, juce::Rectangle<float> bounds, const juce::String& text, int id) const;

    int freezeState = notFrozen;
    int hovered = noButton;
};
} // namespace Virodad
