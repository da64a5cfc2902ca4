/*
 * Supplies the plug-in manager's colours and draws the small pill that names a plug-in's format.
 * The colours are copied out of the theme palette on request, while the pill's tints are fixed
 * here and do not follow the theme. A caller asks for the pill's width first, reserves that space,
 * then passes the width back when drawing.
 */
#include "plugins/ui/PluginManagerColours.h"

#include "theme/ThemePalette.h"

namespace Virodad
{
// Returns a struct with its own colour values, so a kept copy does not follow the palette; callers
// fetch a fresh one when they paint.
PluginManagerColours pluginManagerColours()
{
    const auto& palette = ThemePalette::instance();
    const auto& z = palette.zurozuvu;
    PluginManagerColours c;
    c.listOutline = z.listOutline;
    c.rowAlternate = z.rowAlternate;
    c.rowNewPlugin = z.rowNewPlugin;
    c.headerBackground = z.headerBackground;
    c.headerText = z.headerText;
    c.headerTextActive = z.headerTextActive;
    c.headerBorder = z.headerBorder;
    c.starInactive = z.starInactive;
    c.typeInstrument = z.typeInstrument;
    c.typeEffect = z.typeEffect;
    c.typeMidiEffect = z.typeMidiEffect;
    c.typeCrashed = z.typeCrashed;
    c.typeInvalid = z.typeInvalid;
    c.typeIncompatible = z.typeIncompatible;
    c.typeDefault = z.typeDefault;
    c.newPluginText = z.newPluginText;
    c.newPluginBadgeBg = z.newPluginBadgeBg;
    c.textPrimary = z.textPrimary;
    c.textSecondary = z.textSecondary;
    c.textMuted = z.textMuted;
    c.textFormat = z.textFormat;
    c.labelTitle = z.labelTitle;
    c.labelMuted = z.labelMuted;
    c.labelSuccess = z.labelSuccess;
    c.labelError = z.labelError;
    c.searchPlaceholder = z.searchPlaceholder;
    c.detailsTableBg = z.detailsTableBg;
    c.detailsTableBorder = z.detailsTableBorder;
    c.detailsRowAlt = z.detailsRowAlt;
    c.detailsLabelText = z.detailsLabelText;
    c.logBackground = z.logBackground;
    c.logText = z.logText;
    c.logOutline = z.logOutline;
    c.logLabelText = z.logLabelText;
    c.accentPrimary = palette.accent.primary;
    c.dialogBackground = palette.dialog.background;
    c.browserBackground = palette.browser.background;
    return c;
}

namespace
{
// Shared by measuring and drawing; if the two used different fonts, the reserved width would no
// longer fit the text.
juce::Font tagFont()
{
    return juce::Font (9.0f, juce::Font::bold);
}

// The match is exact and case-sensitive, and any other text gets the blue of the last line.
juce::Colour tagColour (const juce::String& text)
{
    if (text == "CLAP")
        return juce::Colour (0xffffa64d);
    if (text == "AU")
        return juce::Colour (0xffb0b0b0);
    if (text == "LV2")
        return juce::Colour (0xff8fd694);
    return juce::Colour (0xff7fc2e8);
}
} // namespace

int pluginTypeTagWidth (const juce::String& text)
{
    if (text.isEmpty())
        return 0;
    // Rounds up so the last glyph is not cut, then adds 5 pixels a side: a text 18.3 wide gives 19
    // + 10 = 29.
    return (int)std::ceil (tagFont().getStringWidthFloat (text)) + 10;
}

void drawPluginTypeTag (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                        bool selected)
{
    if (text.isEmpty() || width <= 0)
        return;
    const auto colour = tagColour (text);
    // The pill is 12 high and centred in the row: with y 0 and height 22 it starts at 5.
    const juce::Rectangle<float> pill ((float)x, (float)y + (float)(height - 12) * 0.5f, (float)width, 12.0f);
    g.setColour ((selected ? colour.brighter (0.4f) : colour).withAlpha (0.22f));
    g.fillRoundedRectangle (pill, 6.0f);
    g.setColour (selected ? juce::Colours::white : colour);
    g.setFont (tagFont());
    g.drawText (text, pill, juce::Justification::centred, false);
}
} // namespace Virodad
