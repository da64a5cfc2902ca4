#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// A text caret that blinks only while its editor has the keys. The
// framework's caret keeps its blink timer running for every editor that ever
// placed it, focused or not; this one stops when the keys go elsewhere and
// starts again when they come back (the editor places its caret on both).
class FocusCaret : public juce::CaretComponent
{
public:
    explicit FocusCaret (juce::Component* keyFocusOwner);
    ~FocusCaret() override;

    void setCaretPosition (const juce::Rectangle<int>& characterArea) override;

    bool isBlinking() const noexcept { return blink.isTimerRunning(); }

    static constexpr int blinkIntervalMs = 380;

private:
    bool shouldBeShown() const;
    void toggle();

    struct Blink : juce::Timer
    {
        explicit Blink (FocusCaret& c) : caret (c) {}
        void timerCallback() override { caret.toggle(); }
        FocusCaret& caret;
    };

    juce::Component* owner;
    Blink blink{*this};
};
} // namespace Virodad
