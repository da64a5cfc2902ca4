/*
 * Builds the standard colour list, opens a picker of it and paints the small patch that can lead
 * there. The picker is the shared swatch grid, launched through the popup host instead of
 * launchColourCallOut(), so its look is applied here. Just the final choice is passed on, reduced
 * to its ARGB value.
 */
#include "widgets/ColourSwatch.h"

#include "widgets/ColorPickerPopup.h"
#include "widgets/tutorial/TutorialPopupHost.h"

#include <algorithm>

namespace Virodad
{
std::vector<juce::Colour> standardSwatchColours (const std::vector<juce::Colour>& extras)
{
    static const juce::uint32 fixed[] = {0xffd94f4f, 0xffe0763d, 0xffe5ad3a, 0xffd6d055, 0xff9cc65a, 0xff58b96f,
                                         0xff4cb59f, 0xff4aa8c7, 0xff4c86d8, 0xff666fd1, 0xff8d67c7, 0xffb462b8,
                                         0xffd66ea9, 0xffc7778a, 0xff9d808f, 0xff7f8898, 0xff6d7f8e, 0xff8c8f6e,
                                         0xffb18f58, 0xffba7653, 0xff4e9c8c, 0xff5a85a8, 0xff8b7aa9, 0xffa9787f};
    std::vector<juce::Colour> colours;
    for (const auto argb : fixed)
        colours.emplace_back (argb);
    // The search runs over the growing result, so an extra that repeats a fixed colour or an
    // earlier extra is dropped, and the fixed colours keep their positions.
    for (const auto& extra : extras)
        if (std::find (colours.begin(), colours.end(), extra) == colours.end())
            colours.push_back (extra);
    return colours;
}

void showSwatchColourPicker (juce::Rectangle<int> screenArea, juce::uint32 preselect,
                             std::function<void (juce::uint32)> onChosen)
{
    auto picker = std::make_unique<ColorPickerPopup> (standardSwatchColours(), 6, true);
    if (preselect != 0)
        picker->setSelectedColour (juce::Colour (preselect));
    // onColourPreview stays unset, so moves in the custom selector are not reported; its final
    // colour arrives here like a picked swatch, with the index ignored.
    picker->onColourChosen = [onChosen = std::move (onChosen)] (int, juce::Colour chosen)
    {
        if (onChosen)
            onChosen (chosen.getARGB());
    };
    // The host may return no box, and then there is nothing to style.
    if (auto* box = TutorialPopupHost::launchCallOutBox (std::move (picker), screenArea))
        box->setLookAndFeel (&ColorPickerPopup::CalloutLookAndFeel::instance());
}

void Swatch::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (colour));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    // The half-pixel inset puts the 1 px outline on whole pixels inside the bounds; the lower
    // limit of 0 keeps the size from going negative in a tiny component.
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, std::max (0.0f, bounds.getWidth() - 1.0f),
                            std::max (0.0f, bounds.getHeight() - 1.0f), 3.0f, 1.0f);
}

void Swatch::mouseUp (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
} // namespace Virodad
