#include "dialogs/preferences/PreferenceItems.h"

namespace Virodad
{
PianoRollInteractionSettings defaultPianoRollInteraction()
{
    PianoRollInteractionSettings s;
    s.defaultTool = 0;
    s.bareClickEmpty = 0;
    s.dragEmpty = 0;
    s.momentaryPencilB = 0;
    s.doubleClickEmpty = 1;
    s.doubleClickNote = 0;
    s.activePreset = "virodad";
    s.showVelocityLine = s.dimNotesByVelocity = s.showNoteNames = true;
    return s;
}

PreferenceSettings readPreferenceSettings (const PreferenceGetters& get, const PreferenceHooks& hooks)
{
    PreferenceSettings s;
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
