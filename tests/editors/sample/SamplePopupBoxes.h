#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The sample editor's popups open in call-out boxes on the desktop.
namespace VirodadTest
{
// The popup inside the first call-out box on the desktop, if any.
template <typename Popup>
Popup* openSamplePopup()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* popup = dynamic_cast<Popup*> (child))
                    return popup;
    return nullptr;
}

// Closes every call-out box, as a click outside does, and lets them go.
inline void closeSamplePopupBoxes()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            box->exitModalState (0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
} // namespace VirodadTest
