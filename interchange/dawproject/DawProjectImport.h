#pragma once

#include "interchange/dawproject/DawProjectDevices.h"

#include <juce_core/juce_core.h>

// A ".dawproject" archive into a new project folder: its document read into
// the program's own project document, the media the clips use extracted, the
// ".kelv" written, and what could not be carried over as warnings. Runs on a
// background task thread; never touches the store or the engine.
namespace Virodad
{
struct DawProjectParseResult
{
    bool ok = false;
    juce::var project;
    juce::StringArray sampleFiles;
    juce::StringArray warnings;
    juce::String error;
};

struct DawProjectImportResult
{
    bool ok = false;
    juce::String projectFile;
    juce::StringArray warnings;
    juce::String error;
};

// The candidates are the plug-in database's entries, taken by the caller
// (under the database's lock) before the import starts.
DawProjectImportResult importDawProject (const juce::File& archive, const juce::File& destinationFolder,
                                         std::vector<PluginCandidate> candidates);
// The same with every entry of the plug-in database as a candidate.
DawProjectImportResult importDawProject (const juce::File& archive, const juce::File& destinationFolder);

DawProjectParseResult parseDawProjectDocument (const juce::String& projectXml, const juce::String& metadataXml,
                                               DawProjectResolver* resolver);
// The same, letting go of the text as soon as its tree is built (the import's peak memory).
DawProjectParseResult parseDawProjectDocument (juce::String&& projectXml, const juce::String& metadataXml,
                                               DawProjectResolver* resolver);

double readDawProjectVolume (const juce::XmlElement* volume);
double readDawProjectPan (const juce::XmlElement* pan);
bool readDawProjectBool (const juce::XmlElement* element);
juce::String convertDawProjectColour (const juce::String& colour);
} // namespace Virodad
