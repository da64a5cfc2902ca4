#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// The pixel size an icon is rendered at for a button of width x height at a
// combined display scale (limited to 0.5..8); each side rounded, at least 1.
juce::Point<int> sharpIconPixelSize (int width, int height, double scale) noexcept;

// An image button that renders its icon at the display's pixel density, so
// the icon stays sharp on scaled displays.
class SharpIconButton : public juce::ImageButton
{
public:
    struct StateLook
    {
        float opacity = 1.0f;
        juce::Colour overlay = juce::Colours::transparentBlack;
    };

    void setSourceImage (const juce::Image& image, StateLook normal, StateLook over, StateLook down);

    // Re-renders the icon when the button's pixel size changed (a resize, a
    // move to another display, a new source image).
    void refreshIconImages();

    juce::Point<int> renderedPixelSize() const noexcept { return lastPixelSize; }

    // Refreshes the icon for the display it paints on first, so a move to a
    // display of another scale draws sharp at once.
    void paint (juce::Graphics& g) override;
    // A new parent may put the button on a display of another scale.
    void parentHierarchyChanged() override;
    void resized() override;

private:
    double displayScale() const;

    juce::Image source;
    StateLook looks[3];
    juce::Point<int> lastPixelSize;
};
} // namespace Virodad
