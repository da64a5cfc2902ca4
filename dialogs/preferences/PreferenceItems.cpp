/*
 * Takes a snapshot of the preferences, in which a value whose getter is empty keeps the default
 * set in PreferenceSettings.
 */
#include "dialogs/preferences/PreferenceItems.h"

namespace Virodad
{
PreferenceSettings readPreferenceSettings (const PreferenceGetters& get, const PreferenceHooks& hooks)
{
    PreferenceSettings s;
// For language this becomes "if (get.language) s.language = get.language();". New table rows are
// read automatically, but getters declared outside the table need their own lines below.
#define VIRODAD_READ_PREFERENCE(Type, name, Name, fallback)                                                           \
    if (get.name)                                                                                                      \
        s.name = get.name();
    VIRODAD_PREFERENCE_ITEMS (VIRODAD_READ_PREFERENCE)
#undef VIRODAD_READ_PREFERENCE
    if (get.playheadColorSource)
        s.playheadColorSource = get.playheadColorSource();
    if (get.playheadCustomColor)
        s.playheadCustomColor = get.playheadCustomColor();
    if (get.shortcutRegistry)
        s.shortcutRegistry = get.shortcutRegistry();
    // Copies taken now: the window keeps working after the controller is gone.
    s.hooks = hooks;
    return s;
}
} // namespace Virodad
