#pragma once

// A 64-bit hash of a JSON value, type by type, folded into a seed: a list's
// and an object's size and order count, -0.0 hashes as 0.0. For change
// detection in one run, never stored. Any thread.

#include <juce_core/juce_core.h>

namespace Virodad
{
// The 64-bit FNV-1a hash of a run of bytes, the step the JSON hash builds on.
juce::uint64 fnv1a (const void* data, size_t size) noexcept;

juce::uint64 hashJsonValue (juce::uint64 seed, const juce::var& value);
} // namespace Virodad
