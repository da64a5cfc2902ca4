#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>

// The type chips of a device picker's filter row ("Internal", "VST3",
// "CLAP", "LV2", "AU", then any other type present): a click hides or shows
// every entry of that type. The hidden set travels as one comma-separated
// text that the picker's owner stores per picker kind. Message thread.
namespace Virodad
{
class PluginTypeFilter : public juce::Component, public juce::SettableTooltipClient
{
public:
    PluginTypeFilter();

    std::function<void()> onChange;

    void setAvailableTypes (const std::set<juce::String>& present);
    void setHiddenTypes (const juce::String& text);
    juce::String getHiddenTypesString() const;
    bool isTypeShown (bool isBuiltIn, const juce::String& pathOrIdentifier) const;
    int getPreferredWidth() const;
    const juce::StringArray& getTypes() const noexcept { return types; }
    juce::Rectangle<int> chipBounds (int index) const;
    int chipAt (juce::Point<int> p) const;

    static juce::String typeLabelForPath (bool isBuiltIn, const juce::String& pathOrIdentifier);
    static const juce::StringArray& knownTypes();
    static const juce::Font& chipFont();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int chipWidth (int index) const;

    juce::StringArray types;
    std::set<juce::String> hidden;
    int hoveredChip = -1;
};

// "star:<word>:<identifier>" and friends for a plug-in of a category
// ("Instrument", "Effect", "MidiEffect"); empty for any other category.
juce::String starKeyForPluginCategory (const juce::String& category, const juce::String& name,
                                       const juce::String& identifier);
} // namespace Virodad
