/*
 * Lays out, paints and hit-tests a grid of swatches, and hands a picked one to onColourChosen
 * before closing the call-out around it. The custom button takes another path: it closes the grid
 * and, in a later message, opens the free selector in a new call-out, wired to copies of the same
 * callbacks. Swatches are addressed by their position in the list, row by row, and -1 stands for
 * no swatch throughout.
 */
#include "widgets/ColorPickerPopup.h"

#include "theme/ThemePalette.h"
#include "widgets/CustomColorSelectorPopup.h"

#include <cmath>

namespace
{
// A 32 px cell holds a 28 px swatch with 2 px around it, and the cells start 6 px in from the
// edge. That gives the offset of 8 in swatchBounds() and of 6 in hitTestSwatch(); the two must
// change together.
constexpr int cell = 32;
constexpr int swatchSide = 28;

void dismissEnclosingCallOut (juce::Component& c)
{
    // A component that is not inside a call-out is left as it is.
    if (auto* box = c.findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
} // namespace

ColorPickerPopup::CalloutLookAndFeel& ColorPickerPopup::CalloutLookAndFeel::instance()
{
    // A box does not own its look, so the one shared instance is static and outlives the boxes
    // that use it.
    static CalloutLookAndFeel look;
    return look;
}

void ColorPickerPopup::CalloutLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g,
                                                                     const juce::Path& outline, juce::Image&)
{
    g.setColour (juce::Colour (0xff101010));
    g.fillPath (outline);
    g.setColour (juce::Colour (0xff2d2d2d));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void launchColourCallOut (std::unique_ptr<juce::Component> content, juce::Rectangle<int> screenArea)
{
    // With no parent component the box goes on the desktop, which is why the area is in screen
    // coordinates. The box takes over the content and deletes itself after it closes.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), screenArea, nullptr);
    box.setLookAndFeel (&ColorPickerPopup::CalloutLookAndFeel::instance());
}

ColorPickerPopup::ColorPickerPopup (const std::vector<juce::Colour>& colours, int columnCount, bool withCustom)
    : swatches (colours), columns (juce::jmax (1, columnCount)), showCustomButton (withCustom)
{
    // Rounds up, so a part-filled row gets its full height. 24 colours in 6 columns make 4 rows
    // and a size of 204 x 140, or 204 x 174 with the custom button; a 25th colour adds a row.
    // `columns` is at least 1, so the division holds.
    const int rows = (int) std::ceil ((double) swatches.size() / columns);
    setSize (columns * cell + 12, rows * cell + 12 + (showCustomButton ? 34 : 0));
    if (showCustomButton)
    {
        const auto label = ThemePalette::instance().text.label;
        customButton.setButtonText (juce::translate ("Custom..."));
        customButton.setTooltip (juce::translate ("Pick a colour that is not on the palette."));
        customButton.setLookAndFeel (&lookAndFeel);
        customButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1a1a1a));
        customButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff1a1a1a));
        customButton.setColour (juce::TextButton::textColourOffId, label);
        customButton.setColour (juce::TextButton::textColourOnId, label);
        customButton.onClick = [this] { launchCustomColourSelector(); };
        addAndMakeVisible (customButton);
    }
}

ColorPickerPopup::~ColorPickerPopup()
{
    // The button points at `lookAndFeel`, which is declared after it and so destroyed first; the
    // link has to be cut before either goes.
    customButton.setLookAndFeel (nullptr);
}

void ColorPickerPopup::setSelectedColour (juce::Colour colour)
{
    selectedColour = colour;
    // With equal swatches the first one is marked. A colour outside the grid marks none, but stays
    // in `selectedColour` as the start colour of the custom selector.
    selectedIndex = -1;
    for (size_t i = 0; i < swatches.size(); ++i)
        if (swatches[i].getARGB() == colour.getARGB())
        {
            selectedIndex = (int) i;
            break;
        }
    repaint();
}

