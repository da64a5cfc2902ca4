#pragma once

#include "widgets/gestures/SyntheticPointerGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the gesture builders of the editors share: what a scripted click on a
// dropdown or a button does instead of a real press, which would open a
// desktop pop-up or depend on the real mouse (pick the named item, open the
// list committing synchronously, or trigger the button), and the "key"
// parameter. The actions hold weak references and do nothing once the control
// has gone. Message thread.
namespace Virodad
{
// Shows the combo box's list (inside popupHost when given) and selects the
// picked item with a synchronous change notification.
void showComboBoxPopupCommittingSync (juce::ComboBox& combo, juce::Component* popupHost);

// The first item whose text equals choose ignoring case, or equals its
// translation; 0 when none (or when that item's id is 0).
int findComboItemId (const juce::ComboBox& combo, const juce::String& choose);

// Sets the gesture's press action (and the menu maker of a dropdown) for a
// click on component; fromText ends the failure messages. A component that is
// neither a combo box nor a button gets nothing: the click is a real one.
juce::Result installClickAction (juce::Component& component, const juce::String& choose, const juce::String& fromText,
                                 juce::Component* popupHost, SyntheticPointerGesture::Spec& spec,
                                 std::function<juce::PopupMenu()>& menu);

// The trimmed "key" parameter into the gesture's key and its label; fails with
// "unknown key: " and the text.
juce::Result readGestureKey (const juce::var& params, SyntheticPointerGesture::Spec& spec, juce::String& keyLabel);
} // namespace Virodad
