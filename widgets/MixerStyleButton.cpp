/*
 * Paints in layers: the fill for the toggle state, a wash under the mouse, then that state's image
 * or the button text.
 */
#include "widgets/MixerStyleButton.h"

MixerStyleButton::MixerStyleButton (juce::Colour on, const juce::String& name) : juce::Button (name), onColour (on)
{
    setClickingTogglesState (true);
}

void MixerStyleButton::paintButton (juce::Graphics& g, bool mouseOver, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool on = getToggleState();
    g.setColour (on ? onColour : offColour);
    g.fillRoundedRectangle (bounds, 2.0f);
    if (mouseOver)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRoundedRectangle (bounds, 2.0f);
    }
    const auto& image = on ? onImage : offImage;
    // Both images must be valid; with one missing, both states show text, so a toggle never swaps
    // picture for words.
    if (onImage.isValid() && offImage.isValid() && image.isValid())
    {
        // 0.3 px is left free on each side; jmax keeps a tiny button's size from going negative.
        const auto area = bounds.withSizeKeepingCentre (juce::jmax (0.0f, bounds.getWidth() - 0.6f),
                                                        juce::jmax (0.0f, bounds.getHeight() - 0.6f));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (image, area, juce::RectanglePlacement::centred);
        return;
    }
    g.setColour (on ? onTextColour : offTextColour);
    g.setFont (11.5f);
    g.drawText (getButtonText(), bounds, juce::Justification::centred, true);
}
