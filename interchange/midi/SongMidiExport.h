#pragma once

#include "store/AppState.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class BeatsEngine;

// The whole song as a standard MIDI file: a tempo track, then one track per
// project track with its clips' notes on the song timeline, 480 ticks per
// quarter note; drums on channel 10.
namespace Virodad
{
using BeatsEngineProvider = std::function<const BeatsEngine* (int trackIndex)>;

juce::MidiFile buildSongMidiFile (const VirodadStore::AppState& state, const BeatsEngineProvider& beatsEngines);

class ExportManager
{
public:
    // Runs on the message thread only.
    void exportToMidi();
    // Writes the file and shows the outcome in a themed message.
    void performMidiExport (const juce::File& target);

    // The beats engines of drum tracks by track index (none for an empty slot).
    BeatsEngineProvider beatsEngines;
    std::function<VirodadStore::AppState()> stateProvider;
    std::function<void (bool)> onFileChooserActive;
    // The chooser's wildcard; the owner fills it from its list of export formats.
    juce::String chooserPattern;

    // The file a chosen name is written to: ".mid" added when it has none.
    static juce::File withMidiExtension (const juce::File& chosen);
};
} // namespace Virodad
