#pragma once

// The loop a looping note clip needs so that notes an edit adds are heard.

#include "store/ContentState.h"

#include <juce_core/juce_core.h>

namespace VirodadStore
{
// Notes are matched by pitch, start and duration. A note of notesAfter that
// notesBefore lacks, starting at or past the end of the clip's loop window but
// inside the clip, grows the loop by whole loops until it holds that start.
// The clip's loop length when nothing needs more (0 when it does not loop); a
// result not shorter than the clip means the clip plays through unlooped.
double loopLengthHoldingAddedNotes (const ContentState& clip, const juce::var& notesBefore, const juce::var& notesAfter);
} // namespace VirodadStore
