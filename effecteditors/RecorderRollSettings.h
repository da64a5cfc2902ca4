#pragma once

// The MIDI recorder note views' piano-roll settings: one process-wide
// provider, installed by the shell while it exists (the user's interaction
// settings) and emptied when it goes. Without one the views use the piano
// roll's defaults. Message thread only.

#include "Common/PianoRollInteractionSettings.h"

#include <functional>

namespace Virodad
{
using RecorderRollSettingsProvider = std::function<PianoRollInteractionSettings()>;

RecorderRollSettingsProvider& recorderRollSettingsProvider();
// An empty provider uninstalls.
void installRecorderRollSettingsProvider (RecorderRollSettingsProvider provider);

// What a note view reads: the settings only (the view edits nothing).
struct RecorderRollAccess
{
    std::function<PianoRollInteractionSettings()> getInteractionSettings;
};
RecorderRollAccess makeRecorderRollAccess();
} // namespace Virodad
