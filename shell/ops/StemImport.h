#pragma once

// The texts the shell shows about a finished stem separation (the
// completion itself comes from the machine-learning layer). Message thread.

#include <juce_core/juce_core.h>

#include "ml/stems/StemSeparationCompletion.h"

namespace Virodad
{
// "Extracted 2 stems." / "Extracted 1 stem."
juce::String stemsImportedStatus (int count);
// The error (or "Stem extraction failed."), a blank line and the details when there are any.
juce::String stemFailureMessage (const juce::String& error, const juce::String& details);
} // namespace Virodad