juce::Rectangle<int> ColorPickerPopup::swatchBounds (int index, int columnCount)
{
    // Index 7 in 6 columns is column 1 of row 1, at (40, 40).
    return {(index % columnCount) * cell + 8, (index / columnCount) * cell + 8, swatchSide, swatchSide};
}

int ColorPickerPopup::hitTestSwatch (juce::Point<float> position) const
{
    // Works on whole cells, so the gaps between swatches count as hits too. With 6 columns, (45,
    // 45) becomes (39, 39), column 1 of row 1, index 7.
    const int x = (int) position.x - 6, y = (int) position.y - 6;
    if (x < 0 || y < 0)
        return -1;
    const int column = x / cell;
    if (column >= columns)
        return -1;
    const int index = column + columns * (y / cell);
    // Catches the unfilled end of the last row, the area below the grid and an empty list.
    return index < (int) swatches.size() ? index : -1;
}

void ColorPickerPopup::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101010));
    for (int i = 0; i < (int) swatches.size(); ++i)
    {
        const auto r = swatchBounds (i, columns).toFloat();
        g.setColour (swatches[(size_t) i]);
        g.fillRoundedRectangle (r, 3.0f);
        if (i == hoveredIndex)
        {
            g.setColour (juce::Colours::white);
            g.drawRoundedRectangle (r, 3.0f, 2.0f);
        }
        if (i == selectedIndex)
        {
            // Drawn inside the hover ring, so a swatch that is both hovered and selected shows
            // both.
            g.setColour (juce::Colours::white);
            g.drawRoundedRectangle (r.reduced (3.0f), 2.0f, 1.5f);
        }
    }
}

void ColorPickerPopup::resized()
{
    if (!showCustomButton)
        return;
    auto bounds = getLocalBounds();
    // In a 174 px high popup the strip starts at y 146, clear of the last swatch row, which ends
    // at 132.
    const auto strip = bounds.removeFromBottom (juce::jmin (bounds.getHeight(), 28));
    customButton.setBounds (juce::Rectangle<int> (78, 22).withCentre (strip.getCentre()));
}

void ColorPickerPopup::mouseMove (const juce::MouseEvent& e)
{
    const int hit = hitTestSwatch (e.position);
    if (hit != hoveredIndex)
    {
        hoveredIndex = hit;
        repaint();
    }
}

void ColorPickerPopup::mouseExit (const juce::MouseEvent&)
{
    if (hoveredIndex >= 0)
    {
        hoveredIndex = -1;
        repaint();
    }
}

void ColorPickerPopup::mouseDown (const juce::MouseEvent& e)
{
    const int hit = hitTestSwatch (e.position);
    if (hit < 0)
        return;
    selectedIndex = hit;
    selectedColour = swatches[(size_t) hit];
    if (onColourChosen)
        onColourChosen (hit, selectedColour);
    dismissEnclosingCallOut (*this);
}

void ColorPickerPopup::launchCustomColourSelector()
{
    // Everything the later message needs is copied here, before the dismissal, because the popup
    // may be deleted by the time it runs; the lambda must not capture `this`.
    const auto bounds = getScreenBounds();
    const auto colour = selectedColour;
    const int index = selectedIndex;
    auto preview = onColourPreview;
    auto chosen = onColourChosen;
    dismissEnclosingCallOut (*this);
    juce::MessageManager::callAsync (
        [bounds, colour, index, preview, chosen]
        {
            auto selector = std::make_unique<CustomColorSelectorPopup> (
                colour,
                [colour, index, preview] (juce::Colour c)
                {
                    // Going back to the start colour reports its old index again. If swatch 3 was
                    // selected, previewing its colour gives 3 and any other colour gives -1.
                    if (preview)
                        preview (c.getARGB() == colour.getARGB() ? index : -1, c);
                },
                [chosen] (juce::Colour c)
                {
                    if (chosen)
                        chosen (-1, c);
                });
            launchColourCallOut (std::move (selector), bounds);
        });
}
