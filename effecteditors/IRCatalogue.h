#pragma once

// The built-in impulse responses an IR slot can pick (the IR panel scans them
// once, `IRInternalEffect::scanBuiltInIRs`), and the file checks it shares.

#include <juce_core/juce_core.h>

struct IRCatalogue
{
    juce::StringArray builtInNames;
    juce::Array<juce::File> selectedFiles;
};

bool isSupportedIRFile (const juce::File& file);
// The combo text of a built-in name: "/" shown as " / ".
juce::String irDisplayName (const juce::String& builtInName);
