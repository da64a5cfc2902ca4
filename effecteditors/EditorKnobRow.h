#pragma once

#include "widgets/EditorControls.h"

#include <initializer_list>

namespace Virodad
{
// The named labelled knobs side by side in equal cells of the row, the last
// cell taking what division leaves over; a name the editor lacks keeps its cell empty.
void layoutLabelledKnobRow (const EditorControls& controls, juce::Rectangle<int> row, std::initializer_list<const char*> names);
} // namespace Virodad
