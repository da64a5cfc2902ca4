#include "widgets/ThemedDialog.h"

namespace Virodad::ThemedDialog
{
namespace
{
juce::Point<int> mousePosition()
{
    return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
}
} // namespace

void showMessage (const juce::String& title, const juce::String& message, juce::Component* parent,
                  const juce::String& buttonText)
{
    launchWindow (std::make_unique<detail::MessageDialogContent> (message, buttonText), title, false, parent);
}

void showMessageAtMouse (const juce::String& title, const juce::String& message, const juce::String& buttonText)
{
    launchWindow (std::make_unique<detail::MessageDialogContent> (message, buttonText), title, false, nullptr, 28,
                  mousePosition());
}

void showMessageWithDetails (const juce::String& title, const juce::String& message, const juce::String& details,
                             juce::Component* parent, const juce::String& buttonText)
{
    if (details.isEmpty())
    {
        showMessage (title, message, parent, buttonText);
        return;
    }
    launchWindow (std::make_unique<detail::MessageWithDetailsDialogContent> (message, details, buttonText), title,
                  false, parent);
}

void showOkCancel (const juce::String& title, const juce::String& message, std::function<void (bool)> onResult,
                   juce::Component* parent, const juce::String& okText, const juce::String& cancelText)
{
    auto content = std::make_unique<detail::OkCancelDialogContent> (message, okText, cancelText);
    content->onResult = std::move (onResult);
    launchWindow (std::move (content), title, false, parent);
}

void showOkCancelUnparented (const juce::String& title, const juce::String& message,
                             std::function<void (bool)> onResult, const juce::String& okText,
                             const juce::String& cancelText)
{
    auto content = std::make_unique<detail::OkCancelDialogContent> (message, okText, cancelText);
    content->onResult = std::move (onResult);
    launchWindow (std::move (content), title, false, nullptr, 28, mousePosition());
}

void showTextInput (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                    std::function<void (const juce::String&)> onOk, juce::Component* parent,
                    const juce::String& okText, const juce::String& cancelText, bool multiLine)
{
    auto content = std::make_unique<detail::TextInputDialogContent> (prompt, initialText, okText, cancelText, multiLine);
    content->onOk = std::move (onOk);
    launchWindow (std::move (content), title, false, parent);
}

void showNumericInput (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                       double step, int decimals, std::function<void (const juce::String&)> onOk,
                       juce::Component* parent)
{
    auto content = std::make_unique<detail::NumericInputDialogContent> (prompt, initialText, step, decimals);
    content->onOk = std::move (onOk);
    launchWindow (std::move (content), title, false, parent);
}

juce::String overwriteMessage (const juce::File& target)
{
    return "File \"" + target.getFileName() + "\" exists.\n\nOverwrite?";
}

void confirmOverwrite (const juce::File& target, std::function<void (bool)> onResult, juce::Component* parent,
                       const juce::String& okText, const juce::String& cancelText)
{
    if (!target.existsAsFile())
    {
        if (onResult)
            onResult (true);
        return;
    }
    showOkCancel ("File Exists", overwriteMessage (target), std::move (onResult), parent, okText, cancelText);
}
} // namespace Virodad::ThemedDialog
