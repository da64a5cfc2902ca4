#pragma once

#include "support/MessagePump.h"
#include "widgets/GuardableDialogWindow.h"
#include "widgets/ThemedDialogContents.h"

// Finding and answering the themed dialogs an editor opens, for the tests.
namespace EditorsTest
{
inline Virodad::ThemedDialog::GuardableDialogWindow* dialogWindowAt (int index)
{
    return dynamic_cast<Virodad::ThemedDialog::GuardableDialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (index));
}

// The newest open themed dialog whose contents are a T, else null.
template <typename T> T* openDialog()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dialogWindowAt (i))
            if (auto* c = dynamic_cast<T*> (w->getContentComponent()))
                return c;
    return nullptr;
}

template <typename T> T* waitForDialog()
{
    T* found = nullptr;
    VirodadTest::pumpMessagesUntil ([&] { return (found = openDialog<T>()) != nullptr; }, 3000);
    return found;
}

// The title of the window showing the contents.
inline juce::String dialogTitle (const juce::Component* contents)
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dialogWindowAt (i); w != nullptr && w->getContentComponent() == contents)
            return w->getName();
    return {};
}

// Presses the message's button and waits for the window to go.
template <typename Message> void closeMessage (Message* message)
{
    if (message == nullptr)
        return;
    message->okButton.triggerClick();
    VirodadTest::pumpMessagesUntil ([message] { return openDialog<Message>() != message; }, 3000);
}
} // namespace EditorsTest
