#pragma once

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VirodadTest
{
// The first child of type T of a window on the desktop (a call-out box's
// content, say), waited for while the message loop runs; nullptr when none
// shows within the time.
template <typename T> T* waitForDesktopChild (int timeoutMs = 3000)
{
    T* found = nullptr;
    pumpMessagesUntil (
        [&]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents() && found == nullptr; ++i)
                if (auto* box = desktop.getComponent (i))
                    for (auto* child : box->getChildren())
                        if (auto* c = dynamic_cast<T*> (child); c != nullptr && found == nullptr)
                            found = c;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}
} // namespace VirodadTest
