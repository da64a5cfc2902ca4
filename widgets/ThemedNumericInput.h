#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad::ThemedDialog
{
// The content of the numeric input window: a prompt, the field, OK and
// Cancel. The mouse wheel adds or subtracts the step (never below 0) and
// writes the value with the given decimals; OK and Return hand the trimmed
// text, unparsed, to onOk when it is not empty.
class NumericInputDialogContent : public juce::Component
{
public:
    NumericInputDialogContent (const juce::String& prompt, const juce::String& initialText, double step, int decimals);
    ~NumericInputDialogContent() override;

    std::function<void (const juce::String&)> onOk;

    void confirm();
    void cancel();

    juce::Label& getPrompt() noexcept { return prompt; }
    juce::TextEditor& getEditor() noexcept { return editor; }
    double getStep() const noexcept { return step; }
    int getDecimals() const noexcept { return decimals; }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void parentHierarchyChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void closeWindow();

    double step;
    int decimals;
    juce::Label prompt;
    juce::TextEditor editor;
    juce::TextButton okButton{"OK"}, cancelButton{"Cancel"};
};

// Shows the numeric input window (centred around parent when given) and
// returns at once; onOk runs on the message thread after OK.
void showNumericInput (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                       double step, int decimals, std::function<void (const juce::String&)> onOk,
                       juce::Component* parent);
} // namespace Virodad::ThemedDialog
