#pragma once

// How far the notes of a note clip reach, for fitting an automatic length.

#include <juce_core/juce_core.h>

#include <optional>

namespace VirodadStore
{
// Over every note object of the array: the largest start + duration (a missing
// duration counts as 1, a negative one as 0), or one past the largest start
// when that end is not above 0. Empty when no note starts or lasts beyond 0.
std::optional<double> notesEndBeat (const juce::var& notesData);
} // namespace VirodadStore
