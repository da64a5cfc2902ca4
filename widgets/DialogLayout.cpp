/*
 * Builds and places the common parts of a dialog page. Both public set-up functions share one
 * helper and differ in the style applied afterwards. The row functions cut their space from a
 * rectangle, so the order of calls decides the order on screen, and each cut is limited to what is
 * left. The two measuring functions give sizes for texts whose length is not known beforehand.
 */
#include "widgets/DialogLayout.h"

#include "widgets/ThemedDialogStyles.h"

#include <cmath>

namespace Virodad::ThemedDialog
{
namespace
{
void setupButton (juce::Component& owner, juce::TextButton& button, const juce::String& text,
                  const juce::String& componentId, std::function<void()> onClick)
{
    owner.addAndMakeVisible (button);
    button.setButtonText (text);
    // With an empty id the button keeps the component ID, title and name it already has.
    if (componentId.isNotEmpty())
    {
        button.setComponentID (componentId);
        button.setTitle (componentId);
        button.setName (componentId);
    }
    button.onClick = std::move (onClick);
}
} // namespace

void setupPrimaryButton (juce::Component& owner, juce::TextButton& button, const juce::String& text,
                         const juce::String& componentId, std::function<void()> onClick)
{
    setupButton (owner, button, text, componentId, std::move (onClick));
    stylePrimaryButton (button);
}

void setupSecondaryButton (juce::Component& owner, juce::TextButton& button, const juce::String& text,
                           const juce::String& componentId, std::function<void()> onClick)
{
    setupButton (owner, button, text, componentId, std::move (onClick));
    styleSecondaryButton (button);
}

int measureButtonWidth (const juce::Font& font, const juce::Button& button)
{
    const int textWidth = (int) std::ceil (font.getStringWidthFloat (button.getButtonText()));
    // A text 60.3 pixels wide is rounded up to 61 and gives 85; one of 40 would give 64 and is
    // raised to 78.
    return juce::jmax (78, textWidth + 24);
}

juce::Rectangle<int> layoutButtonRow (juce::Rectangle<int> area, juce::Button& button, juce::Button* second)
{
    const juce::Font font (12.0f);
    const int rowHeight = juce::jmin (area.getHeight(), 22);
    auto row = area.removeFromBottom (rowHeight);
    // Space is taken from the right, so the second button has to be placed first to end up
    // outermost.
    if (second != nullptr)
    {
        second->setBounds (row.removeFromRight (juce::jmin (row.getWidth(), measureButtonWidth (font, *second))));
        row.removeFromRight (juce::jmin (row.getWidth(), 8));
    }
    button.setBounds (row.removeFromRight (juce::jmin (row.getWidth(), measureButtonWidth (font, button))));
    area.removeFromBottom (juce::jmin (area.getHeight(), 8));
    return area;
}

void placeRowFromTop (juce::Rectangle<int>& area, juce::Component& component, int height)
{
    component.setBounds (area.removeFromTop (juce::jmin (height, area.getHeight())));
    area.removeFromTop (juce::jmin (4, area.getHeight()));
}

int measureMessageHeight (const juce::String& text, int width, int minimumHeight)
{
    // A default label supplies the border, so the wrap width matches a label whose border was not
    // changed.
    const juce::Label reference;
    const auto border = reference.getBorderSize();
    const juce::Font font (13.0f);
    const int lineHeight = juce::jmax (1, juce::roundToInt (font.getHeight()));
    const float usable = (float) juce::jmax (1, width - border.getLeft() - border.getRight());
    juce::StringArray lines;
    lines.addLines (text);
    int total = 0;
    for (const auto& line : lines)
    {
        // A blank line has no glyphs to measure but still takes up a line.
        if (line.trim().isEmpty())
        {
            ++total;
            continue;
        }
        // Laid out as the label draws it, which also breaks a word longer than
        // the width (a file path) rather than letting it run past the edge.
        juce::GlyphArrangement glyphs;
        glyphs.addJustifiedText (font, line, 0.0f, 0.0f, usable, juce::Justification::topLeft);
        const auto height = glyphs.getBoundingBox (0, -1, false).getHeight();
        total += juce::jmax (1, juce::roundToInt (height / (float) lineHeight));
    }
    if (lines.isEmpty())
        total = 1;
    // With a line height of 13, two lines and a border of 1 above and below, this gives 1 + 26 + 1
    // + 6 = 34.
    return juce::jmax (minimumHeight, border.getTop() + lineHeight * total + border.getBottom() + 6);
}
} // namespace Virodad::ThemedDialog
