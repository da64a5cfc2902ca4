#pragma once

// Where control clients may read and write files. A client names paths from
// outside the program, so a path counts only by where it really leads: links
// are followed on the resolved path, ".." is folded, and the result must lie
// inside one of the allowed folders.
#include <juce_core/juce_core.h>

namespace Virodad
{
bool isInsideAllowedFolders (const juce::File& file, const juce::Array<juce::File>& folders);
} // namespace Virodad
