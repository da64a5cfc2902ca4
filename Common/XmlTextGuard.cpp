#include "Common/XmlTextGuard.h"

#include "Common/XmlPrologSkip.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Virodad
{
namespace
{
bool startsWith (const char* p, const char* end, const char* prefix)
{
    const auto n = std::strlen (prefix);
    return (size_t) (end - p) >= n && std::memcmp (p, prefix, n) == 0;
}

bool isXmlSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Offsets just past every occurrence of `closing`, overlaps included, ascending.
std::vector<std::size_t> endsOf (const char* begin, const char* end, const char* closing)
{
    std::vector<std::size_t> ends;
    const auto n = std::strlen (closing);
    // From one candidate first character to the next: a compare at every byte
    // cost more than the parse this check guards.
    for (const auto* p = begin; (size_t) (end - p) >= n; ++p)
    {
        p = static_cast<const char*> (std::memchr (p, closing[0], (size_t) (end - p) - n + 1));
        if (p == nullptr)
            break;
        if (std::memcmp (p, closing, n) == 0)
            ends.push_back ((size_t) (p - begin) + n);
    }
    return ends;
}

// Index of the first end at or after `from`; ends.size() when there is none.
std::size_t firstEndFrom (const std::vector<std::size_t>& ends, std::size_t from)
{
    return (std::size_t) (std::lower_bound (ends.begin(), ends.end(), from) - ends.begin());
}

constexpr std::size_t stopped = (std::size_t) -1;

int hexDigit (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether the character reference starting at `p` ("&#") is whole: digits of
// its base, a closing ';', a character a string can hold. The parser reads an
// unfinished hexadecimal one past the end of the text and turns the rest into
// characters that are not text, so every reference is judged, wherever it stands.
bool isWholeCharacterReference (const char* p, const char* end)
{
    p += 2;
    const bool hex = p < end && (*p == 'x' || *p == 'X');
    if (hex)
        ++p;
    // The parser's own limits: 8 hexadecimal digits, 12 decimal ones.
    const int base = hex ? 16 : 10, maxDigits = hex ? 8 : 12;
    std::uint64_t value = 0;
    int digits = 0;
    for (; p < end && *p != ';'; ++p)
    {
        const auto d = hex ? hexDigit (*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
        if (d < 0 || ++digits > maxDigits)
            return false;
        value = value * (std::uint64_t) base + (std::uint64_t) d;
    }
    if (p == end || digits == 0)
        return false;
    // Control characters pass: JUCE's own writer escapes them this way. Zero,
    // surrogates and values past U+10FFFF would make a string that is not text.
    return (value >= 1 && value <= 0xD7FF) || (value >= 0xE000 && value <= 0x10FFFF);
}

bool isNameStart (unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80; }
bool isNameChar (unsigned char c) { return isNameStart (c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// Whether the reference starting at `p` ("&") is whole: a character reference
// as above, or a name and a closing ';'. The parser takes whatever stands up
// to the next ';' as an entity's name and parses a name that begins with '<'
// as markup of its own, whose own references may then be cut off.
bool isWholeReference (const char* p, const char* end)
{
    if (end - p >= 2 && p[1] == '#')
        return isWholeCharacterReference (p, end);
    ++p;
    if (p == end || !isNameStart ((unsigned char) *p))
        return false;
    while (p < end && isNameChar ((unsigned char) *p))
        ++p;
    return p < end && *p == ';';
}

bool referencesAreWhole (const char* begin, const char* end)
{
    for (const auto* p = begin; p < end && (p = static_cast<const char*> (std::memchr (p, '&', (size_t) (end - p)))) != nullptr; ++p)
        if (!isWholeReference (p, end))
            return false;
    return true;
}
} // namespace

// The parser's white-space skip passes white space, comments and processing
// instructions, each closed at the first closing mark after it. Where a skip
// that has just passed an instruction lands on text, the parser steps back
// and starts over for ever. It finds those marks whatever surrounds them (an
// attribute, a comment, CDATA), and it looks for a DOCTYPE anywhere in the
// text, so every occurrence is judged on its own: a few harmless documents are
// refused, none that hangs is let through. Linear: where a skip lands is
// worked out once per closing mark, from the last one back.
bool xmlParserCanFinish (const juce::String& text)
{
    const auto* const begin = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    const auto* const end = begin + size;
    if (std::strstr (begin, "<!DOCTYPE") != nullptr || !referencesAreWhole (begin, end))
        return false;

    const auto instructionEnds = endsOf (begin, end, "?>");
    if (instructionEnds.empty())
        return true;
    const auto commentEnds = endsOf (begin, end, "-->");
    std::vector<std::size_t> instructionLanding (instructionEnds.size()), commentLanding (commentEnds.size());

    // Where a skip from `from` comes to rest; `stopped` when an unclosed
    // comment or instruction ends the text (the parser reports that).
    auto landingFrom = [&] (std::size_t from) -> std::size_t
    {
        auto s = from;
        while (s < size && isXmlSpace (begin[s]))
            ++s;
        if (startsWith (begin + s, end, "<!--"))
        {
            const auto i = firstEndFrom (commentEnds, s + 7);
            return i < commentEnds.size() ? commentLanding[i] : stopped;
        }
        if (startsWith (begin + s, end, "<?"))
        {
            const auto i = firstEndFrom (instructionEnds, s + 4);
            return i < instructionEnds.size() ? instructionLanding[i] : stopped;
        }
        return s;
    };

    // Every skip moves forward, so the landings fill from the last mark back.
    for (auto i = instructionEnds.size(), c = commentEnds.size(); i > 0 || c > 0;)
    {
        if (c == 0 || (i > 0 && instructionEnds[i - 1] > commentEnds[c - 1]))
        {
            --i;
            instructionLanding[i] = landingFrom (instructionEnds[i]);
        }
        else
        {
            --c;
            commentLanding[c] = landingFrom (commentEnds[c]);
        }
    }

    for (const auto* p = begin; (p = std::strstr (p, "<?")) != nullptr; ++p)
    {
        const auto i = firstEndFrom (instructionEnds, (std::size_t) (p - begin) + 4);
        if (i == instructionEnds.size())
            break; // no instruction from here on is closed
        const auto landing = instructionLanding[i];
        if (landing != stopped && landing < size && begin[landing] != '<')
            return false;
    }
    return true;
}
} // namespace Virodad

// ---- Element nesting
//
// A walk of the text as JUCE 7.0.5's XmlDocument reads it, step for step,
// keeping only how deep it is: where the parser recurses into an element's
// children this counts a level, where its child loop ends it drops one.
namespace Virodad
{
namespace
{
using Text = juce::CharPointer_UTF8;

bool isParserIdentifierChar (juce::juce_wchar c)
{
    if (c < 160)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == ':' || c == '.';
    return juce::CharacterFunctions::isLetterOrDigit (c);
}

Text endOfToken (Text p)
{
    while (isParserIdentifierChar (*p))
        ++p;
    return p;
}

class NestingWalk
{
public:
    NestingWalk (Text start, int limit) : input (start), limit (limit) {}

    // False when the elements nest deeper than the limit. `base` is the depth
    // the walk starts at; `repeat` reads elements until none follows (an
    // entity's text) instead of one (the document's root).
    bool run (int base, bool repeat, int entityDepth)
    {
        for (;;)
        {
            // An element read while `depth` elements are open is at level depth + 1.
            auto tag = readTag();
            if (tag == Tag::none)
                return true;
            if (base + 1 > limit)
                return false;
            int depth = tag == Tag::opened ? base + 1 : base;
            while (depth > base)
            {
                const auto before = input;
                skipNextWhiteSpace();
                if (outOfData)
                    return true; // every open element stops reading here
                bool levelEnds = false;
                if (*input == '<')
                {
                    if (input[1] == '/')
                    {
                        levelEnds = true;
                        skipClosingTag();
                    }
                    else if (input[1] == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                    {
                        input += 9;
                        const auto close = input.indexOf (juce::CharPointer_ASCII ("]]>"));
                        if (close < 0)
                            return true;
                        input += close + 3;
                    }
                    else
                    {
                        tag = readTag();
                        if (tag == Tag::none)
                            levelEnds = true;
                        else if (depth + 1 > limit)
                            return false;
                        else if (tag == Tag::opened)
                            ++depth;
                    }
                }
                else
                {
                    input = before;
                    bool deepEntity = false;
                    if (!readText (depth, entityDepth, deepEntity))
                        return !deepEntity;
                    // Text right after an instruction: the parser starts over
                    // for ever (refused by the check above as well).
                    if (input == before)
                        return false;
                }
                if (levelEnds)
                    --depth;
            }
            if (!repeat)
                return true;
        }
    }

private:
    enum class Tag
    {
        none,   // no element here: the parser's child loop ends
        closed, // an element without children (or one the parser gave up on)
        opened  // its children follow
    };

    Text input;
    const int limit;
    bool outOfData = false;
    std::size_t noCloseOffset = (std::size_t) -1;

    juce::juce_wchar readNextChar()
    {
        const auto c = input.getAndAdvance();
        if (c == 0)
        {
            outOfData = true;
            --input;
        }
        return c;
    }

    void skipNextWhiteSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();
            if (input.isEmpty())
            {
                outOfData = true;
                return;
            }
            const auto step = skipXmlCommentOrInstruction (input);
            if (step == XmlPrologSkip::unclosed)
            {
                outOfData = true;
                return;
            }
            if (step == XmlPrologSkip::skipped)
                continue;
            return;
        }
    }

    // "</..." up to its ">"; without one the parser stays put, and every open
    // level ends there in turn: the search is not repeated for each.
    void skipClosingTag()
    {
        const auto at = (std::size_t) input.getAddress();
        if (noCloseOffset != (std::size_t) -1 && at >= noCloseOffset)
            return;
        const auto close = input.indexOf ((juce::juce_wchar) '>');
        if (close >= 0)
            input += close + 1;
        else
            noCloseOffset = at;
    }

    Tag readTag()
    {
        skipNextWhiteSpace();
        if (outOfData || *input != '<')
            return Tag::none;
        ++input;
        auto end = endOfToken (input);
        if (end == input)
        {
            skipNextWhiteSpace();
            end = endOfToken (input);
            if (end == input)
                return Tag::none;
        }
        input = end;
        for (;;)
        {
            skipNextWhiteSpace();
            const auto c = *input;
            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return Tag::closed;
            }
            if (c == '>')
            {
                ++input;
                return Tag::opened;
            }
            if (!isParserIdentifierChar (c))
                return Tag::closed;
            input = endOfToken (input);
            skipNextWhiteSpace();
            if (readNextChar() != '=')
                return Tag::closed;
            skipNextWhiteSpace();
            const auto next = *input;
            if (next != '"' && next != '\'')
                return Tag::closed;
            readQuotedString();
        }
    }

    void readQuotedString()
    {
        const auto quote = readNextChar();
        while (!outOfData)
        {
            const auto c = readNextChar();
            if (c == quote)
                break;
            --input;
            if (c == '&')
            {
                readEntity();
                continue;
            }
            for (;;)
            {
                const auto character = *input;
                if (character == quote)
                {
                    ++input;
                    return;
                }
                if (character == '&')
                    break;
                if (character == 0)
                {
                    outOfData = true;
                    break;
                }
                ++input;
            }
        }
    }

    // Steps over an entity as the parser does; the name of one it does not
    // know, which the parser puts in its place, or nothing.
    juce::String readEntity()
    {
        ++input;
        for (const auto* known : {"amp;", "quot;", "apos;", "lt;", "gt;"})
            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (known), (int) std::strlen (known)) == 0)
            {
                input += (int) std::strlen (known);
                return {};
            }
        if (*input == '#')
        {
            ++input;
            if (*input == 'x' || *input == 'X')
            {
                ++input;
                for (int digits = 0; input[0] != ';'; ++input)
                    if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++digits > 8)
                        break;
            }
            else if (input[0] >= '0' && input[0] <= '9')
            {
                for (int digits = 0;; ++input)
                {
                    const auto c = input[0];
                    if (c == 0)
                        return {};
                    if (c == ';' || ++digits > 12)
                        break;
                }
            }
            else
                return {};
            // The parser steps past the character it stopped at, even the end.
            if (input.isEmpty())
                outOfData = true;
            else
                ++input;
            return {};
        }
        const auto start = input;
        const auto close = input.indexOf ((juce::juce_wchar) ';');
        if (close < 0)
        {
            outOfData = true;
            return {};
        }
        input += close + 1;
        return juce::String (start, (size_t) close);
    }

    // A run of text in an element; false when reading stops (the text's end,
    // or elements in an entity's name nested too deep, told by `tooDeep`).
    bool readText (int depth, int entityDepth, bool& tooDeep)
    {
        for (;;)
        {
            const auto c = *input;
            if (c == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    const auto close = input.indexOf (juce::CharPointer_ASCII ("-->"));
                    if (close < 0)
                        return false;
                    input += close + 3;
                    continue;
                }
                return true;
            }
            if (c == 0)
                return false;
            if (c == '&')
            {
                const auto entity = readEntity();
                if (outOfData)
                    return false; // the parser reads no element after this
                if (entity.startsWithChar ('<') && entity[1] != 0)
                {
                    // The parser reads the name's text as elements at this depth.
                    if (entityDepth > 0)
                    {
                        tooDeep = true;
                        return false;
                    }
                    NestingWalk inner (entity.getCharPointer(), limit);
                    if (!inner.run (depth, true, entityDepth + 1))
                    {
                        tooDeep = true;
                        return false;
                    }
                }
                continue;
            }
            while (*input != '<' && *input != '&' && *input != 0)
                ++input;
        }
    }
};
} // namespace

bool xmlNestsNoDeeperThan (const juce::String& text, int maxDepth)
{
    if (text.contains ("<!DOCTYPE"))
        return false;
    Text input = text.getCharPointer();
    if (input.isEmpty())
        return true;
    // The declaration before the root is an instruction the first skip passes.
    NestingWalk walk (input, maxDepth);
    return walk.run (0, false, 0);
}
} // namespace Virodad
