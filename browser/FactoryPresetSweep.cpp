#include "browser/FactoryPresetSweep.h"

FactoryPresetSweepResult runFactoryPresetSweep() { return {}; }
