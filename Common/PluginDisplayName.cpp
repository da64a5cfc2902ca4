#include "Common/PluginDisplayName.h"

namespace
{
bool isSeparator (juce::juce_wchar c)
{
    return c == '/' || c == '\\';
}

// Paths written on Windows ("C:\...", "\\server\...") count as paths here too:
// project files travel between systems.
bool isAbsolutePath (const juce::String& text)
{
    if (isSeparator (text[0]) || juce::File::isAbsolutePath (text))
        return true;
    return juce::CharacterFunctions::isLetter (text[0]) && text[1] == ':' && isSeparator (text[2]);
}
} // namespace

juce::String displayNameFromPluginPath (const juce::String& pathOrIdentifier)
{
    if (pathOrIdentifier.isEmpty())
        return {};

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
