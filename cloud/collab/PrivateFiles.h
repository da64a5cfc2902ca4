#pragma once

// Files that hold a user's project outside their folder (divergence dumps,
// downloaded cloud projects) live in a folder only the user can open, under
// names nobody can guess, each created exclusively.

#include <juce_core/juce_core.h>

namespace VirodadCollab
{
// "<application data>/Virodad/private" with mode 0700; an invalid file when it cannot be made so.
juce::File privateCloudFolder();

// A new file "<prefix><16 random hex digits><suffix>" in the folder, created
// with O_EXCL and mode 0600 and holding the text; an invalid file on failure.
juce::File writePrivateFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix,
                             const juce::String& text);
} // namespace VirodadCollab
