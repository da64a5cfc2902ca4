#include "StrictJsonText.h"

namespace Virodad
{
juce::String strictJsonEscapes (const juce::String& jsonText)
{
    if (! jsonText.contains ("\\a"))
        return jsonText;
    // Backslashes only occur in strings, always as the start of an escape, so
    // walking escape by escape never mistakes an escaped backslash's tail.
    juce::String out;
    out.preallocateBytes (jsonText.getNumBytesAsUTF8() + 16);
    for (auto p = jsonText.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c != '\\' || p.isEmpty())
        {
            out += juce::String::charToString (c);
            continue;
        }
        const auto next = p.getAndAdvance();
        if (next == 'a')
            out += "\\u0007";
        else
            out += juce::String::charToString (c) + juce::String::charToString (next);
    }
    return out;
}

juce::String toStrictJsonText (const juce::var& value, bool allOnOneLine, int maximumDecimalPlaces)
{
    return strictJsonEscapes (juce::JSON::toString (value, allOnOneLine, maximumDecimalPlaces));
}

juce::String escapeStrictJsonString (const juce::String& text)
{
    return strictJsonEscapes (juce::JSON::escapeString (text));
}
} // namespace Virodad
