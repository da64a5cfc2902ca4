#pragma once

// The take stream lives below the effects, so the recorder effect streams too.
#include "realtime/TakeDiskStream.h"
