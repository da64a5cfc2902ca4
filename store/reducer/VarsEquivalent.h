#pragma once

#include <juce_core/juce_core.h>

namespace VirodadStore
{
// Whether two device-state payloads carry the same value: both void, equal by
// juce::var's own comparison, or two arrays or two objects with the same JSON
// text. State updates that change nothing are dropped with this test, so that
// repeated identical updates neither dirty the project nor make undo entries.
bool varsEquivalent (const juce::var& a, const juce::var& b);
} // namespace VirodadStore
