#pragma once

#include "widgets/EditorControls.h"

#include <initializer_list>

namespace Virodad
{
// The named labelled knobs side by side in equal cells of the row, the last
// cell taking what division leaves over; a name the editor lacks keeps its cell empty.
void layoutLabelledKnobRow (const EditorControls& controls, juce::Rectangle<int> row, std::initializer_list<const char*> names);
// The named combo box with its label on the left (labelWidth, then gap), the
// box taking the rest of the row; nothing when the editor lacks the combo.
void layoutLabelledComboRow (const EditorControls& controls, juce::Rectangle<int> row, const char* name, int labelWidth, int gap);
} // namespace Virodad
