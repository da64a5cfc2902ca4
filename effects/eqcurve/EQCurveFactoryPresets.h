#pragma once

// Writes the curve EQ's factory presets into the user's "Factory" folder:
// all of the first ten once, into a folder that does not exist yet; each of
// the later ones whenever its file is missing (so a preset the user deleted
// from the first ten stays deleted). Nothing when the installation brings the
// presets itself. Message thread; a preset that cannot be written is skipped.

#include <juce_core/juce_core.h>

namespace Virodad
{
// The "presets" folder beside the program or in a folder above it; none when absent.
juce::File findInstalledPresetsRoot();

// Returns how many files were written.
int installEqCurveFactoryPresets (const juce::String& typeId, const juce::File& installedPresetsRoot);
} // namespace Virodad
