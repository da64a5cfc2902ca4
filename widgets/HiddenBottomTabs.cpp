/*
 * Keeps the list of bottom tabs that may be hidden and turns sets of them into comma-separated
 * text and back. Parsing, joining and changing a set end in the same filter, so their results hold
 * known names once each, in list order.
 */
#include "widgets/HiddenBottomTabs.h"

namespace Virodad
{
const juce::StringArray& hideableBottomTabNames()
{
    static const juce::StringArray names{"Mixer", "Visual Mixer", "Inputs"};
    return names;
}

namespace
{
juce::StringArray filteredInListOrder (const juce::StringArray& names)
{
    juce::StringArray out;
    for (const auto& n : hideableBottomTabNames())
        if (names.contains (n))
            out.add (n);
    return out;
}
} // namespace

bool isHideableBottomTab (const juce::String& name)
{
    return hideableBottomTabNames().contains (name);
}

juce::String canonicalHideableBottomTabName (const juce::String& name)
{
    // Ignores case, so "visual mixer" gives "Visual Mixer"; an unknown name gives an empty string.
    for (const auto& n : hideableBottomTabNames())
        if (n.equalsIgnoreCase (name))
            return n;
    return {};
}

juce::StringArray parseHiddenBottomTabs (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ",", "");
    tokens.trim();
    // "Inputs, foo,Mixer" becomes Mixer, Inputs; matching is case-sensitive.
    return filteredInListOrder (tokens);
}

juce::String joinHiddenBottomTabs (const juce::StringArray& names)
{
    return filteredInListOrder (names).joinIntoString (",");
}

juce::StringArray withBottomTabHidden (const juce::StringArray& names, const juce::String& name, bool hidden)
{
    auto copy = names;
    if (hidden)
        copy.addIfNotAlreadyThere (name);
    else
        copy.removeString (name);
    return filteredInListOrder (copy);
}
} // namespace Virodad
