/*
 * Paints a rack slot's frame in layers: body gradient, outline, title column, an optional divider
 * line and, when muted, a dark cover. Both public frame functions call one shared painter, where a
 * negative divider position means no divider. The title column is filled from strips, a global
 * colour or an accent gradient, in that order of preference. The title text is a separate call and
 * has to come after the frame, which would otherwise paint over it.
 */
#include "widgets/SlotFramePainters.h"

#include "theme/AppearanceChoices.h"
#include "theme/ThemePalette.h"

void paintSlotGradientBand (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour top,
                            juce::Colour bottom, float y1, float y2)
{
    if (area.isEmpty())
        return;
    // A gradient without length has no direction, hence the flat colour. y1 and y2 need not match
    // the area: an area from 0 to 20 with a gradient from 0 to 40 ends halfway between the
    // colours.
    if (std::abs (y2 - y1) > 0.001f)
        g.setGradientFill (juce::ColourGradient (top, area.getCentreX(), y1, bottom, area.getCentreX(), y2, false));
    else
        g.setColour (top.interpolatedWith (bottom, 0.5f));
    g.fillRoundedRectangle (area, cornerRadius);
}

void paintSlotTitleColumn (juce::Graphics& g, juce::Rectangle<float> column, juce::Colour accent, juce::Colour second,
                           bool selected, const std::vector<SlotColourStrip>& strips)
{
    if (column.isEmpty())
        return;
    // Negative weights count as zero. When nothing is left, as with no strips at all, the column
    // falls through to the global colour or the accent.
    float total = 0.0f;
    for (const auto& s : strips)
        total += juce::jmax (0.0f, s.weight);
    if (total > 0.0f)
    {
        // The strips are plain rectangles, so the column's round corners come from this clip; the
        // saved state takes it off again on return.
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (column, 3.0f);
        g.reduceClipRegion (clip);
        float y = column.getY();
        for (size_t i = 0; i < strips.size(); ++i)
        {
            const auto& s = strips[i];
            // The last strip takes whatever height remains, so rounding leaves no gap at the
            // bottom. Weights 1, 1 and 2 in a column 80 high give 20, 20 and the remaining 40.
            const float h = i + 1 == strips.size() ? column.getBottom() - y
                                                   : juce::jmax (0.0f, s.weight) * column.getHeight() / total;
            const juce::Rectangle<float> band (column.getX(), y, column.getWidth(), h);
            // One flat colour does for equal ends and for a strip too thin to hold a gradient.
            if (s.top == s.bottom || h <= 0.001f)
            {
                g.setColour (s.top);
                g.fillRect (band);
            }
            else
            {
                g.setGradientFill (
                    juce::ColourGradient (s.top, 0.0f, band.getY(), s.bottom, 0.0f, band.getBottom(), false));
                g.fillRect (band);
            }
            y += h;
        }
        return;
    }
    // Like the strips, the global colour looks the same whether the slot is selected or not.
    if (Virodad::slotSidebarUsesGlobalColour())
    {
        g.setColour (Virodad::slotSidebarGlobalColour());
        g.fillRoundedRectangle (column, 3.0f);
        return;
    }
    auto top = accent.darker (0.2f);
    // A transparent second colour means none was given. Both ends are darkened by 0.2 in either
    // case.
    auto bottom = (second.isTransparent() ? accent.darker (0.5f) : second).darker (0.2f);
    if (selected)
    {
        top = top.brighter (0.15f);
        bottom = bottom.brighter (0.15f);
    }
    paintSlotGradientBand (g, column, 3.0f, top, bottom, column.getY(), column.getBottom());
}

