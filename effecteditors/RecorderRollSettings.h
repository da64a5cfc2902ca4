#pragma once

// The MIDI recorder note views' piano-roll settings: one process-wide
// provider, installed by the shell while it exists (the user's interaction
// settings) and emptied when it goes. Without one the views use the piano
// roll's defaults. Message thread only.

#include "editors/pianoroll/PianoRollEngineAccess.h"

#include <functional>

namespace Virodad
{
using RecorderRollSettingsProvider = std::function<PianoRollInteractionSettings()>;

RecorderRollSettingsProvider& recorderRollSettingsProvider();
// An empty provider uninstalls.
void installRecorderRollSettingsProvider (RecorderRollSettingsProvider provider);

// The engine access a note view's roll gets: the settings only (the view
// previews, plays and edits nothing).
PianoRollEngineAccess makeRecorderRollAccess();
} // namespace Virodad
