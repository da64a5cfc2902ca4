#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Virodad
{
// The user's piano-roll interaction preferences, as the engine keeps a copy
// for the piano roll and "settings.xml" stores them (element
// "PianoRollInteraction"). The enumerations' values are the piano roll's.
struct PianoRollInteractionSettings
{
    int32_t defaultTool = 0;          // "defaultTool"
    int32_t bareClickEmpty = 0;       // "bareClickEmpty"
    int32_t dragEmpty = 0;            // "dragEmpty"
    int32_t momentaryPencilB = 0;     // "momentaryPencilB", a bool
    int32_t doubleClickEmpty = 0;     // "doubleClickEmpty"
    int32_t doubleClickNote = 0;      // "doubleClickNote"
    juce::String activePreset;        // "activePreset"
    bool showVelocityLine = false;    // "showVelocityLine"
    bool dimNotesByVelocity = false;  // "dimNotesByVelocity"
    bool showNoteNames = false;       // "showNoteNames"
};

// What the piano roll works with when no settings are given: double-click
// creates a note, and the velocity line, velocity dimming and note names show.
inline PianoRollInteractionSettings pianoRollDefaultInteraction()
{
    PianoRollInteractionSettings defaults;
    defaults.doubleClickEmpty = 1; // create, then drag the length
    defaults.activePreset = "virodad";
    defaults.showVelocityLine = defaults.dimNotesByVelocity = defaults.showNoteNames = true;
    return defaults;
}
} // namespace Virodad
