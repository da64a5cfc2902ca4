#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// One line of the list of audio that may feed an instrument's modulator
// input: ids 1 none, 100 + i the track at index i, 1000 + c the interface
// input channel c, 0 a section heading (not choosable).
struct ModulatorSourceEntry
{
    int id = 0;
    juce::String name;
    bool selected = false; // the current source
    bool isHeading = false;

    bool operator== (const ModulatorSourceEntry& o) const
    {
        return id == o.id && name == o.name && selected == o.selected && isHeading == o.isHeading;
    }
    bool operator!= (const ModulatorSourceEntry& o) const { return !(*this == o); }
};
} // namespace Virodad
