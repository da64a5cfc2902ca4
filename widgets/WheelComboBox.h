#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// A plain combo box that the arrow keys and the wheel step without wrapping;
// its pop-up commits the picked item with a synchronous change notification.
class WheelComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void showPopup() override;

private:
    float wheelSum = 0.0f;
    juce::uint32 lastWheelMs = 0;
};
} // namespace Virodad
