#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The built-in effect editors' family: which effect each edits, its title and
// panel width, its default state and how a state reads into it. The panels
// (effecteditors/) take their answers from here; the fuzz build and
// the state tests use the readers without any view. Any thread; no state.
namespace EditorFamily
{
struct Row
{
    const char* editorClass;
    bool midi;
    const char* typeId;
    const char* displayName;
    int width;
};

const std::vector<Row>& rows();
const Row* find (const juce::String& typeId, bool midi);

// A fresh default state of the type (void for a type outside the family).
juce::var defaultState (const juce::String& typeId, bool midi);

// What an editor holds after setState: the state read through the effect's
// record reader (missing keys default, values clamped) and written again.
// Void for a type outside the family.
// Kept for tests: they check every editor type's state reading without an editor.
juce::var readState (const juce::String& typeId, bool midi, const juce::var& state);
} // namespace EditorFamily
