#pragma once

#include "theme/CustomLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The swatch grid that picks a colour in a call-out box, with an optional
// "Custom..." button that swaps the grid for the free colour selector.
// Callbacks get the swatch index, or -1 for a colour from elsewhere.
// Message thread.
class ColorPickerPopup : public juce::Component
{
public:
    using Callback = std::function<void (int index, juce::Colour colour)>;

    class CustomColorSelectorPopup;

    // The look of every call-out that shows a colour picker.
    class CalloutLookAndFeel : public CustomLookAndFeel
    {
    public:
        static CalloutLookAndFeel& instance();
        void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
        int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 1; }
    };

    ColorPickerPopup (const std::vector<juce::Colour>& swatches, int columns, bool showCustomButton);
    ~ColorPickerPopup() override;

    void setSelectedColour (juce::Colour colour);
    void launchCustomColourSelector();

    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getHoveredIndex() const noexcept { return hoveredIndex; }
    int hitTestSwatch (juce::Point<float> position) const;
    static juce::Rectangle<int> swatchBounds (int index, int columns);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    Callback onColourPreview;
    Callback onColourChosen;

    juce::TextButton& getCustomButton() noexcept { return customButton; }

private:
    std::vector<juce::Colour> swatches;
    int columns;
    int selectedIndex = 0;
    int hoveredIndex = -1;
    juce::Colour selectedColour{juce::Colours::white};
    bool showCustomButton;
    juce::TextButton customButton;
    CustomLookAndFeel lookAndFeel;
};

// Shows a picker in a call-out over a screen area, with the picker's look.
void launchColourCallOut (std::unique_ptr<juce::Component> content, juce::Rectangle<int> screenArea);
