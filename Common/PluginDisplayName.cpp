#include "Common/PluginDisplayName.h"

namespace
{
bool isSeparator (juce::juce_wchar c)
{
    return c == '/' || c == '\\';
}

// Paths written on Windows ("C:\...", "\\server\...") count as paths here too:
// project files travel between systems. A drive letter's colon is the second
// character; any later colon belongs to a format identifier ("VST3:...").
bool isAbsolutePath (const juce::String& text)
{
    return isSeparator (text[0]) || text[1] == ':';
}
} // namespace

juce::String displayNameFromPluginPath (const juce::String& pathOrIdentifier)
{
    if (pathOrIdentifier.isEmpty())
        return {};
    if (Virodad::isAudioUnitIdentifier (pathOrIdentifier))
        return Virodad::audioUnitDisplayName (pathOrIdentifier);

    if (!isAbsolutePath (pathOrIdentifier))
        return pathOrIdentifier.containsChar (':') ? pathOrIdentifier.fromFirstOccurrenceOf (":", false, false)
                                                   : pathOrIdentifier;

    auto path = pathOrIdentifier;
    while (path.isNotEmpty() && isSeparator (path.getLastCharacter()))
        path = path.dropLastCharacters (1);

    int lastSeparator = -1;
    for (int i = 0; i < path.length(); ++i)
        if (isSeparator (path[i]))
            lastSeparator = i;

    const auto fileName = path.substring (lastSeparator + 1);
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot > 0 ? fileName.substring (0, dot) : fileName;
}

namespace Virodad
{
bool isAudioUnitIdentifier (const juce::String& identifier)
{
    return identifier.startsWith ("AudioUnit:");
}

juce::String audioUnitDisplayName (const juce::String& identifier)
{
    if (!isAudioUnitIdentifier (identifier))
        return {};
    const auto rest = identifier.substring (10);
    const auto last = rest.fromLastOccurrenceOf ("/", false, false);
    return rest.containsChar ('/') && last.isNotEmpty() ? last : rest;
}
} // namespace Virodad
