#include "Common/SafeJson.h"

#include "Common/JsonTextReader.h"
#include "Common/StrictUtf8.h"

#include <algorithm>
#include <cstring>

namespace Virodad
{
namespace
{
// Calls visit for every byte outside strings until it returns true. Every byte of
// a multi-byte UTF-8 sequence is at least 0x80, so none is taken for a bracket or
// a quote. JUCE's parser also takes single-quoted strings, so both quotes open
// one; a quote it would not accept only stops it earlier.
template <typename Visit> void scanOutsideStrings (const char* text, Visit&& visit)
{
    char quote = 0; // the quote of the open string, 0 outside strings

    for (auto* p = text; *p != 0; ++p)
    {
        const auto c = *p;

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p[1] == 0)
                    return;
                ++p;
            }
            else if (c == quote)
            {
                quote = 0;
            }
            continue;
        }

        if (c == '"' || c == '\'')
            quote = c;
        else if (visit (p))
            return;
    }
}

// The deepest nesting of arrays and objects, counted on bytes. The count never
// goes below zero, so stray closers cannot hide nesting that follows them.
// Unbalanced brackets are left for the parser to report.
int deepestNesting (const char* text, int stopAbove)
{
    int depth = 0;
    int deepest = 0;
    scanOutsideStrings (text, [&] (const char* p) {
        if (*p == '[' || *p == '{')
            deepest = std::max (deepest, ++depth);
        else if ((*p == ']' || *p == '}') && depth > 0)
            --depth;
        return deepest > stopAbove;
    });
    return deepest;
}

// JUCE's number reader takes the character after a minus sign without looking, so a minus at the
// text's end (blanks aside) makes it read past the terminator. Bytes of 0x80 and up count as
// blanks here, since JUCE may take a wide blank for one.
bool aMinusRunsIntoTheEnd (const char* text)
{
    bool found = false;
    scanOutsideStrings (text, [&] (const char* p) {
        if (*p != '-')
            return false;
        auto* q = p + 1;
        while (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r' || *q == '\v' || *q == '\f'
               || static_cast<unsigned char> (*q) >= 0x80)
            ++q;
        found = *q == 0;
        return found;
    });
    return found;
}
} // namespace

juce::Result parseJsonSafely (const juce::String& text, juce::var& result)
{
    result = juce::var();

    // Overlong UTF-8 passes JUCE's own check, and its string code then reads past the text's end.
    if (const auto* raw = text.toRawUTF8(); !isStrictUtf8 (raw, std::strlen (raw)))
        return juce::Result::fail ("the text is not well-formed UTF-8");

    if (deepestNesting (text.toRawUTF8(), maxJsonNestingDepth) > maxJsonNestingDepth)
        return juce::Result::fail ("JSON nested deeper than " + juce::String (maxJsonNestingDepth) + " levels");

    if (aMinusRunsIntoTheEnd (text.toRawUTF8()))
        return juce::Result::fail ("the text ends inside a number");

    juce::var parsed;
    const auto outcome = juce::JSON::parse (text, parsed);

    if (outcome.failed())
        return outcome;

    result = std::move (parsed);
    return outcome;
}
juce::Result parseJsonSafely (const juce::String& text, juce::var& result, JsonNameCache& cache)
{
    result = juce::var();
    if (const auto* raw = text.toRawUTF8(); !isStrictUtf8 (raw, std::strlen (raw)))
        return juce::Result::fail ("the text is not well-formed UTF-8");
    // Nesting, numbers running into the end and names are the reader's own checks.
    return readJsonText (text, result, cache);
}
} // namespace Virodad
