#include "Common/SafeJson.h"

#include <algorithm>

namespace Virodad
{
namespace
{
// The deepest nesting of arrays and objects, counted on bytes: every byte of a
// multi-byte UTF-8 sequence is at least 0x80, so none is taken for a bracket or
// a quote. Unbalanced brackets are left for the parser to report.
int deepestNesting (const char* text, int stopAbove)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;

    for (auto* p = text; *p != 0; ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (c == '\\')
            {
                if (p[1] == 0)
                    break;
                ++p;
            }
            else if (c == '"')
            {
                inString = false;
            }
            continue;
        }

        if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            deepest = std::max (deepest, ++depth);
            if (deepest > stopAbove)
                return deepest;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return deepest;
}
} // namespace

juce::Result parseJsonSafely (const juce::String& text, juce::var& result)
{
    result = juce::var();

    if (deepestNesting (text.toRawUTF8(), maxJsonNestingDepth) > maxJsonNestingDepth)
        return juce::Result::fail ("JSON nested deeper than " + juce::String (maxJsonNestingDepth) + " levels");

    juce::var parsed;
    const auto outcome = juce::JSON::parse (text, parsed);

    if (outcome.failed())
        return outcome;

    result = std::move (parsed);
    return outcome;
}
} // namespace Virodad
