#include "Common/XmlTextGuard.h"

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
    for (const auto* p = begin; (size_t) (end - p) >= n; ++p)
        if (std::memcmp (p, closing, n) == 0)
            ends.push_back ((size_t) (p - begin) + n);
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
