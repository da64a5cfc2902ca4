#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// The name of a rejected drop on a small rounded pill that flies back to the
// browser; it never takes the mouse. Message thread.
class DragFlyoutPill : public juce::Component
{
public:
    static constexpr int height = 24;

    explicit DragFlyoutPill (juce::String text);

    // The label's width in the pill's font plus its margins, held to 140..260.
    static int widthFor (const juce::String& text);

    const juce::String& getText() const noexcept { return text; }
    void paint (juce::Graphics&) override;

private:
    juce::String text;
};
} // namespace Virodad
