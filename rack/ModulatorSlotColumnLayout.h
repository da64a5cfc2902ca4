#pragma once

// Where each control of an open modulator slot's settings column sits: a
// pure function of the column rectangle, the slot's kind and the two choices
// that change rows (Sync, and a MIDI source of "CC number..."). Names are the
// controls' names; labels add "Label". Plain values, any thread.

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace Virodad::Rack
{
struct ModulatorColumnInput
{
    juce::Rectangle<int> column; // the settings column (its background's bounds)
    int kind = 0;
    bool tempoSync = true;
    bool ccSource = false;
    bool hasConnections = false;
};

using ModulatorColumnLayout = std::map<juce::String, juce::Rectangle<int>>;

ModulatorColumnLayout layOutModulatorColumn (const ModulatorColumnInput& input);
} // namespace Virodad::Rack
