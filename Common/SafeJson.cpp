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

// JUCE writes a character past U+FFFF as an escaped surrogate pair but reads each half of such a pair
// as a character of its own, so an emoji in a name would not survive a save and a load. A pair is
// joined into the one character before parsing; a lone half is left for the parser as it is.
int hexQuad (const char* p)
{
    int value = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar)(unsigned char)p[i]);
        if (digit < 0)
            return -1;
        value = (value << 4) | digit;
    }
    return value;
}

juce::String joinEscapedSurrogatePairs (const juce::String& text)
{
    const char* raw = text.toRawUTF8();
    const auto length = std::strlen (raw);
    const auto pairAt = [&] (std::size_t i) -> juce::juce_wchar
    {
        if (i + 12 > length || raw[i + 1] != 'u' || raw[i + 6] != '\\' || raw[i + 7] != 'u')
            return 0;
        const int high = hexQuad (raw + i + 2), low = hexQuad (raw + i + 8);
        if (high < 0xD800 || high > 0xDBFF || low < 0xDC00 || low > 0xDFFF)
            return 0;
        return (juce::juce_wchar)(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
    };
    bool any = false;
    for (std::size_t i = 0; i + 1 < length && !any; ++i)
        if (raw[i] == '\\')
            any = pairAt (i) != 0, ++i;
    if (!any)
        return text;
    juce::MemoryOutputStream out (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        if (raw[i] != '\\' || i + 1 >= length)
        {
            out.writeByte (raw[i]);
            continue;
        }
        if (const auto joined = pairAt (i); joined != 0)
        {
            char bytes[4];
            juce::CharPointer_UTF8 dest (bytes);
            dest.write (joined);
            out.write (bytes, (size_t) juce::CharPointer_UTF8::getBytesRequiredFor (joined));
            i += 11;
            continue;
        }
        // An escape's second character is copied with it, so an escaped backslash never starts a pair.
        out.writeByte (raw[i]);
        out.writeByte (raw[++i]);
    }
    return out.toUTF8();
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
    const auto outcome = juce::JSON::parse (joinEscapedSurrogatePairs (text), parsed);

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
    return readJsonText (joinEscapedSurrogatePairs (text), result, cache);
}
} // namespace Virodad
