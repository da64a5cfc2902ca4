#include "widgets/WheelComboBox.h"

#include "widgets/ThemedComboBox.h"

namespace Virodad
{
bool WheelComboBox::handleArrowKey (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
        stepComboSelection (*this, -1);
    else if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
        stepComboSelection (*this, 1);
    else
        return false;
    return true;
}

bool WheelComboBox::keyPressed (const juce::KeyPress& key)
{
    return handleArrowKey (key) || juce::ComboBox::keyPressed (key);
}

void WheelComboBox::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (getNumItems() < 2)
        return;
    if (const int step = accumulateWheelStep (wheel.deltaY, wheelSum, lastWheelMs, juce::Time::getMillisecondCounter()))
        stepComboSelection (*this, step);
}
} // namespace Virodad
