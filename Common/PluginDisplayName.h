#pragma once

#include <juce_core/juce_core.h>

// A readable name for a hosted plug-in given by file path or identifier:
// empty for empty text; for an Audio Unit identifier its display name; for an
// identifier that is not an absolute path, the text after its first ':' (the
// text itself without one); for a path, the file name without folders and
// without its extension.
juce::String displayNameFromPluginPath (const juce::String& pathOrIdentifier);

namespace Virodad
{
// True for an identifier that starts with "AudioUnit:" (that case only).
bool isAudioUnitIdentifier (const juce::String& identifier);
// The text after "AudioUnit:" and after its last '/' (all of it without a
// '/' or when nothing follows the last one); empty for anything else.
juce::String audioUnitDisplayName (const juce::String& identifier);
} // namespace Virodad
