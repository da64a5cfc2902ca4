/*
 * Shows one clickable chip per plug-in type and keeps the set of labels switched off.
 * setAvailableTypes decides which chips exist; the hidden set is kept apart from it, so a label
 * stays hidden while no chip shows it. Hit tests and drawing both take their places from
 * chipBounds, so they agree on where a chip lies. A click changes the set and then calls onChange;
 * setHiddenTypes changes it without that call.
 */
#include "widgets/PluginTypeFilter.h"

#include "Common/DeviceStarKey.h"
#include "Common/PluginFormatName.h"
#include "theme/ThemePalette.h"

#include <cmath>

namespace Virodad
{
PluginTypeFilter::PluginTypeFilter()
{
    setTooltip (juce::translate ("Click a type to hide or show it."));
}

const juce::StringArray& PluginTypeFilter::knownTypes()
{
    // This is both the chips' order from left to right and the order of the saved text.
    static const juce::StringArray known{"Internal", "VST3", "CLAP", "LV2", "AU"};
    return known;
}

const juce::Font& PluginTypeFilter::chipFont()
{
    static const juce::Font font (10.5f);
    return font;
}

juce::String PluginTypeFilter::typeLabelForPath (bool isBuiltIn, const juce::String& path)
{
    if (isBuiltIn)
        return "Internal";
    // The chips take "audiounit:" in any case; the rest is the format name.
    if (path.startsWithIgnoreCase ("AudioUnit:"))
        return "AU";
    return pluginFormatNameForPath (path);
}

void PluginTypeFilter::setAvailableTypes (const std::set<juce::String>& present)
{
    types.clear();
    for (const auto& k : knownTypes())
        if (present.count (k) > 0)
            types.add (k);
    // Other labels follow in the set's sorted order. The empty label gets no chip, which is why
    // isTypeShown never hides it.
    for (const auto& p : present)
        if (!knownTypes().contains (p) && p.isNotEmpty())
            types.add (p);
    // The old index may now stand for another chip or none, so the highlight waits for the next
    // mouse move.
    hoveredChip = -1;
    repaint();
}

void PluginTypeFilter::setHiddenTypes (const juce::String& text)
{
    juce::StringArray pieces;
    // " VST3,,AU " gives VST3 and AU. Trimming comes before the removal, so a piece made of spaces
    // alone is dropped too.
    pieces.addTokens (text, ",", "");
    pieces.trim();
    pieces.removeEmptyStrings();
    hidden.clear();
    for (const auto& p : pieces)
        hidden.insert (p);
    repaint();
}

juce::String PluginTypeFilter::getHiddenTypesString() const
{
    // Known types come first in their own order: with AU and VST3 hidden the text is "VST3,AU".
    juce::StringArray out;
    for (const auto& k : knownTypes())
        if (hidden.count (k) > 0)
            out.add (k);
    for (const auto& h : hidden)
        if (!knownTypes().contains (h))
            out.add (h);
    return out.joinIntoString (",");
}

bool PluginTypeFilter::isTypeShown (bool isBuiltIn, const juce::String& path) const
{
    const auto label = typeLabelForPath (isBuiltIn, path);
    return label.isEmpty() || hidden.count (label) == 0;
}

int PluginTypeFilter::chipWidth (int index) const
{
    // 10 pixels of padding a side, which paint takes off again: text 23.4 wide gives 24 + 20 = 44.
    return (int) std::ceil (chipFont().getStringWidthFloat (types[index])) + 20;
}

int PluginTypeFilter::getPreferredWidth() const
{
    int width = 0;
    // The gap of 4 must match chipBounds. Chips of 44, 50 and 40 need 44 + 54 + 44 = 142.
    for (int i = 0; i < types.size(); ++i)
        width += chipWidth (i) + (i > 0 ? 4 : 0);
    return width;
}

juce::Rectangle<int> PluginTypeFilter::chipBounds (int index) const
{
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += chipWidth (i) + 4;
    return {x, 0, chipWidth (index), getHeight()};
}

int PluginTypeFilter::chipAt (juce::Point<int> p) const
{
    for (int i = 0; i < types.size(); ++i)
        if (chipBounds (i).contains (p))
            return i;
    return -1;
}

void PluginTypeFilter::mouseMove (const juce::MouseEvent& e)
{
    const int chip = chipAt (e.getPosition());
    if (chip != hoveredChip)
    {
        hoveredChip = chip;
        repaint();
    }
}

void PluginTypeFilter::mouseExit (const juce::MouseEvent&)
{
    if (hoveredChip >= 0)
    {
        hoveredChip = -1;
        repaint();
    }
}

void PluginTypeFilter::mouseDown (const juce::MouseEvent& e)
{
    const int chip = chipAt (e.getPosition());
    if (chip < 0 || types[chip].isEmpty())
        return;
    const auto& label = types[chip];
    if (hidden.count (label) > 0)
        hidden.erase (label);
    else
        hidden.insert (label);
    repaint();
    // Called last, so the owner reads the new set; label, a reference into types, is no longer
    // used if the owner replaces the types from here.
    if (onChange)
        onChange();
}

void PluginTypeFilter::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    g.setFont (chipFont());
    for (int i = 0; i < types.size(); ++i)
    {
        const auto chip = chipBounds (i);
        if (chip.isEmpty())
            continue;
        const bool isHidden = hidden.count (types[i]) > 0;
        auto base = isHidden ? palette.button.backgroundIdle : palette.accent.primary;
        if (i == hoveredChip)
            base = base.brighter (0.12f);
        // Half a pixel in, the one-pixel outline lies wholly inside the chip's bounds.
        const auto r = chip.toFloat().reduced (0.5f);
        g.setColour (base);
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (base.contrasting (0.35f).withAlpha (0.4f));
        g.drawRoundedRectangle (r, 5.0f, 1.0f);
        g.setColour (base.contrasting (isHidden ? 0.45f : 0.82f));
        g.drawFittedText (types[i], chip.getX() + 10, chip.getY(), juce::jmax (0, chip.getWidth() - 20), chip.getHeight(),
                          juce::Justification::centred, 1);
    }
}

juce::String starKeyForPluginCategory (const juce::String& category, const juce::String& name,
                                       const juce::String& identifier)
{
    const auto kind = deviceStarKind (category);
    return kind.isEmpty() ? juce::String() : deviceStarKey (kind, name, identifier);
}
} // namespace Virodad
