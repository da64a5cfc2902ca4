#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The stock contents of the themed dialogs: message, message with details,
// OK/Cancel, text input and number input. Each sizes itself from its text,
// focuses its default control when shown (first in its focus order, so Tab
// goes on to the next) and closes its window through the window's modal
// state; callbacks run after the window was told to close.
namespace Virodad::ThemedDialog::detail
{
class MessageDialogContent : public juce::Component
{
public:
    MessageDialogContent (const juce::String& message, const juce::String& buttonText);
    ~MessageDialogContent() override;

    void parentHierarchyChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    juce::Label message;
    juce::TextButton okButton;
};

class MessageWithDetailsDialogContent : public juce::Component
{
public:
    MessageWithDetailsDialogContent (const juce::String& message, const juce::String& details,
                                     const juce::String& buttonText);
    ~MessageWithDetailsDialogContent() override;

    void parentHierarchyChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    int detailsHeight = 0;
    juce::Label message;
    juce::TextEditor details;
    juce::TextButton okButton;
};

class OkCancelDialogContent : public juce::Component
{
public:
    OkCancelDialogContent (const juce::String& message, const juce::String& okText, const juce::String& cancelText);
    ~OkCancelDialogContent() override;

    std::function<void (bool)> onResult;
    void finish (bool result);

    void parentHierarchyChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    juce::Label message;
    juce::TextButton okButton, cancelButton;
};

class TextInputDialogContent : public juce::Component
{
public:
    TextInputDialogContent (const juce::String& prompt, const juce::String& initialText, const juce::String& okText,
                            const juce::String& cancelText, bool multiLine);
    ~TextInputDialogContent() override;

    std::function<void (const juce::String&)> onOk;
    void submit();
    void cancel();

    void parentHierarchyChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    int editorHeight;
    juce::Label prompt;
    juce::TextEditor editor;
    juce::TextButton okButton, cancelButton;
};

class NumericInputDialogContent : public juce::Component
{
public:
    NumericInputDialogContent (const juce::String& prompt, const juce::String& initialText, double step,
                               int decimals, const juce::String& okText = {}, const juce::String& cancelText = {});
    ~NumericInputDialogContent() override;

    std::function<void (const juce::String&)> onOk;
    void submit();
    void cancel();

    juce::Label& getPrompt() noexcept { return prompt; }
    juce::TextEditor& getEditor() noexcept { return editor; }
    double getStep() const noexcept { return step; }
    int getDecimals() const noexcept { return decimals; }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void parentHierarchyChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    double step;
    int decimals;
    juce::Label prompt;
    juce::TextEditor editor;
    juce::TextButton okButton, cancelButton;
};

// The details box's line count: 3 for up to 2 lines, at most 12.
int detailsLineCount (const juce::String& details);
} // namespace Virodad::ThemedDialog::detail
