/*
 * Measures chord chips and paints them in two steps, background and then text, both deriving their
 * colour from the same accent fill. measureChip must run first with the same style, because
 * paintChipText trusts the stored widths to decide whether the detail fits. The detail is shown
 * whole or left out.
 */
#include "editors/pianoroll/harmony/HarmonyChips.h"

#include "Common/SharedConstants.h"
#include "theme/ThemePalette.h"

#include <cmath>

namespace Virodad::Harmony
{
namespace
{
int widthOf (const juce::Font& font, const juce::String& text)
{
    // Rounded up so the whole-pixel width is never narrower than the measured text.
    return text.isEmpty() ? 0 : (int)std::ceil (font.getStringWidthFloat (text));
}

juce::Colour chipFill (bool dimmed)
{
    auto colour = ThemePalette::instance().accent.primary;
    return dimmed ? colour.withMultipliedAlpha (0.55f) : colour;
}
} // namespace

ChipLabel measureChip (const juce::String& text, const juce::String& detail, const ChipStyle& style)
{
    ChipLabel label{text, detail, widthOf (style.labelFont, text), widthOf (style.detailFont, detail), 0};
    // Measured as one string in the label font because the single-line layout draws it that way;
    // the other layout uses detailWidth.
    label.combinedWidth =
        detail.isNotEmpty() ? widthOf (style.labelFont, text + chordChipSeparator + detail) : label.textWidth;
    return label;
}

void paintChipBackground (juce::Graphics& g, juce::Rectangle<int> bounds, const ChipStyle& style, bool dimmed,
                          bool leftSeparator, bool rightSeparator)
{
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
        return;
    g.setColour (chipFill (dimmed));
    if (style.cornerRadius > 0.0f)
        g.fillRoundedRectangle (bounds.toFloat(), style.cornerRadius);
    else
        g.fillRect (bounds);
    if (dimmed)
        return;

    // Separators stop short of the rounded corners: height 20 with radius 3 gives a 14-pixel line.
    auto r = (int)style.cornerRadius;
    auto height = std::max (bounds.getHeight() - 2 * r, 1);
    g.setColour (juce::Colour (0xff111111));
    if (leftSeparator)
        g.fillRect (bounds.getX(), bounds.getY() + r, 1, height);
    // Chips under 3 pixels wide skip this edge, so the line does not swallow the fill.
    if (rightSeparator && bounds.getWidth() >= 3)
        g.fillRect (bounds.getRight() - 1, bounds.getY() + r, 1, height);
}

void paintChipText (juce::Graphics& g, juce::Rectangle<int> bounds, const ChipLabel& label, const ChipStyle& style,
                    bool dimmed, bool showDetail)
{
    if (label.text.isEmpty() || bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
        return;
    auto colour = chipFill (dimmed).contrasting (0.82f).withAlpha (dimmed ? 0.75f : 1.0f);
    g.setColour (colour);
    showDetail = showDetail && label.detail.isNotEmpty();
    auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    if (style.layout == 0)
    {
        auto labelWidth = std::min (std::max (w - 6, 0), label.textWidth + 12);
        g.setFont (style.labelFont);
        g.drawFittedText (label.text, x + 3, y, labelWidth, h, juce::Justification::centred, 1, 0.7f);
        auto detailArea = std::max (w - 12, 0);
        // Needs a 10-pixel gap after the label box. At width 80 with a 20-pixel label the box is
        // 32 wide, so a detail of up to 29 pixels fits.
        if (showDetail && x + 3 + labelWidth + 10 + label.detailWidth <= x + 6 + detailArea)
        {
            g.setFont (style.detailFont);
            g.drawText (label.detail, x + 6, y, detailArea, h, juce::Justification::centredRight, false);
        }
        return;
    }

    // Chips narrower than 18 pixels stay blank in this layout.
    auto available = w - 6;
    if (available < 12)
        return;
    auto line = showDetail && label.combinedWidth <= available ? label.text + chordChipSeparator + label.detail
                                                               : label.text;
    g.setFont (style.labelFont);
    g.drawText (line, x + 4, y, available, h, juce::Justification::centredLeft, false);
}
} // namespace Virodad::Harmony
