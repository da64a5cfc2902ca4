#pragma once

// The separation child's program, "run_demucs_wrapper.py": kept here as one
// constant so the copy written into every job folder matches this build.

#include <juce_core/juce_core.h>

namespace Virodad
{
// The script's text with LF line ends.
const char* stemSeparationWrapperScript();

// Writes it as UTF-8 without a byte-order mark and with CR LF line ends,
// replacing any file there; false when it cannot be written.
bool writeStemSeparationWrapperScript (const juce::File& file);
} // namespace Virodad
