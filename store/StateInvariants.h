#pragma once

// Structural checks of a state: ids, references between tracks, clips,
// selections and routing that the reducer must keep consistent.

#include "store/AppState.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
struct StateInvariantIssue
{
    juce::String code;    // lower-case identifier, such as "track_id_duplicate"
    juce::String message; // names the offending ids and indices
};

// True when following sources from the clip comes back to an id already walked.
bool aliasSourceChainCycles (const ContentMap& contents, juce::int64 start);

// One issue per violation, in a fixed order of checks; empty for a sound state.
// Changes nothing.
std::vector<StateInvariantIssue> validateStateInvariants (const AppState& state);
} // namespace VirodadStore
