#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
// A compact number field: a text field with two stacked arrow buttons on
// its right that step the value (repeating while held), plus wheel steps.
// Keeps a value within its range, shows it with a fixed number of decimals
// and tells onValueChange after each change. Message thread only.
class NumericEditor : public juce::Component
{
public:
    NumericEditor();
    ~NumericEditor() override;

    std::function<void (double)> onValueChange;

    void setRange (double minimum, double maximum, double step, int decimals);
    void setValue (double newValue, bool notify);
    double getValue() const noexcept { return value; }
    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return maximum; }
    double getStep() const noexcept { return step; }
    int getDecimals() const noexcept { return decimals; }

    // background, text, outline, highlight and highlighted text; the arrow
    // buttons follow the background and the text.
    void setColours (juce::Colour background, juce::Colour text, juce::Colour outline, juce::Colour highlight,
                     juce::Colour highlightedText);
    juce::Colour getButtonColour() const noexcept { return buttonColour; }
    juce::Colour getArrowColour() const noexcept { return arrowColour; }

    // The value as shown: exactly the set number of decimals.
    juce::String formatValue (double v) const;

    juce::TextEditor& getEditor() noexcept { return editor; }
    const juce::TextEditor& getEditor() const noexcept { return editor; }

    class SpinButton : public juce::Button
    {
    public:
        explicit SpinButton (int direction);
        int getDirection() const noexcept { return direction; }
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        int direction;
    };

    SpinButton& getDownButton() noexcept { return downButton; }
    SpinButton& getUpButton() noexcept { return upButton; }

    // -1 or +1, as the arrow buttons and the wheel do.
    void stepBy (int direction);

    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void commitText();
    void showValue();
    double clamp (double v) const noexcept;

    juce::TextEditor editor;
    SpinButton downButton{-1}, upButton{+1};
    juce::Colour buttonColour{0xff2a3140}, arrowColour{0xffd4deef};
    bool textEdited = false;
    double value = 0.0, minimum = -1e9, maximum = 1e9, step = 1.0;
    int decimals = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumericEditor)
};
} // namespace Virodad
