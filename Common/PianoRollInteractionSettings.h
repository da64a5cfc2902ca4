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
    int32_t doubleClickEmpty = 1;     // "doubleClickEmpty": create, then drag the length
    int32_t doubleClickNote = 0;      // "doubleClickNote"
    juce::String activePreset = "virodad"; // "activePreset"
    bool showVelocityLine = true;     // "showVelocityLine"
    bool dimNotesByVelocity = true;   // "dimNotesByVelocity"
    bool showNoteNames = true;        // "showNoteNames"
};

// What the piano roll works with when no settings are given: the defaults
// above, which are those of the "virodad" preset.
inline PianoRollInteractionSettings pianoRollDefaultInteraction()
{
    return {};
}
} // namespace Virodad
