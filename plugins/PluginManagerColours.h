#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
// The plug-in manager's colours, with the built-in dark theme's values. One
// place to read them, so the theme palette can supply them later.
struct PluginManagerColours
{
    juce::Colour listOutline{0xff322b47}, rowAlternate{0xff161616}, rowNewPlugin{0xff3a3a20},
        headerBackground{0xff222222}, headerText{0xff888888}, headerTextActive{0xffcccccc},
        headerBorder{0xff333333}, starInactive{0xff525252}, typeInstrument{0xff5affb8}, typeEffect{0xff7fc2e8},
        typeMidiEffect{0xffbb7dff}, typeCrashed{0xffff5c8a}, typeInvalid{0xffff80ab}, typeIncompatible{0xff8a90c0},
        typeDefault{0xffeefaff}, newPluginText{0xffffee55}, newPluginBadgeBg{0xff222200}, textPrimary{0xffaaaaaa},
        textSecondary{0xff888888}, textMuted{0xff666666}, textFormat{0xffcccccc}, labelTitle{0xffaaaaaa},
        labelMuted{0xff888888}, labelSuccess{0xff88cc88}, labelError{0xffff8888}, searchPlaceholder{0xff555566},
        detailsTableBg{0xff252525}, detailsTableBorder{0xff3a3a3a}, detailsRowAlt{0xff1f1f1f},
        detailsLabelText{0xff909090}, logBackground{0xff101010}, logText{0xffc8c8c8}, logOutline{0xff3a3a3a},
        logLabelText{0xffaaaaaa};
    juce::Colour accentPrimary{0xff00d4ff};
    juce::Colour dialogBackground{0xff1a1a22};
};

const PluginManagerColours& pluginManagerColours();

// The favourites key of a plug-in; empty unless type is "Instrument", "Effect" or "MidiEffect".
juce::String pluginStarKey (const juce::String& type, const juce::String& name, const juce::String& path);

// The width a plug-in type tag needs for the text (0 for none), and the tag itself.
int pluginTypeTagWidth (const juce::String& text);
void drawPluginTypeTag (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                        bool selected);
} // namespace Virodad
