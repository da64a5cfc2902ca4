#pragma once

#include "interchange/rpp/ReaperChunks.h"

// One Reaper item read for its active take, and a MIDI source's event lines
// as the program's note list; what is dropped is counted for the warnings.
namespace Virodad
{
struct ReaperImportCounters
{
    juce::int32 skippedControllerEvents = 0;
    juce::int32 skippedSysexMetaEvents = 0;
    juce::int32 skippedMutedEvents = 0;
    juce::int32 closedUnterminatedNotes = 0;
    juce::int32 mutedItems = 0;
    juce::int32 playRateItems = 0;
    juce::int32 skippedAlternateTakes = 0;
    juce::int32 unsupportedSourceItems = 0;
    juce::int32 skippedEnvelopes = 0;
    juce::int32 curvedEnvelopePoints = 0;
    juce::int32 clampedVolumeValues = 0;
    juce::int32 roundedMeterChanges = 0;
    bool hasLinearTempoRamps = false;
    bool hasTrimmedClipsUnderTempoAutomation = false;
};

struct ReaperItem
{
    bool valid = false;
    bool isMidi = false;
    juce::String name;
    double position = 0.0, length = 0.0; // seconds
    double startOffset = 0.0;            // seconds into the source
    double volume = 1.0;
    bool mute = false;
    double fadeIn = 0.0, fadeOut = 0.0;
    double playRate = 1.0;
    const ReaperChunk* source = nullptr; // inside the parsed tree, which outlives the record
    juce::String filePath;               // as written in the project; empty for MIDI
};

ReaperItem mapReaperItem (const ReaperChunk& item, ReaperImportCounters& counters, juce::StringArray& warnings);
// Notes {"note", "velocity", "start", "duration"} in beats, in the order they closed.
juce::var parseReaperMidiEvents (const ReaperChunk& source, double sourceEndBeats, ReaperImportCounters& counters);
} // namespace Virodad
