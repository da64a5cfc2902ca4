/*
 * Stores the artwork name for the painters and turns it into an embedded resource identifier on
 * demand. Setting a name does no lookup; the next resolve sees that it differs from the name last
 * resolved, searches the resource list and remembers the answer.
 */
#include "theme/BackgroundArtwork.h"

#include "resources/BinaryData.h"

namespace Virodad
{
namespace
{
struct Artwork
{
    juce::String name;
    juce::String resolvedName;
    juce::String resolvedIdentifier;
    bool resolved = false;
};

Artwork& artwork()
{
    static Artwork a;
    return a;
}
} // namespace

// Only tests call it: the logo reads the resolved artwork; kept to read back what was set.
const juce::String& backgroundArtworkName()
{
    return artwork().name;
}

void setBackgroundArtworkName (const juce::String& name)
{
    artwork().name = name.trim();
}

juce::String resolveBackgroundArtwork()
{
    auto& a = artwork();
    // A failed search is remembered as an empty identifier too, so repeated paints neither search
    // nor log again.
    if (a.resolved && a.resolvedName == a.name)
        return a.resolvedIdentifier;

    a.resolved = true;
    a.resolvedName = a.name;
    a.resolvedIdentifier = {};
    if (a.name.isEmpty())
        return {};
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (const auto* file = BinaryData::getBinaryResourceOriginalFilename (BinaryData::namedResourceList[i]);
            file != nullptr && a.name.equalsIgnoreCase (file))
            return a.resolvedIdentifier = BinaryData::namedResourceList[i];

    juce::Logger::writeToLog ("[Theme] background logo '" + a.name +
                              "' is not an embedded image - drawing the default artwork");
    return {};
}

juce::String backgroundArtworkForTheme (const juce::String& themeName)
{
    // This comparison respects case, unlike the file name match: "halloween" gets the default
    // artwork.
    return themeName == "Halloween" ? juce::String ("tracks_background_halloween.png") : juce::String();
}
} // namespace Virodad
