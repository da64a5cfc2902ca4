#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// Documents/Virodad/SoulXSinger: the local singing runtime's root.
// A seam like the writer below: only tests ask until the runtime is launched.
juce::File soulXRuntimeRoot();

// Writes the embedded "soulx_local.py" and "server.py" into the root (made
// when missing), so the copies on disk always match the program. False when
// a script is missing from the build or cannot be written.
// A seam for now: the program has no command that launches the runtime, so only tests call it.
bool writeSoulXRuntimeScripts (const juce::File& root);
} // namespace Virodad
