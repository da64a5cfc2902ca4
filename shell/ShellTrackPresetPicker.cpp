/*
 * Connects picker state that is shared by the whole program to one AppShell. Installing the hooks
 * hands over callbacks that find the shell through a weak reference, so that a change in a picker
 * ends in saveSettings(). Applying and storing are mirror copies between shell.values and the
 * pickers, so a setting added to one needs its line in the other.
 */
#include "browser/TrackPresetPicker.h"
#include "shell/AppShell.h"
#include "shell/state/TrackPresetPickerOps.h"
#include "app/settings/SettingsFile.h"
#include "browser/BrowserPanel.h"
#include "widgets/SelectorComponentBase.h"

// The pickers' ties to the shell: the track preset picker's favourites are
// the browser's stars, a changed style, filter, order or column count saves
// the settings, and the shared choices travel through "settings.xml".
namespace Picker = Virodad::TrackPresetPicker;

namespace
{
// Reading and toggling a favourite both build the key here, so they reach the same star: "bass"
// gives "star:track-preset:bass".
juce::String trackPresetStarKey (const juce::String& file) { return "star:track-preset:" + file; }
} // namespace

void ShellTrackPresetPickerOps::installTrackPresetPickerHooks (AppShell& shell)
{
    // The callbacks stay installed after this call returns. If the shell is gone when one fires,
    // the weak reference gives null where a plain reference would dangle.
    juce::WeakReference<AppShell> safe (&shell);
    // Without a shell or browser, no preset counts as a favourite. The setter works through a
    // toggle, so it acts only when the star differs from the wanted state; asking for true twice
    // leaves the star on.
    Picker::installFavouriteHooks (
        {[safe] (const juce::String& file)
         {
             auto* shell = safe.get();
             return shell != nullptr && shell->browserSlot != nullptr
                    && shell->browserSlot->isStarred (trackPresetStarKey (file));
         },
         [safe] (const juce::String& file, bool favourite)
         {
             // Without the shell or its browser there are no stars to change.
             if (auto* shell = safe.get(); shell != nullptr && shell->browserSlot != nullptr
                                           && shell->browserSlot->isStarred (trackPresetStarKey (file)) != favourite)
                 shell->toggleBrowserStar (trackPresetStarKey (file));
         }});
    Picker::setSettingsChangedCallback (
        [safe]
        {
            if (auto* shell = safe.get())
                shell->saveSettings();
        });
    SelectorComponentBase::setPreferencesChangedCallback (
        [safe]
        {
            if (auto* shell = safe.get())
                shell->saveSettings();
        });
}

void ShellTrackPresetPickerOps::applyTrackPresetPickerSettings (AppShell& shell)
{
    Picker::setStyle (Picker::styleFromString (shell.values.trackPresetPickerStyle));
    Picker::setStarredOnly (shell.values.trackPresetPickerStarredOnly);
    SelectorComponentBase::setSortAlphabetical (shell.values.pickerSortAlphabetical);
    SelectorComponentBase::setColumnsPreference (shell.values.pickerColumns);
    // An empty saved list leaves the picker's recent presets as they are.
    if (!shell.values.recentTrackPresets.isEmpty())
        Picker::setRecentPresets ({shell.values.recentTrackPresets.begin(), shell.values.recentTrackPresets.end()});
}

void ShellTrackPresetPickerOps::storeTrackPresetPickerSettings (AppShell& shell)
{
    shell.values.trackPresetPickerStyle = Picker::styleToString (Picker::getStyle());
    shell.values.trackPresetPickerStarredOnly = Picker::getStarredOnly();
    shell.values.pickerSortAlphabetical = SelectorComponentBase::isSortAlphabetical();
    shell.values.pickerColumns = SelectorComponentBase::getColumnsPreference();
    // add() appends, so without clearing first each store would repeat the earlier entries.
    shell.values.recentTrackPresets.clear();
    for (const auto& file : Picker::recentPresets())
        shell.values.recentTrackPresets.add (file);
}
