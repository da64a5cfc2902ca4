#pragma once

#include "Common/PianoRollInteractionSettings.h"

#include <vector>

namespace Virodad
{
// The piano-roll mouse settings of the DAWs a user may know, and the texts
// the settings file and the preferences store each field as. Pure.
struct DawInteractionPreset
{
    const char* id;
    const char* name;
    PianoRollInteractionSettings settings;
};

// "virodad", "fl", "ableton", "cubase", "logic", "reaper", in that order.
const std::vector<DawInteractionPreset>& getDawInteractionPresets();
// Copies the preset's fields and id; false (nothing changed) for an unknown id.
bool applyDawInteractionPreset (PianoRollInteractionSettings& settings, const juce::String& id);

// One piano-roll field's texts: number i is texts[i].
struct PianoRollFieldTexts
{
    const char* field;
    juce::StringArray texts;
    int fallback; // the number a text-less value is written as
};
const std::vector<PianoRollFieldTexts>& pianoRollFieldTexts();
juce::String pianoRollFieldText (const juce::String& field, int value);
// The field's number for the text; the current number for a text not in the list.
int parsePianoRollFieldText (const juce::String& field, const juce::String& text, int current);
} // namespace Virodad
