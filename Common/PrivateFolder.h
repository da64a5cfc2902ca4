#pragma once

// Folders of one run that other users of the machine must not read or plant
// files in (the shared temporary folder is writable by all): made new, mode
// 0700, under a name nobody can guess. Any thread.

#include <juce_core/juce_core.h>

namespace Virodad
{
// parent/<prefix><32 hex digits>, created exclusively with mode 0700; an
// empty file when that fails.
juce::File makeFreshPrivateFolder (const juce::File& parent, const juce::String& prefix);
} // namespace Virodad
