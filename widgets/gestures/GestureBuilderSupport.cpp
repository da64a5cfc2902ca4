/*
 * Turns a scripted click on a combo box or button into a press action stored in the gesture's
 * spec, to be run later when the gesture reaches its press. installClickAction chooses the action:
 * select a named item found by findComboItemId, open the list through
 * showComboBoxPopupCommittingSync, or trigger the button. Problems known at set-up, such as an
 * absent item, come back as a failed Result before anything is installed.
 */
#include "widgets/gestures/GestureBuilderSupport.h"

#include "Common/gestures/GestureParams.h"
#include "widgets/tutorial/TutorialPopupHost.h"

namespace Virodad
{
void showComboBoxPopupCommittingSync (juce::ComboBox& combo, juce::Component* popupHost)
{
    if (!combo.isShowing())
        return;
    juce::PopupMenu menu;
    // The recursive walk visits submenu items too. Entries that hold a submenu are left out below
    // while their children are added, so the shown list is flat.
    for (juce::PopupMenu::MenuItemIterator it (*combo.getRootMenu(), true); it.next();)
    {
        auto item = it.getItem();
        // Id 0 is skipped because it is also what getSelectedId returns when nothing is selected;
        // separators would otherwise get a tick.
        if (item.itemID != 0)
            item.isTicked = item.itemID == combo.getSelectedId();
        if (item.subMenu == nullptr)
            menu.addItem (item);
    }
    // The placeholder is disabled, so its id 1 can't be picked and mistaken for a real item.
    if (menu.getNumItems() == 0)
        menu.addItem (1, combo.getTextWhenNoChoicesAvailable(), false);
    menu.setLookAndFeel (&combo.getLookAndFeel());

    juce::Label* label = nullptr;
    for (auto* child : combo.getChildren())
        if ((label = dynamic_cast<juce::Label*> (child)) != nullptr)
            break;
    auto base = label != nullptr
                    ? combo.getLookAndFeel().getOptionsForComboBoxPopupMenu (combo, *label)
                    : juce::PopupMenu::Options()
                          .withTargetComponent (&combo)
                          .withItemThatMustBeVisible (combo.getSelectedId())
                          .withInitiallySelectedItem (combo.getSelectedId())
                          .withMinimumWidth (combo.getWidth())
                          .withMaximumNumColumns (1)
                          .withStandardItemHeight (combo.getHeight());
    auto options = TutorialPopupHost::adjustPopupMenuOptions (base);
    // Applied last, so a given host replaces a parent set by the adjustment above.
    if (popupHost != nullptr)
        options = options.withParentComponent (popupHost);
    juce::Component::SafePointer<juce::ComboBox> safe (&combo);
    menu.showMenuAsync (options, [safe] (int id) {
        if (safe == nullptr)
            return;
        // A dismissed menu reports id 0: the popup state is still cleared, but the selection
        // stays.
        safe->hidePopup();
        if (id != 0)
            safe->setSelectedId (id, juce::sendNotificationSync);
        // Checked a second time because the synchronous change notification may have deleted the
        // combo box.
        if (safe != nullptr)
            if (auto* handler = safe->getAccessibilityHandler())
                handler->grabFocus();
    });
}

int findComboItemId (const juce::ComboBox& combo, const juce::String& choose)
{
    const auto translated = juce::translate (choose);
    for (int i = 0; i < combo.getNumItems(); ++i)
    {
        const auto text = combo.getItemText (i);
        // Only the first comparison ignores case; the translated text has to match exactly.
        if (text.equalsIgnoreCase (choose) || text == translated)
            return combo.getItemId (i);
    }
    return 0;
}

juce::Result installClickAction (juce::Component& component, const juce::String& choose, const juce::String& fromText,
                                 juce::Component* popupHost, SyntheticPointerGesture::Spec& spec,
                                 std::function<juce::PopupMenu()>& menu)
{
    if (auto* combo = dynamic_cast<juce::ComboBox*> (&component))
    {
        juce::Component::SafePointer<juce::ComboBox> safe (combo);
        if (choose.isNotEmpty())
        {
            // The id is resolved now, so a wrong name fails while the gesture is being built and
            // not in the middle of playing it.
            const auto id = findComboItemId (*combo, choose);
            if (id == 0)
                return juce::Result::fail ("no item \"" + choose + "\" in " + fromText);
            spec.pressAction = [safe, id] {
                if (safe != nullptr)
                    safe->setSelectedId (id, juce::sendNotificationSync);
            };
            return juce::Result::ok();
        }
        if (! combo->isEnabled())
            return juce::Result::fail ("the control is disabled: " + fromText);
        // Returns a copy of the menu as it is when called, or an empty menu once the combo box is
        // gone.
        menu = [safe] { return safe != nullptr ? *safe->getRootMenu() : juce::PopupMenu(); };
        // The host is held weakly as well; if it has gone by the time of the press, the list opens
        // without a parent component.
        juce::Component::SafePointer<juce::Component> host (popupHost);
        spec.pressAction = [safe, host] {
            if (safe != nullptr)
                showComboBoxPopupCommittingSync (*safe, host.getComponent());
        };
        return juce::Result::ok();
    }
    if (auto* button = dynamic_cast<juce::Button*> (&component))
    {
        if (! button->isEnabled())
            return juce::Result::fail ("the control is disabled: " + fromText);
        juce::Component::SafePointer<juce::Button> safe (button);
        spec.pressAction = [safe] {
            // triggerClick posts the click as a message, so the button's handlers run after this
            // action has returned.
            if (safe != nullptr)
                safe->triggerClick();
        };
    }
    return juce::Result::ok();
}

juce::Result readGestureKey (const juce::var& params, SyntheticPointerGesture::Spec& spec, juce::String& keyLabel)
{
    const auto keyText = gestureParam (params, "key").toString().trim();
    // No key is a valid request: the spec and the label stay as they were.
    if (keyText.isEmpty())
        return juce::Result::ok();
    if (! parseGestureKey (keyText, spec.key, keyLabel))
        return juce::Result::fail ("unknown key: " + keyText);
    // Set only after the text has parsed, so a failure never leaves the gesture claiming a key.
    spec.hasKey = true;
    return juce::Result::ok();
}
} // namespace Virodad
