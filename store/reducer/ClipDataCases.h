/*
 * Declares the entry point to which reduceClips passes actions it does not match.
 */
#pragma once

#include "store/ActionFwd.h"
#include "store/AppState.h"

namespace VirodadStore
{
AppState reduceClipData (const AppState& state, const Action& action); // 132-133, 147-172
} // namespace VirodadStore
