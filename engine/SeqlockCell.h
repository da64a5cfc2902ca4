#pragma once

// The cell moved below the effects so their live readings can use it too.
#include "realtime/SeqlockCell.h"
