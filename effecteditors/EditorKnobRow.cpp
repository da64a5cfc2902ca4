/*
 * Places labelled knobs and combo boxes in one row of an editor, looking each up by name and
 * skipping what is not found.
 */
#include "effecteditors/EditorKnobRow.h"

#include "widgets/MappedControlLayout.h"

namespace Virodad
{
void layoutLabelledKnobRow (const EditorControls& controls, juce::Rectangle<int> row, std::initializer_list<const char*> names)
{
    // An empty list returns before the division by count.
    const int count = static_cast<int> (names.size());
    if (count == 0)
        return;
    const int cellWidth = row.getWidth() / count;
    int i = 0;
    for (const auto* name : names)
    {
        // The cell is cut before the lookup, so later knobs keep their places. Three names in 100
        // pixels get 33, 33 and 34.
        const auto cell = ++i == count ? row : row.removeFromLeft (cellWidth);
        if (auto* k = controls.find (name); k != nullptr && k->knob != nullptr && k->label != nullptr)
            MappedControlHelpers::layoutLabelledKnob (cell, *k->knob, *k->label, 2, 14, 2);
    }
}

void layoutLabelledComboRow (const EditorControls& controls, juce::Rectangle<int> row, const char* name, int labelWidth, int gap)
{
    auto* control = controls.find (name);
    if (control == nullptr || control->combo == nullptr)
        return;
    if (control->label != nullptr)
        control->label->setBounds (row.removeFromLeft (juce::jmin (labelWidth, row.getWidth())));
    // The gap is taken even when the combo has no label.
    row.removeFromLeft (juce::jmin (gap, row.getWidth()));
    control->combo->setBounds (row);
}
} // namespace Virodad
