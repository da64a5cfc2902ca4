#pragma once

#include <juce_core/juce_core.h>

// A readable name for a hosted plug-in given by file path or identifier:
// empty for empty text; for an identifier that is not an absolute path, the
// text after its first ':' (the text itself without one); for a path, the file
// name without folders and without its extension.
juce::String displayNameFromPluginPath (const juce::String& pathOrIdentifier);
