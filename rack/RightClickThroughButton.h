#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad::Rack
{
// A button that hands right presses to a callback instead of pressing.
template <typename ButtonType>
class RightClickThroughButton : public ButtonType
{
public:
    using ButtonType::ButtonType;
    std::function<void (const juce::MouseEvent&)> onRightClick;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (!e.mods.isRightButtonDown())
            ButtonType::mouseDown (e);
        else if (onRightClick)
            onRightClick (e);
    }
};
} // namespace Virodad::Rack
