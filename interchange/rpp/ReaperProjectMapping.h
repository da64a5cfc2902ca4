#pragma once

#include "interchange/rpp/ReaperChunks.h"
#include "interchange/rpp/ReaperItems.h"
#include "interchange/rpp/ReaperTempoMap.h"

// A Reaper project's text as the program's own project document: tracks,
// clips, volume and pan automation, markers, loop, tempo, meter and master;
// what cannot be carried over leaves a warning. No file access.
namespace Virodad
{
struct ReaperMappingResult
{
    bool ok = false;
    juce::var project;
    juce::StringArray sampleFiles;
    juce::StringArray warnings;
    juce::String error;
};

ReaperMappingResult mapReaperProject (const juce::String& text, const juce::String& projectTitle);
juce::var readReaperEnvelopeLane (const ReaperChunk& envelope, const juce::String& parameterId, bool isPan,
                                  const ReaperTempoMap& tempoMap, ReaperImportCounters& counters);
void describeSkippedReaperFx (const ReaperChunk* chain, const juce::String& ownerLabel, juce::StringArray& warnings);
void reaperImportWarnings (const ReaperImportCounters& counters, juce::StringArray& warnings);
} // namespace Virodad
