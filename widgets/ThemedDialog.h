#pragma once

#include "widgets/DialogLayout.h"
#include "widgets/GuardableDialogWindow.h"
#include "widgets/ThemedDialogContents.h"
#include "widgets/ThemedDialogLookAndFeel.h"
#include "widgets/ThemedDialogStyles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The program's message boxes and small prompts. Every function returns at
// once; answers come through the callback on the message thread after the
// window was told to close. Closing by the title-bar button or Escape calls
// no callback. Empty button texts mean "OK" and "Cancel".
namespace Virodad::ThemedDialog
{
void showMessage (const juce::String& title, const juce::String& message, juce::Component* parent = nullptr,
                  const juce::String& buttonText = {});
void showMessageAtMouse (const juce::String& title, const juce::String& message, const juce::String& buttonText = {});
// Empty details show the plain message.
void showMessageWithDetails (const juce::String& title, const juce::String& message, const juce::String& details,
                             juce::Component* parent = nullptr, const juce::String& buttonText = {});

void showOkCancel (const juce::String& title, const juce::String& message, std::function<void (bool)> onResult,
                   juce::Component* parent = nullptr, const juce::String& okText = {},
                   const juce::String& cancelText = {});
void showOkCancelUnparented (const juce::String& title, const juce::String& message,
                             std::function<void (bool)> onResult, const juce::String& okText = {},
                             const juce::String& cancelText = {});

// onOk gets the trimmed text, and only when it is not empty.
void showTextInput (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                    std::function<void (const juce::String&)> onOk, juce::Component* parent = nullptr,
                    const juce::String& okText = {}, const juce::String& cancelText = {}, bool multiLine = false);
// The text is handed over unparsed; the wheel steps the value, never below 0.
void showNumericInput (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                       double step, int decimals, std::function<void (const juce::String&)> onOk,
                       juce::Component* parent = nullptr);

// A missing target (or a folder) answers true at once, before returning.
void confirmOverwrite (const juce::File& target, std::function<void (bool)> onResult,
                       juce::Component* parent = nullptr, const juce::String& okText = {},
                       const juce::String& cancelText = {});
juce::String overwriteMessage (const juce::File& target);
} // namespace Virodad::ThemedDialog
