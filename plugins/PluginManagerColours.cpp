/*
 * Holds the plug-in manager's shared palette, builds favourites keys and paints the small format
 * tags. A tag is measured by pluginTypeTagWidth and drawn by drawPluginTypeTag with the same font,
 * so a change to tagFont reaches both.
 */
#include "plugins/PluginManagerColours.h"

namespace Virodad
{
const PluginManagerColours& pluginManagerColours()
{
    static const PluginManagerColours colours;
    return colours;
}

juce::String pluginStarKey (const juce::String& type, const juce::String& name, const juce::String& path)
{
    juce::String kind;
    if (type == "Instrument")
        kind = "instrument";
    else if (type == "Effect")
        kind = "effect";
    else if (type == "MidiEffect")
        kind = "midi-effect";
    else
        return {};

    // The -name part keeps a key without a path apart from path keys: star:effect-name:Echo.
    if (path.isEmpty())
        return "star:" + kind + "-name:" + name;
    if (path.startsWith ("internal-"))
        return "star:" + kind + ":" + path;
    // One file can hold several plug-ins, so the name is needed beside the path.
    return "star:" + kind + ":" + path + ":" + name;
}

namespace
{
juce::Font tagFont()
{
    return juce::Font (9.0f, juce::Font::bold);
}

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
    return (int)std::ceil (tagFont().getStringWidthFloat (text)) + 10;
}

void drawPluginTypeTag (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                        bool selected)
{
    if (text.isEmpty() || width <= 0)
        return;
    const auto colour = tagColour (text);
    // The pill is 12 pixels high, centred in the row: y 100 and height 20 put its top at 104.
    const juce::Rectangle<float> pill ((float)x, (float)y + (float)(height - 12) * 0.5f, (float)width, 12.0f);
    g.setColour ((selected ? colour.brighter (0.4f) : colour).withAlpha (0.22f));
    g.fillRoundedRectangle (pill, 6.0f);
    g.setColour (selected ? juce::Colours::white : colour);
    g.setFont (tagFont());
    g.drawText (text, pill, juce::Justification::centred, false);
}
} // namespace Virodad
