#include "mixer/MixerPanel.h"
