#include "widgets/WheelComboBox.h"

#include "widgets/ThemedComboBox.h"
#include "widgets/gestures/GestureBuilderSupport.h"

namespace Virodad
{
bool WheelComboBox::keyPressed (const juce::KeyPress& key)
{
    return handleComboArrowKey (*this, key) || juce::ComboBox::keyPressed (key);
}

void WheelComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Over the text a notch arrives twice: from the label, which the box
    // listens to, and passed up by the label itself. Only the second counts.
    if (e.eventComponent != this)
        return;
    // Nothing to step through: the notch is the surrounding view's.
    if (getNumItems() < 2)
    {
        juce::ComboBox::mouseWheelMove (e, wheel);
        return;
    }
    if (const int step = wheelStepFromDelta (wheel.deltaY, wheelSum, lastWheelMs, juce::Time::getMillisecondCounter()))
        stepComboSelection (*this, step);
}

void WheelComboBox::showPopup() { showComboBoxPopupCommittingSync (*this, nullptr); }
} // namespace Virodad
