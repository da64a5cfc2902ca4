#pragma once

#include <juce_core/juce_core.h>

// The beats editor's own settings file, "beats_editor_prefs.json": colour
// scheme, cell width, voices per drum and row tint. Reading never fails: a
// missing, unreadable or non-object file, or a bad value, gives the default.
struct BeatsEditorPrefs
{
    int colourScheme = 2;
    int cellWidth = 28;
    int maxVoices = 4;
    int rowTint = 9;

    static constexpr int maxCellWidth = 200;

    // The nearest of 0, 3, 6, 9, 12 and 15.
    static int snapRowTint (int tint);
    // Scheme into 0..2, width 28 when not positive (at most maxCellWidth), voices 4 when not
    // positive and at most 16, the tint snapped.
    static BeatsEditorPrefs limited (int colourScheme, int cellWidth, int maxVoices, int rowTint);

    static BeatsEditorPrefs fromJsonText (const juce::String& text);
    // One line of JSON with a CRLF end.
    juce::String toJsonText() const;

    // "Virodad/beats_editor_prefs.json" in the user's application-data folder.
    static juce::File defaultFile();
    static BeatsEditorPrefs load (const juce::File& file);
    bool save (const juce::File& file) const;

    bool operator== (const BeatsEditorPrefs& o) const noexcept
    {
        return colourScheme == o.colourScheme && cellWidth == o.cellWidth && maxVoices == o.maxVoices
               && rowTint == o.rowTint;
    }
};
