/*
 * Parses theme text after a nesting check that runs without recursion. The check must come first,
 * because the parser itself is what deep input would overflow.
 */
#include "theme/ThemeJson.h"

namespace Virodad
{
namespace
{
// Deep nesting overflows the parser's stack; no theme comes near this.
constexpr int maxNesting = 64;

// Brackets inside strings do not count, so the scan tracks quotes. 64 open levels pass; the 65th
// returns true.
bool nestsTooDeep (const juce::String& text)
{
    int depth = 0;
    bool inString = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (c == '\\')
            {
                // Skips the escaped character, so \" does not end the string. Text that ends in a
                // backslash stops here, before the loop steps past the terminator.
                if ((++p).isEmpty())
                    break;
            }
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxNesting)
                return true;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return false;
}
} // namespace

juce::var parseThemeJson (const juce::String& text, juce::String& error)
{
    if (nestsTooDeep (text))
    {
        error = "JSON nested deeper than " + juce::String (maxNesting) + " levels";
        return {};
    }
    juce::var result;
    const auto parsed = juce::JSON::parse (text, result);
    if (parsed.failed())
    {
        error = "not valid JSON (" + parsed.getErrorMessage() + ")";
        return {};
    }
    return result;
}
} // namespace Virodad
