#include "browser/TrackPresetPicker.h"
#include "shell/AppShell.h"
#include "app/settings/SettingsFile.h"
#include "browser/BrowserPanel.h"
#include "widgets/SelectorComponentBase.h"

// The pickers' ties to the shell: the track preset picker's favourites are
// the browser's stars, a changed style, filter, order or column count saves
// the settings, and the shared choices travel through "settings.xml".
namespace Picker = Virodad::TrackPresetPicker;

namespace
{
juce::String trackPresetStarKey (const juce::String& file) { return "star:track-preset:" + file; }
} // namespace

void AppShell::installTrackPresetPickerHooks()
{
    juce::WeakReference<AppShell> safe (this);
    Picker::installFavouriteHooks (
        {[safe] (const juce::String& file)
         {
             auto* shell = safe.get();
             return shell != nullptr && shell->browserSlot->isStarred (trackPresetStarKey (file));
         },
         [safe] (const juce::String& file, bool favourite)
         {
             if (auto* shell = safe.get(); shell != nullptr && shell->browserSlot->isStarred (trackPresetStarKey (file)) != favourite)
                 shell->browserSlot->toggleStar (trackPresetStarKey (file));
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

void AppShell::applyTrackPresetPickerSettings()
{
    Picker::setStyle (Picker::styleFromString (values.trackPresetPickerStyle));
    Picker::setStarredOnly (values.trackPresetPickerStarredOnly);
    SelectorComponentBase::setSortAlphabetical (values.pickerSortAlphabetical);
    SelectorComponentBase::setColumnsPreference (values.pickerColumns);
    if (!values.recentTrackPresets.isEmpty())
        Picker::setRecentPresets ({values.recentTrackPresets.begin(), values.recentTrackPresets.end()});
}

void AppShell::storeTrackPresetPickerSettings()
{
    values.trackPresetPickerStyle = Picker::styleToString (Picker::getStyle());
    values.trackPresetPickerStarredOnly = Picker::getStarredOnly();
    values.pickerSortAlphabetical = SelectorComponentBase::isSortAlphabetical();
    values.pickerColumns = SelectorComponentBase::getColumnsPreference();
    values.recentTrackPresets.clear();
    for (const auto& file : Picker::recentPresets())
        values.recentTrackPresets.add (file);
}
