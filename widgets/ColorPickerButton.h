#pragma once

#include "widgets/ColorPickerPopup.h"

// A small swatch that opens the colour grid under itself and keeps showing
// the chosen colour. Message thread.
class ColorPickerButton : public juce::Component
{
public:
    ColorPickerButton (std::vector<juce::Colour> swatches, bool showCustomButton, int columns);

    void setColour (juce::Colour colour);
    juce::Colour getColour() const noexcept { return colour; }
    int getSelectedIndex() const noexcept { return selectedIndex; }

    // Opens the grid; the popup it made (for tests), owned by its call-out.
    ColorPickerPopup* showPopup();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    ColorPickerPopup::Callback onColourPreview;
    ColorPickerPopup::Callback onColourChosen;

private:
    std::vector<juce::Colour> swatches;
    bool showCustomButton;
    int columns;
    int selectedIndex = 0;
    juce::Colour colour;
};
