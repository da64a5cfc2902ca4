#pragma once

#include <juce_core/juce_core.h>

// The files both project importers write: the new folder and the project
// document (media are checked by checkSampleFile). Any thread; touches
// nothing but the files.
namespace Virodad
{
// A new folder named after the base in the destination: "name", then "name (2)", "name (3)" ...
juce::File uniqueProjectFolder (const juce::File& destination, const juce::String& baseName);
// The document as the loader reads it: multi-line JSON, UTF-8 without BOM, CR LF.
bool writeProjectDocument (const juce::var& project, const juce::File& file);
// Every clip whose "sampleFilePath" is a key of the map gets the mapped path.
void replaceSamplePaths (const juce::var& project, const juce::StringPairArray& paths);
} // namespace Virodad
