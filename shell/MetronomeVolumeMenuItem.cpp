/*
 * Builds a popup menu row that edits a volume between 0 and 1 and shows it as a percentage. The
 * constructor wires the slider so that its drag handlers set a flag which the value handler reads
 * to decide whether a change is also a commit.
 */
#include "shell/MetronomeVolumeMenuItem.h"

#include "widgets/ThemedDialogStyles.h"

#include <cmath>

namespace Virodad
{
// The false given to the base keeps a click on the row from triggering the item and closing the
// menu.
MetronomeVolumeMenuItem::MetronomeVolumeMenuItem (float initialVolume, std::function<void (float)> change,
                                                  std::function<void (float)> commit)
    : juce::PopupMenu::CustomComponent (false), onChange (std::move (change)), onCommit (std::move (commit))
{
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    slider.setRange (0.0, 1.0, 0.01);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, true, 46, 20);
    // Rounding matters: 0.29 * 100 is slightly below 29 in binary and would truncate to 28%.
    slider.textFromValueFunction = [] (double v) { return juce::String (juce::roundToInt (v * 100.0)) + "%"; };
    ThemedDialog::styleSliderTextBox (slider);
    // Set silently, and before the handlers exist, so opening the menu reports no change.
    slider.setValue (juce::jlimit (0.0f, 1.0f, initialVolume), juce::dontSendNotification);
    slider.onValueChange = [this]
    {
        const auto v = (float)slider.getValue();
        if (onChange)
            onChange (v);
        if (!dragging && onCommit)
            onCommit (v);
    };
    slider.onDragStart = [this] { dragging = true; };
    slider.onDragEnd = [this]
    {
        // Cleared before the commit, so a later change outside a drag commits again.
        dragging = false;
        if (onCommit)
            onCommit ((float)slider.getValue());
    };
    addAndMakeVisible (slider);
}

void MetronomeVolumeMenuItem::getIdealSize (int& width, int& height)
{
    width = 250;
    height = 26;
}

void MetronomeVolumeMenuItem::resized()
{
    auto area = getLocalBounds().reduced (6, 2);
    // At the ideal 250 by 26 the reduced area is 238 by 22: the label takes 52 and the slider 186.
    label.setBounds (area.removeFromLeft (juce::jmin (52, area.getWidth())));
    slider.setBounds (area);
}
} // namespace Virodad
