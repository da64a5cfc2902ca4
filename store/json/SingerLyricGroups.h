#pragma once

#include "store/ContentState.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
// One group per array element, in order; a value that is no array gives none.
std::vector<SingerLyricGroup> singerLyricGroupsFromVar (const juce::var& value);

// An array of {"noteStartIndex", "noteCount", "displayLyric"} objects, in order.
juce::var singerLyricGroupsToVar (const std::vector<SingerLyricGroup>& groups);
} // namespace VirodadStore
