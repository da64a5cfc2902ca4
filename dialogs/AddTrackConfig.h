#pragma once

#include "dialogs/MidiInputMenu.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// One new track as the add-track form describes it: Manual (type, name,
// colour, input or instrument, MIDI inputs, outputs) or Preset (a saved track
// preset). A plain value.
struct AddTrackConfig
{
    int mode = 0; // 0 Manual, 1 Preset
    int trackType = 1;
    juce::File presetFile;
    juce::String name = "New Track";
    bool nameEdited = false;
    juce::Colour colour;
    bool customColour = false;
    bool stereo = true;
    int inputChannel = -1; // -1: "Auto"
    std::vector<juce::int64> outputTargets;
    bool outputsEdited = false;
    int instrumentKind = 0; // 0 none, 1 built-in, 2 hosted plug-in
    juce::String pluginId;
    int pluginIndex = 0;
    juce::String internalInstrumentId;
    Virodad::MidiDeviceFilters midiInputs;
};