void paintSlotTitle (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title, int columnWidth,
                     int top, int bottomMargin)
{
    if (title.isEmpty())
        return;
    // The length left for the text, with 2 pixels spare at both ends. A height of 100 with top 20
    // and bottomMargin 6 gives 100 - 6 - 2 - 22 = 70, so cy lies 22 + 35 = 57 below the top.
    const int free = std::max (0, bounds.getHeight() - bottomMargin - 2 - (top + 2));
    // Reads upwards, centred in the sidebar column.
    const auto cx = (float)bounds.getX() + (float)columnWidth * 0.5f + 2.0f;
    const auto cy = (float)(bounds.getY() + top + 2) + (float)free * 0.5f;
    juce::Graphics::ScopedSaveState save (g);
    // A quarter turn anticlockwise about the text's centre, so the box below is laid out as if
    // horizontal: its width runs along the column and its height across it.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, cx, cy));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (13.0f).withExtraKerningFactor (0.08f));
    const auto box =
        juce::Rectangle<float> ((float)std::max (0, free - 10), (float)(columnWidth - 4)).withCentre ({cx, cy});
    g.drawText (title, box, juce::Justification::centred, true);
}

namespace
{
void paintFrame (juce::Graphics& g, juce::Rectangle<float> b, juce::Colour slotColour, bool selected, bool muted,
                 int columnWidth, int dividerTop, juce::Colour second, const std::vector<SlotColourStrip>& strips)
{
    if (b.isEmpty())
        return;
    const auto& p = ThemePalette::instance();
    const auto top = selected ? p.rack.top.brighter (0.08f) : p.rack.top;
    const auto bottom = selected ? p.rack.bottom.brighter (0.08f) : p.rack.bottom;
    g.setGradientFill (juce::ColourGradient (top, 0.0f, b.getY(), bottom, 0.0f, b.getBottom(), false));
    g.fillRoundedRectangle (b, 4.0f);
    g.setColour (juce::Colour (selected ? 0xffe0e0e0 : 0xff464646));
    g.drawRoundedRectangle (b, 4.0f, 1.0f);

    // The column sits 2 pixels inside the frame; the limit keeps its height from going negative in
    // a very low slot.
    const auto column = juce::Rectangle<float> (b.getX() + 2.0f, b.getY() + 2.0f, (float)columnWidth,
                                                juce::jmax (0.0f, b.getHeight() - 4.0f));
    paintSlotTitleColumn (g, column, slotColour, second, selected, strips);
    const bool divided = dividerTop >= 0;
    if (divided)
    {
        g.setColour (juce::Colour (0xff252525));
        // A thin vertical line along the column's right edge, below the header. With a height of
        // 100 and dividerTop 20 it starts at 24 and is 100 - 4 - 24 = 72 long.
        g.fillRect (b.getX() + (float)columnWidth + 2.0f, b.getY() + (float)dividerTop + 4.0f, 1.0f,
                    juce::jmax (0.0f, b.getHeight() - 4.0f - ((float)dividerTop + 4.0f)));
    }
    if (muted)
    {
        // With a divider the cover leaves the title column alone.
        const auto cover = divided
                               ? juce::Rectangle<float> (b.getX() + (float)columnWidth + 2.0f, b.getY() + 2.0f,
                                                         juce::jmax (0.0f, b.getWidth() - (float)columnWidth - 4.0f),
                                                         juce::jmax (0.0f, b.getHeight() - 4.0f))
                               : b.reduced (2.0f);
        // Black at about a quarter opacity, drawn last so that it dims what lies beneath.
        g.setColour (juce::Colour (0x40000000));
        g.fillRoundedRectangle (cover, 3.0f);
    }
}
} // namespace

void paintSlotFrame (juce::Graphics& g, juce::Rectangle<float> b, juce::Colour slotColour, bool selected, bool muted,
                     int columnWidth, juce::Colour second, const std::vector<SlotColourStrip>& strips)
{
    paintFrame (g, b, slotColour, selected, muted, columnWidth, -1, second, strips);
}

void paintSlotFrameWithDivider (juce::Graphics& g, juce::Rectangle<float> b, juce::Colour slotColour, bool selected,
                                bool muted, int columnWidth, int dividerTop, juce::Colour second,
                                const std::vector<SlotColourStrip>& strips)
{
    paintFrame (g, b, slotColour, selected, muted, columnWidth, dividerTop, second, strips);
}
