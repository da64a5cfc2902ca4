#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Summaries of a MIDI file's tracks before an import, the names the created
// tracks get and the built-in instrument suggested for each. Pure functions.
namespace Virodad
{
struct MidiTrackInfo
{
    juce::int32 trackIndex = 0;
    juce::int32 channel = 0; // 0: the whole track; 1..16: this channel only
    juce::String name;
    juce::String instrumentName;
    juce::int32 noteCount = 0;
    bool hasLyrics = false;
    juce::int32 program = -1;
    juce::int32 bankMsb = -1;
    juce::int32 bankLsb = -1;
    juce::int32 dominantChannel = 0;
    bool isDrum = false;
};

struct InstrumentSuggestion
{
    juce::String instrumentId;
    // 1 drum channel, 2 keywords of a name, 3 program family, 0 the fallback.
    juce::int32 source = 0;
};

std::vector<MidiTrackInfo> analyseMidiTracks (const juce::MidiFile& file);
// Tracks with notes; a format-0 file's track split by channel.
std::vector<MidiTrackInfo> listImportableMidiTracks (const juce::MidiFile& file, int fileFormat);
// Empty when the track stays whole (fewer than two channels with notes, or MPE).
std::vector<MidiTrackInfo> splitMidiTrackByChannel (const juce::MidiMessageSequence& track, const MidiTrackInfo& whole);

juce::String midiTrackDisplayName (const MidiTrackInfo& info);
juce::String midiTrackImportName (const MidiTrackInfo& info, const juce::String& baseName, bool baseNameAlone);
juce::String generalMidiProgramName (juce::int32 program);

juce::String firstAvailableInstrument (const juce::StringArray& candidates, const juce::StringArray& available);
juce::String guessInstrumentFromName (const juce::String& name, const juce::StringArray& available);
InstrumentSuggestion suggestInstrumentForTrack (const MidiTrackInfo& info, const juce::StringArray& available,
                                                const juce::String& fallback);

juce::String matchPresetToProgramName (const juce::String& programName, const juce::String& instrumentName,
                                       const juce::StringArray& presetNames);
juce::StringArray splitIntoLowercaseWords (const juce::String& text);
} // namespace Virodad
