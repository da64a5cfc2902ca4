#pragma once

// The device part of a preset file lives with the other preset file rules.
#include "effects/editors/PresetFileReading.h"
