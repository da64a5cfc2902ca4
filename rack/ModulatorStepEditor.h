#pragma once

// The bar editor of a step-sequencer modulator: up to 32 bars of 0..1 drawn
// with the mouse, reset or typed one at a time, or replaced by a step shape
// from the right-click menu. It keeps only the copy it shows; the strip feeds
// it and listens to its callbacks. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace Virodad::Rack
{
class ModulatorStepEditor : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int maxSteps = 32;

    ModulatorStepEditor();
    ~ModulatorStepEditor() override;

    std::function<void (int, float)> onStepChanged;
    std::function<void()> onEditFinished;
    std::function<void (const float*, int)> onPatternReplaced;

    // Count clamped to 1..32; values copied as given; no callback.
    void setSteps (const float* values, int count);
    void setStep (int index, float value);
    void setCurrentStep (int index);
    void setBipolar (bool shouldBeBipolar);

    const std::array<float, maxSteps>& getSteps() const noexcept { return steps; }
    int getStepCount() const noexcept { return stepCount; }
    int getCurrentStep() const noexcept { return currentStep; }
    int getHoverStep() const noexcept { return hoverStep; }
    bool isBipolar() const noexcept { return bipolar; }
    juce::Rectangle<float> contentArea() const;

    // The step menu's answer (0 dismissed, 1 reset, 2 typed value, 100 + shape).
    void handleMenuResult (int step, int result);
    // The typed value of the set-value dialog, in percent.
    void applyTypedValue (int step, const juce::String& text);
    // Opened menus and dialogs, for tests.
    int getMenuOpenCount() const noexcept { return menuOpenCount; }
    int getDialogOpenCount() const noexcept { return dialogOpenCount; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    float restValue() const noexcept { return bipolar ? 0.5f : 0.0f; }
    int applyPointer (juce::Point<float> p, bool reset);
    bool rightDragCounts (const juce::MouseEvent& e) const;
    void showStepMenu (int step, juce::Point<int> screenPoint);
    void showSetValueDialog (int step);

    std::array<float, maxSteps> steps{};
    int stepCount = 16;
    bool bipolar = false;
    int currentStep = -1;
    int hoverStep = -1;
    bool dragging = false;
    int menuOpenCount = 0, dialogOpenCount = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulatorStepEditor)
};
} // namespace Virodad::Rack
