#pragma once

#include "Common/PianoRollInteractionSettings.h"

#include <vector>

namespace Virodad
{
// The piano-roll mouse settings of the DAWs a user may know, and the texts
// the settings file and the preferences store each field as. Pure.
struct PianoRollInteractionPreset
{
    const char* id;
    const char* displayName;
    PianoRollInteractionSettings settings;
};

// "virodad", "fl", "ableton", "cubase", "logic", "reaper", in that order.
const std::vector<PianoRollInteractionPreset>& getPianoRollInteractionPresets();
// The preset with exactly this id (case counts); none for an unknown id.
const PianoRollInteractionPreset* findPianoRollInteractionPreset (const juce::String& id);
// Copies the preset's fields and id; false (nothing changed) for an unknown id.
bool applyPianoRollInteractionPreset (PianoRollInteractionSettings& settings, const juce::String& id);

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

// Each field's own text functions over the table above: the parser gives
// the fallback for a text that is not exactly one of the field's.
inline int parseDefaultTool (const juce::String& text, int fallback) { return parsePianoRollFieldText ("defaultTool", text, fallback); }
inline int parseBareClickEmpty (const juce::String& text, int fallback) { return parsePianoRollFieldText ("bareClickEmpty", text, fallback); }
inline int parseDragEmpty (const juce::String& text, int fallback) { return parsePianoRollFieldText ("dragEmpty", text, fallback); }
inline int parseDoubleClickEmpty (const juce::String& text, int fallback) { return parsePianoRollFieldText ("doubleClickEmpty", text, fallback); }
inline int parseDoubleClickNote (const juce::String& text, int fallback) { return parsePianoRollFieldText ("doubleClickNote", text, fallback); }
inline juce::String defaultToolName (int value) { return pianoRollFieldText ("defaultTool", value); }
inline juce::String bareClickEmptyName (int value) { return pianoRollFieldText ("bareClickEmpty", value); }
inline juce::String dragEmptyName (int value) { return pianoRollFieldText ("dragEmpty", value); }
inline juce::String doubleClickEmptyName (int value) { return pianoRollFieldText ("doubleClickEmpty", value); }
inline juce::String doubleClickNoteName (int value) { return pianoRollFieldText ("doubleClickNote", value); }
} // namespace Virodad
