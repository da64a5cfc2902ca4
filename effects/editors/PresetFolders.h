#pragma once

#include "effects/framework/PresetFolders.h"

// The user preset folder of a built-in device (Documents/Virodad/Presets/internal-<id>, not created),
// for the editors and panels that name it without the namespace.
using Virodad::getInternalEffectPresetFolder;
