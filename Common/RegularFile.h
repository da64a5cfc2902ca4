#pragma once

// Files named from outside are opened only when they are plain files: a FIFO
// blocks its reader for ever, a device such as /dev/zero never ends, and both
// report size 0 to a size check. Any thread.

#include <juce_core/juce_core.h>

namespace Virodad
{
// A plain file, or a link to one.
bool isRegularFile (const juce::File& file);

// Something that is not a folder is there (what juce::File::existsAsFile
// answers), from one look-up instead of two.
bool existsAsNonFolder (const juce::File& file);
} // namespace Virodad
