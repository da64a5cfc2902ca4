#include "widgets/SlotFramePainters.h"

#include "theme/AppearanceChoices.h"
#include "theme/ThemePalette.h"

void paintSlotGradientBand (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour top,
                            juce::Colour bottom, float y1, float y2)
{
    if (area.isEmpty())
        return;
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
    float total = 0.0f;
    for (const auto& s : strips)
        total += juce::jmax (0.0f, s.weight);
    if (total > 0.0f)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (column, 3.0f);
        g.reduceClipRegion (clip);
        float y = column.getY();
        for (size_t i = 0; i < strips.size(); ++i)
        {
            const auto& s = strips[i];
            const float h = i + 1 == strips.size() ? column.getBottom() - y
                                                   : juce::jmax (0.0f, s.weight) * column.getHeight() / total;
            const juce::Rectangle<float> band (column.getX(), y, column.getWidth(), h);
            if (s.top == s.bottom || h <= 0.001f)
            {
                g.setColour (s.top);
                g.fillRect (band);
            }
            else
            {
                g.setGradientFill (juce::ColourGradient (s.top, 0.0f, band.getY(), s.bottom, 0.0f, band.getBottom(), false));
                g.fillRect (band);
            }
            y += h;
        }
        return;
    }
    if (Virodad::slotSidebarUsesGlobalColour())
    {
        g.setColour (Virodad::slotSidebarGlobalColour());
        g.fillRoundedRectangle (column, 3.0f);
        return;
    }
    auto top = accent.darker (0.2f);
    auto bottom = (second.isTransparent() ? accent.darker (0.5f) : second).darker (0.2f);
    if (selected)
    {
        top = top.brighter (0.15f);
        bottom = bottom.brighter (0.15f);
    }
    paintSlotGradientBand (g, column, 3.0f, top, bottom, column.getY(), column.getBottom());
}

void paintSlotTitle (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title, int columnWidth, int top,
                     int bottomMargin)
{
    const int length = bounds.getHeight() - top - bottomMargin;
    if (length <= 4 || title.isEmpty())
        return;
    // Reads upwards, centred in the sidebar column.
    const auto cx = (float) bounds.getX() + (float) columnWidth * 0.5f;
    const auto cy = (float) (bounds.getY() + top) + (float) length * 0.5f;
    juce::Graphics::ScopedSaveState save (g);
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, cx, cy));
    g.setColour (ThemePalette::instance().text.bright.withAlpha (0.9f));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawFittedText (title, juce::Rectangle<float> ((float) length, 16.0f).withCentre ({cx, cy}).toNearestInt(),
                      juce::Justification::centred, 1);
}

namespace
{
void paintFrame (juce::Graphics& g, juce::Rectangle<float> b, juce::Colour slotColour, bool selected, bool muted,
                 int columnWidth, int dividerTop, const std::vector<SlotColourStrip>& strips)
{
    const auto& p = ThemePalette::instance();
    const float alpha = muted ? 0.45f : 1.0f;
    g.setGradientFill (juce::ColourGradient (p.rack.top.withMultipliedAlpha (alpha), 0.0f, b.getY(),
                                             p.rack.bottom.withMultipliedAlpha (alpha), 0.0f, b.getBottom(), false));
    g.fillRoundedRectangle (b, 4.0f);

    const auto column = juce::Rectangle<float> (b.getX() + 2.0f, b.getY() + 2.0f,
                                                juce::jmin ((float) columnWidth, juce::jmax (0.0f, b.getWidth() - 4.0f)),
                                                juce::jmax (0.0f, b.getHeight() - 4.0f));
    paintSlotTitleColumn (g, column, slotColour, {}, selected, strips);
    if (muted)
    {
        g.setColour (juce::Colour (0x40000000));
        g.fillRoundedRectangle (column, 3.0f);
    }
    if (dividerTop > 0 && b.getWidth() > (float) columnWidth)
    {
        g.setColour (p.border.divider);
        g.drawHorizontalLine ((int) b.getY() + dividerTop, b.getX() + (float) columnWidth, b.getRight() - 2.0f);
    }
    g.setColour (selected ? p.accent.primary : juce::Colour (0xff3a3a3a));
    g.drawRoundedRectangle (b, 4.0f, selected ? 1.5f : 1.0f);
}
} // namespace

void paintSlotFrame (juce::Graphics& g, juce::Rectangle<float> b, juce::Colour slotColour, bool selected, bool muted,
                     int columnWidth, const std::vector<SlotColourStrip>& strips)
{
    paintFrame (g, b, slotColour, selected, muted, columnWidth, -1, strips);
}

void paintSlotFrameWithDivider (juce::Graphics& g, juce::Rectangle<float> b, juce::Colour slotColour, bool selected,
                                bool muted, int columnWidth, int dividerTop, const std::vector<SlotColourStrip>& strips)
{
    paintFrame (g, b, slotColour, selected, muted, columnWidth, dividerTop, strips);
}
