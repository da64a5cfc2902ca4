/*
 * Shows one colour as a patch and, on a mouse press, opens the swatch grid in a call-out. Both
 * grid callbacks are wrapped, so a preview or a choice first updates and repaints the button and
 * then goes on to the button's own callback of the same name. The call-out owns the grid, and the
 * wrappers hold just a weak pointer back to the button.
 */
#include "widgets/ColorPickerButton.h"

// `colour` reads the member `swatches`, since the parameter is already moved from; `swatches` must
// therefore stay declared before `colour`.
ColorPickerButton::ColorPickerButton (std::vector<juce::Colour> colours, bool withCustom, int columnCount)
    : swatches (std::move (colours)), showCustomButton (withCustom), columns (columnCount),
      colour (swatches.empty() ? juce::Colour (0xff0000ff) : swatches.front())
{
}

void ColorPickerButton::setColour (juce::Colour c)
{
    selectedIndex = -1;
    colour = c;
    repaint();
}

void ColorPickerButton::mouseDown (const juce::MouseEvent&)
{
    showPopup();
}

ColorPickerPopup* ColorPickerButton::showPopup()
{
    auto popup = std::make_unique<ColorPickerPopup> (swatches, columns, showCustomButton);
    popup->setSelectedColour (colour);
    // The call-out can outlive the button, so each wrapper call looks the button up again and does
    // nothing once it is gone.
    juce::Component::SafePointer<ColorPickerButton> safe (this);
    auto relay = [safe] (bool preview)
    {
        return [safe, preview] (int index, juce::Colour c)
        {
            auto* button = safe.getComponent();
            if (button == nullptr)
                return;
            if (index >= 0)
                button->selectedIndex = index;
            button->colour = c;
            button->repaint();
            auto& forward = preview ? button->onColourPreview : button->onColourChosen;
            if (forward)
                forward (index, c);
        };
    };
    popup->onColourPreview = relay (true);
    popup->onColourChosen = relay (false);
    // Taken before the move, which leaves `popup` empty.
    auto* shown = popup.get();
    launchColourCallOut (std::move (popup), getScreenBounds());
    return shown;
}

void ColorPickerButton::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (colour);
    g.fillRoundedRectangle (bounds.withSizeKeepingCentre (juce::jmax (0.0f, bounds.getWidth() - 6.0f),
                                                          juce::jmax (0.0f, bounds.getHeight() - 6.0f)),
                            2.0f);
    g.setColour (juce::Colour (0xff383838));
    g.drawRoundedRectangle (bounds, 3.0f, 1.0f);
}
