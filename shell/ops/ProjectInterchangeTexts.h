#pragma once

// The texts the project import and export commands show about what could not
// be carried over. Any thread.

#include <juce_core/juce_core.h>

namespace Virodad
{
// "3 items could not be fully imported (1 device, 2 automation lanes).\n..."
juce::String dawProjectImportNotes (const juce::StringArray& warnings);
// "<n> item(s) were not fully imported. Notes, audio, ..."
juce::String reaperImportNotes (int warningCount);
juce::String dawProjectExportNotes (int warningCount);
} // namespace Virodad
