#pragma once

#include "plugins/PluginInfo.h"

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
// The plug-in manager's colours, read from the current theme palette (its
// "zurozuvu" group, the accent and the dialog background).
struct PluginManagerColours
{
    juce::Colour listOutline, rowAlternate, rowNewPlugin, headerBackground, headerText, headerTextActive, headerBorder,
        starInactive, typeInstrument, typeEffect, typeMidiEffect, typeCrashed, typeInvalid, typeIncompatible,
        typeDefault, newPluginText, newPluginBadgeBg, textPrimary, textSecondary, textMuted, textFormat, labelTitle,
        labelMuted, labelSuccess, labelError, searchPlaceholder, detailsTableBg, detailsTableBorder, detailsRowAlt,
        detailsLabelText, logBackground, logText, logOutline, logLabelText;
    juce::Colour accentPrimary, dialogBackground, browserBackground;
};

PluginManagerColours pluginManagerColours();

// The width a plug-in type tag needs for the text (0 for none), and the tag itself.
int pluginTypeTagWidth (const juce::String& text);
void drawPluginTypeTag (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                        bool selected);
} // namespace Virodad
