#pragma once

// The built-in impulse responses an IR slot can pick: every audio file under
// the built-in folder by its relative path without extension ("/" between
// folders), reverb, hall and plate folders and the "selected" folder left
// out; and the files of the "selected" folder itself. Reads the disk; call
// it once per panel. Any thread.

#include <juce_core/juce_core.h>

struct IRCatalogue
{
    juce::StringArray builtInNames;
    juce::Array<juce::File> selectedFiles;

    static IRCatalogue scan (const juce::File& folder);
};

bool isSupportedIRFile (const juce::File& file);
// The combo text of a built-in name: "/" shown as " / ".
juce::String irDisplayName (const juce::String& builtInName);
