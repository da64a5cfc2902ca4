/*
 * Declares the selector as a nested class of ColorPickerPopup, driven by two callbacks. Controls
 * and pickers share one current colour, and the flags at the end tell user edits from refreshes
 * and a committed close from a cancelled one. The accessors hand out the live controls, so changes
 * made through them act on the popup itself.
 */
#pragma once

#include "widgets/ColorPickerPopup.h"

// The free colour selector: saturation/value square, hue bar, R G B A
// sliders, hex field and preview. Every change previews live; "Use Color"
// commits, and any other way of closing previews the starting colour again.
class ColorPickerPopup::CustomColorSelectorPopup : public juce::Component
{
public:
    CustomColorSelectorPopup (juce::Colour initial, std::function<void (juce::Colour)> onPreview,
                              std::function<void (juce::Colour)> onUse);
    ~CustomColorSelectorPopup() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    void applyHexText();
    void applyColour (juce::Colour colour);
    void useColour();

    juce::Colour getCurrentColour() const noexcept { return currentColour; }
    float getHue() const noexcept { return hue; }
    juce::TextEditor& getHexField() noexcept { return hexField; }
    // The channel runs from 0 to 3 in the order R, G, B, A and is not checked.
    juce::Slider& getSlider (int channel) noexcept { return *sliders[(size_t) channel]; }
    juce::Rectangle<int> getSquareArea() const noexcept { return squareArea; }
    juce::Rectangle<int> getHueArea() const noexcept { return hueArea; }
    juce::TextButton& getUseButton() noexcept { return useButton; }

private:
    void configureSlider (juce::Slider& slider);
    void applyHsv();
    void updateControls();
    void pickFromSquare (juce::Point<int> p);
    void pickFromHue (juce::Point<int> p);

    juce::Label previewLabel, hexLabel, rLabel, gLabel, bLabel, aLabel;
    juce::TextEditor hexField;
    juce::Slider rSlider, gSlider, bSlider, aSlider;
    // The order must match the row labels in resized().
    std::array<juce::Slider*, 4> sliders{&rSlider, &gSlider, &bSlider, &aSlider};
    juce::TextButton useButton;
    // Destroyed before the controls above, so the destructor detaches it from them first.
    CustomLookAndFeel lookAndFeel;
    juce::Colour initialColour, currentColour;
    juce::Image squareImage, hueImage;
    juce::Rectangle<int> previewArea, squareArea, hueArea;
    // Lies outside 0..1, so the first paint cannot mistake the square for up to date.
    float imageHue = -1.0f;
    float hue = 0.0f, saturation = 0.0f, value = 0.0f;
    bool draggingSquare = false, draggingHue = false, updating = false, committed = false;
    std::function<void (juce::Colour)> onPreview, onUse;
};
