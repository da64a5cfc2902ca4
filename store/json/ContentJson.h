#pragma once

#include "store/ContentState.h"

#include <juce_core/juce_core.h>

namespace VirodadStore
{
// The clip object of the project file, the action documents and clip drag and
// drop. Keys come in a fixed order; some default values are left out.
// selectedNoteIndices is never written.
juce::var contentStateToVar (const ContentState& clip);

// Never fails: missing or unusable values take their defaults, and payloads
// are kept as they are.
ContentState contentStateFromVar (const juce::var& object);
} // namespace VirodadStore
