#pragma once

// An imported notes clip's notes, given so the clip keeps the length it was
// made with (an imported file's whole bars): the notes alone would fit an
// automatic length to their last beat. Message thread, inside the caller's
// undo step.

#include "store/StateStore.h"

namespace Virodad
{
void setNotesKeepingLength (VirodadStore::StateStore& store, juce::int64 contentId, const juce::var& notes,
                            double lengthBeats);
} // namespace Virodad
