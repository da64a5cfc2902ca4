/*
 * Finds the scanner's result in text that may hold other output. extractScannerJson goes from
 * brace to brace, cuts a balanced object, parses it with the guarded parser and keeps the first
 * one that isScannerResult accepts.
 */
#include "plugins/ScannerJson.h"

#include "plugins/PluginJson.h"

namespace Virodad
{
juce::String cutBalancedJsonObject (const juce::String& text, int start)
{
    const int length = text.length();
    if (start < 0 || start >= length || text[start] != '{')
        return {};

    int depth = 0;
    bool inString = false, escaped = false;
    auto p = text.getCharPointer() + start;
    // The pointer moves along with i because indexing a UTF-8 juce::String walks from its start
    // each time.
    for (int i = start; i < length; ++i, ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return text.substring (start, i + 1);
    }
    return {};
}

bool isScannerResult (const juce::var& document)
{
    return !document.isVoid()
        && (document.hasProperty ("plugins") || document.hasProperty ("bundlePath") || document.hasProperty ("error"));
}

juce::var extractScannerJson (const juce::String& text)
{
    // Each try may walk to the end of the text: a bounded number of tries keeps
    // a text of nothing but braces from costing quadratic time.
    int tries = 0;
    for (int start = text.indexOfChar ('{'); start >= 0 && tries < maxScannerJsonTries;
         start = text.indexOfChar (start + 1, '{'), ++tries)
    {
        const auto cut = cutBalancedJsonObject (text, start);
        // A failed cut still uses up a try. In {x} {"error":"bad"} the first object does not
        // parse, so the second is returned.
        if (cut.isEmpty())
            continue;
        auto document = parsePluginJson (cut);
        if (isScannerResult (document))
            return document;
    }
    return {};
}
} // namespace Virodad
