#pragma once

#include "dialogs/preferences/PreferencesDialog.h"
#include "shell/AppShell.h"
#include "support/MessagePump.h"

#include <memory>

namespace VirodadTest
{
// The window Settings > Preferences... opens, chosen from the menu bar as a user
// does, on the given page. The window is modal: the caller owns it and closes it
// (resets the pointer) before the main window is used again. Null when none opened.
struct OpenPreferences
{
    std::unique_ptr<juce::DialogWindow> window;
    PreferencesDialog* dialog = nullptr;
};

inline OpenPreferences openPreferencesFromMenu (AppShell& shell, const juce::String& page)
{
    const auto names = shell.getMenuBarNames();
    for (int i = 0; i < names.size(); ++i)
    {
        const auto menu = shell.getMenuForIndex (i, names[i]);
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text.upToFirstOccurrenceOf ("\t", false, false) == "Preferences...")
            {
                shell.menuItemSelected (it.getItem().itemID, i);
                i = names.size();
                break;
            }
    }
    pumpMessages (20);
    OpenPreferences open;
    if (shell.getOpenDialogWindows().empty())
        return open;
    open.window.reset (dynamic_cast<juce::DialogWindow*> (shell.getOpenDialogWindows().back().get()));
    open.dialog = open.window != nullptr ? dynamic_cast<PreferencesDialog*> (open.window->getContentComponent()) : nullptr;
    if (open.dialog != nullptr)
    {
        open.dialog->selectPage (page);
        pumpMessages (20);
    }
    return open;
}
} // namespace VirodadTest
