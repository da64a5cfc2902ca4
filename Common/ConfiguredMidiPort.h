#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// One configured MIDI port of the settings file: what the shell asks the MIDI
// controller to keep open, and what the controller drivers are matched to.
struct ConfiguredMidiPort
{
    juce::String id; // the system's device identifier; empty is never opened
    juce::String name;
    bool enabled = true;
    int port = 1;
    juce::String driver; // empty matches a driver automatically
};
} // namespace Virodad
