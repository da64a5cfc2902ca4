#include "dialogs/DialogLaunch.h"

#include "widgets/GuardableDialogWindow.h"

namespace Virodad
{
juce::DialogWindow* launchThemedDialog (std::unique_ptr<juce::Component> content, const juce::String& title,
                                        bool resizable, juce::Component* centreAround)
{
    return dynamic_cast<juce::DialogWindow*> (
        ThemedDialog::launchWindow (std::move (content), title, resizable, centreAround, 28));
}
} // namespace Virodad
