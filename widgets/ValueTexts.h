#pragma once

#include "widgets/NoteNaming.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad::ThemedControls
{
class MappedComboBox;
}

// Texts users see on the toolbar and device panels: the tempo, note names
// with the chosen octave numbering, the bitcrusher's rate, and the note
// values of tempo-synced rate selectors. Message thread, except the pure
// formatters.
namespace Virodad
{
// 30..240, at most two decimals, trailing zeros after the point dropped.
juce::String formatBpmText (double bpm);

// "C4" style, "--" outside 0..127; the octave follows the numbering choice.
juce::String noteNameWithOctave (int noteNumber);
// The sharps-only name of a note number's pitch class.
juce::String noteNameOnly (int noteNumber);

// "Full" from 48 kHz, "12.0k" from 10 kHz, else "8000 Hz".
juce::String formatSampleRateText (double hz);
// The bitcrusher's rate field: "full" or "native", "22k", plain numbers; 1000..48000.
double parseSampleRateText (const juce::String& text);

// The item texts of a sync rate selector by id ("?" for unknown ids).
juce::String syncDivisionName (int itemId);
const std::vector<int>& syncDivisionItemIds();
// Fills the box with the twelve note values; id 3 (an old code) means 4.
void populateSyncDivisionCombo (ThemedControls::MappedComboBox& box, int selectedId, int defaultId);

} // namespace Virodad
