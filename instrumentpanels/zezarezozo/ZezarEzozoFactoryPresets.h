#pragma once

#include "instruments/zezarezozo/ToneSysEx.h"

#include <juce_core/juce_core.h>

namespace Virodad::ZezarEzozo
{
// The tone a new instrument starts from: one plain saw through an open
// filter, with a short release, so that the first note played sounds.
Tone initTone();
// Writes "Init" into the user's "Factory" folder of the device when that
// folder does not exist yet, unless the installation brings the device's
// presets itself. Returns how many presets were written.
int installFactoryPresets (const juce::File& installedPresetsRoot);
} // namespace Virodad::ZezarEzozo
