#pragma once

#include <juce_core/juce_core.h>

namespace VirodadStore
{
// The head every action record ends with: how the action appears in the undo
// history and whether it makes or extends an entry there.
struct ActionUndoInfo
{
    juce::String label;          // name of the history entry, e.g. "Set track volume"
    juce::int64 timestampMs = 0; // wall clock, ms since 1970, when the head was made
    bool recordsUndo = false;    // a state change by this action makes an undo entry
    bool mergeable = false;      // may fold into the newest undo entry
};

// Reads the wall clock once; label and flags are stored as given.
inline ActionUndoInfo makeActionUndoInfo (const juce::String& label, bool recordsUndo, bool mergeable)
{
    return {label, juce::Time::currentTimeMillis(), recordsUndo, mergeable};
}
} // namespace VirodadStore
